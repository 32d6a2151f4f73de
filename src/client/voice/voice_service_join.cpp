// Joining and leaving a voice room, and the clean-up of a failed join.
#include "client/voice/voice_service.h"

#include "client/api/conversation_api.h"
#include "client/api/json_read.h"
#include "client/api/voice_api.h"
#include "client/api/voice_records.h"
#include "client/i18n/translate.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/voice/voice_session_rules.h"

#include <QDebug>

namespace mirvane {

namespace {

QString scopeName(bool channel) { return channel ? QStringLiteral("channel") : QStringLiteral("conversation"); }

// Fire and forget: a leave call never holds up or fails the caller.
QCoro::Task<void> sendLeave(RestTransport &rest, bool channel, QString roomId)
{
    if (channel)
        co_await voiceApi::leaveChannel(rest, roomId);
    else
        co_await conversationApi::leaveVoice(rest, roomId);
}

} // namespace

// Always reports true; failures show up as toasts and store state set by join.
QCoro::Task<bool> VoiceService::joinVoiceChannel(QString channelId)
{
    co_await join(Scope::Channel, channelId);
    co_return true;
}

QCoro::Task<void> VoiceService::joinConversationVoice(QString conversationId)
{
    co_await join(Scope::Conversation, conversationId);
}

// A flow is current when no join or leave has bumped the counter since it began and, if it holds a
// room, that room is still the owned one; null checks the counter only, as before a room exists.
bool VoiceService::isCurrent(MediaRoom *room, quint64 attempt) const
{
    return attempt == m_attempt && (!room || room == m_room.get());
}

QCoro::Task<void> VoiceService::join(Scope scope, QString roomId)
{
    const bool channel = scope == Scope::Channel;
    if (roomId.isEmpty())
        co_return;
    const QString activeId = channel ? m.voice.activeChannelId() : m.voice.activeConversationId();
    // Joining the active room again does nothing; any other active session is left first so only
    // one room exists.
    if (m.voice.activeScope() == scopeName(channel) && activeId == roomId)
        co_return;
    QPointer<VoiceService> self(this);
    if (m_room) {
        co_await leaveActiveVoiceSession();
        if (!self)
            co_return;
    }
    // Every later check in runJoin compares against this number; a leave or another join
    // increments it and so orphans this flow.
    const quint64 attempt = ++m_attempt;
    m.voice.setConnecting(true);
    m.voice.setConnectionQuality(QStringLiteral("unknown"));
    const bool current = co_await runJoin(scope, roomId, attempt);
    // A later join or leave owns the connecting flag from here on.
    if (self && current && attempt == m_attempt)
        m.voice.setConnecting(false);
}

// False when a later join or leave took over while this one waited.
QCoro::Task<bool> VoiceService::runJoin(Scope scope, QString roomId, quint64 attempt)
{
    const bool channel = scope == Scope::Channel;
    QPointer<VoiceService> self(this);
    ApiReply reply;
    if (channel)
        reply = co_await voiceApi::joinChannel(m.rest, roomId);
    else
        reply = co_await conversationApi::joinVoice(m.rest, roomId);
    if (!self)
        co_return false;
    // The user moved on while the request was in flight. A successful reply may have registered
    // the join on the server, so it is answered with a leave; a failed one needs none.
    if (!isCurrent(nullptr, attempt)) {
        if (reply.ok())
            postLeave(scope, roomId);
        co_return false;
    }
    const QJsonObject body = reply.body.toObject();
    const QString url = json::text(body, u"url");
    const QString token = json::text(body, u"token");
    // A success without url or token counts as a failed join, and failJoin still posts a leave.
    // True is returned because this attempt still owns the state it just reset.
    if (!reply.ok() || url.isEmpty() || token.isEmpty()) {
        failJoin(scope, roomId, nullptr, reply.ok() ? QStringLiteral("the join reply has no address or token")
                                                    : QStringLiteral("the join call failed"));
        co_return true;
    }

    const VoiceScope wireScope = channel ? VoiceScope::Channel : VoiceScope::Conversation;
    const bool canMicrophone = joinReplyCanPublishMicrophone(body);
    // The room is owned before connecting, so a leave or a newer join can find and drop it while
    // connectTo waits.
    m_room = m.media.createRoom();
    MediaRoom *room = m_room.get();
    m.voice.setRoom(room);
    m.voice.setSessionPublishCapabilities(canMicrophone, joinReplyCanShareScreen(body, wireScope));
    // A channel starts muted when the server mutes the user; a conversation has no server mute.
    if (channel) {
        m.voice.setActiveChannel(roomId);
        m.voice.setMuted(sessionServerMuted());
    } else {
        m.voice.setActiveConversation(roomId);
        m.voice.setMuted(false);
    }
    // Without permission to publish the microphone the session is muted whatever the scope.
    if (!canMicrophone)
        m.voice.setMuted(true);
    RecordList participants;
    for (const QJsonObject &entry : joinReplyParticipants(body))
        participants << voiceParticipantFromEntry(entry);
    m.voice.setParticipants(participants);

    // subscribe runs before connectTo, so any event the room emits while connecting already
    // reaches the handlers.
    subscribe(room);
    const QString connectError = co_await room->connectTo(url, token);
    if (!self)
        co_return false;
    // A takeover during the connect returns false without clean-up: the leave that bumped the
    // attempt has already dropped this room.
    if (!isCurrent(room, attempt))
        co_return false;
    if (!connectError.isEmpty()) {
        failJoin(scope, roomId, room, connectError);
        co_return true;
    }

    // The resume record is written only after a successful connect; a failed join removes it in
    // failJoin instead. For a channel it stores the server taken from the workspace.
    writeVoiceResume(m.runStorage, VoiceResume{scopeName(channel), roomId,
                                               channel ? std::optional<QString>(sessionServerId()) : std::nullopt});
    const RoomParticipant local = room->localParticipant();
    addRoomParticipant(local);
    m.voice.setConnectionQuality(voicerules::connectionQuality(local.connectionQuality));

    // A microphone failure does not fail the join: the session stays connected for listening,
    // muted in the store, and the user is told.
    if (canMicrophone) {
        const QString micError = co_await startMicrophone(room);
        if (!self)
            co_return false;
        if (!isCurrent(room, attempt))
            co_return false;
        if (!micError.isEmpty()) {
            qWarning().noquote() << "[voice] microphone publish skipped:" << micError;
            releaseMicrophone(room);
            m.voice.setMuted(true);
            markLocal(true, false);
            m.toasts.info(i18n::translate(QStringLiteral("voice.service.joinMicFailed")));
        }
    } else {
        m.voice.setMuted(true);
        markLocal(true, false);
        m.toasts.info(i18n::translate(QStringLiteral("voice.service.joinNoSpeak")));
    }

    // Participants already present are added and their audio attached after the microphone step;
    // later arrivals come through the room events subscribed above.
    for (const RoomParticipant &participant : room->remoteParticipants()) {
        addRoomParticipant(participant);
        attachMicrophoneAudio(participant.identity);
        attachScreenShareAudio(participant.identity);
    }
    m.media.play(VoiceMedia::Sound::Join);
    co_return true;
}

// Undoes a join at any stage; room is null when the failure came before a room existed. Tracks are
// stopped before the room disconnects, the server is told the user left, the resume record is
// cleared, and the room is dropped last.
void VoiceService::failJoin(Scope scope, const QString &roomId, MediaRoom *room, const QString &reason)
{
    const bool channel = scope == Scope::Channel;
    qWarning().noquote() << "[voice] join failed:" << reason;
    stopSpeakingMonitor();
    releaseMicrophone(room);
    if (room) {
        room->disconnect(this);
        room->disconnectFrom();
    }
    m.media.stopNoiseSuppression();
    resetMicrophoneState();
    postLeave(scope, roomId);
    removeVoiceResume(m.runStorage);
    m.toasts.error(i18n::translate(channel ? QStringLiteral("voice.service.channelJoinFailed")
                                           : QStringLiteral("voice.service.conversationJoinFailed")));
    m.voice.resetConnection();
    dropRoom();
}

void VoiceService::postLeave(Scope scope, const QString &roomId)
{
    // An empty id has no server session to end.
    if (!roomId.isEmpty())
        sendLeave(m.rest, scope == Scope::Channel, roomId);
}

// The room object goes later: this may run inside one of its own signals.
void VoiceService::dropRoom()
{
    // release gives up ownership first, so m_room is already null when deletion is scheduled; the
    // store loses its room pointer as well.
    if (MediaRoom *room = m_room.release()) {
        room->disconnect(this);
        room->deleteLater();
    }
    m.voice.setRoom(nullptr);
}

QCoro::Task<void> VoiceService::leaveActiveVoiceSession()
{
    // Bumping the attempt first makes every waiting join flow fail isCurrent, so none of them
    // writes state after this leave.
    ++m_attempt;
    // The active ids are read up front, before the store's connection is reset at the end, because
    // postLeave needs them.
    const QString scope = m.voice.activeScope();
    const QString channelId = m.voice.activeChannelId();
    const QString conversationId = m.voice.activeConversationId();
    stopSpeakingMonitor();
    if (MediaRoom *room = m_room.get()) {
        m.media.play(VoiceMedia::Sound::Leave);
        // Audio is detached and the microphone unpublished while the room is still connected; the
        // room is disconnected and dropped after.
        detachAllAudio();
        releaseMicrophone(room);
        room->disconnect(this);
        room->disconnectFrom();
        dropRoom();
    } else {
        m_microphoneOutputs.clear();
        m_screenShareOutputs.clear();
        releaseMicrophone(nullptr);
    }
    m.media.stopNoiseSuppression();
    // Manual mute and push-to-talk do not carry over to the next session.
    resetMicrophoneState();
    removeVoiceResume(m.runStorage);
    if (scope == QLatin1String("channel"))
        postLeave(Scope::Channel, channelId);
    else if (scope == QLatin1String("conversation"))
        postLeave(Scope::Conversation, conversationId);
    m.voice.resetConnection();
    co_return;
}

} // namespace mirvane
