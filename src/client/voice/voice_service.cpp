// Construction, the user's controls (mute, deafen, push-to-talk), server mute and the
// conversation participant lists.
#include "client/voice/voice_service.h"

#include "client/api/conversation_api.h"
#include "client/api/json_read.h"
#include "client/api/voice_records.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/voice/speaking_monitor.h"
#include "client/voice/voice_session_rules.h"

#include <QDebug>

namespace mirvane {

// These connections hold for the service's whole life: changed local mutes or member volumes
// reapply every remote volume, a mode change may clear a held push-to-talk key, and the
// suppression switch rebuilds the published microphone.
VoiceService::VoiceService(VoiceServiceDependencies dependencies, QObject *parent)
    : QObject(parent), m(std::move(dependencies))
{
    connect(&m.settings, &SettingsStore::localMutedUsersByServerChanged, this, &VoiceService::reapplyVolumes);
    connect(&m.settings, &SettingsStore::memberVolumesByServerChanged, this, &VoiceService::reapplyVolumes);
    connect(&m.settings, &SettingsStore::voiceActivationModeChanged, this,
            &VoiceService::onVoiceActivationModeChanged);
    connect(&m.settings, &SettingsStore::noiseSuppressionEnabledChanged, this,
            &VoiceService::onNoiseSuppressionChanged);
}

VoiceService::~VoiceService()
{
    // The room's signals to this object are cut before it is told to disconnect, so whatever it
    // emits while disconnecting cannot reach a service that is being destroyed.
    if (m_room) {
        m_room->disconnect(this);
        m_room->disconnectFrom();
    }
    // No room is passed because the room above is already disconnected: the tracks are stopped
    // without an unpublish call.
    releaseMicrophone(nullptr);
    m.media.stopNoiseSuppression();
}

QString VoiceService::ownUserId() const
{
    // With no sign-in hook or no signed-in user the id is empty, and markLocal, the deafen
    // speaking update and the speaking monitor then do nothing.
    const std::optional<QJsonObject> user = m.signedInUser ? m.signedInUser() : std::nullopt;
    return user ? json::text(*user, u"id") : QString();
}

QString VoiceService::sessionServerId() const
{
    // Only a channel session belongs to a server; a conversation or no session gives an empty id,
    // which syncServerVoiceMuteState ignores.
    if (m.voice.activeScope() != QLatin1String("channel"))
        return {};
    return voicerules::serverOfChannel(m.workspace, m.voice.activeChannelId());
}

bool VoiceService::sessionServerMuted() const
{
    return voicerules::isServerMuted(m.workspace, sessionServerId(), ownUserId());
}

// Patches the own entry in the store's participant list. Speaking is left untouched when not
// given, so turning the microphone on does not mark the user as speaking.
void VoiceService::markLocal(bool muted, std::optional<bool> speaking)
{
    const QString me = ownUserId();
    if (me.isEmpty())
        return;
    QJsonObject patch{{QStringLiteral("isMuted"), muted}};
    if (speaking)
        patch.insert(QStringLiteral("isSpeaking"), *speaking);
    m.voice.updateParticipant(me, patch);
}

QCoro::Task<void> VoiceService::toggleMute()
{
    if (!m_room)
        co_return;
    // While the server mutes the user the manual mute cannot be flipped at all; the toast says why
    // nothing changed.
    if (sessionServerMuted()) {
        m.toasts.info(i18n::translate(QStringLiteral("voice.service.serverMutedBlocked")));
        co_return;
    }
    if (!m.voice.canPublishMicrophone()) {
        m.toasts.info(i18n::translate(QStringLiteral("voice.service.noSpeakPermission")));
        co_return;
    }
    // Only the preference changes here; whether the microphone opens is decided by
    // syncMicrophoneEnabled from deafen, manual mute, server mute and push-to-talk together.
    m_manualMute = !m_manualMute;
    m.voice.setManualMutePreference(m_manualMute);
    co_await syncMicrophoneEnabled();
}

QCoro::Task<void> VoiceService::toggleDeafen()
{
    if (!m_room)
        co_return;
    // Deafening also clears the own speaking flag, since the sync below will close the microphone.
    const bool deafen = !m.voice.isDeafened();
    m.voice.setDeafened(deafen);
    if (deafen) {
        const QString me = ownUserId();
        if (!me.isEmpty())
            m.voice.updateParticipant(me, QJsonObject{{QStringLiteral("isSpeaking"), false}});
    }
    // The sync is started before the loop and awaited after it: QCoro tasks run eagerly up to
    // their first wait, so the microphone switch and the per-participant detach or attach go on
    // together.
    auto sync = syncMicrophoneEnabled();
    for (const RoomParticipant &participant : m_room->remoteParticipants()) {
        if (deafen) {
            detachMicrophoneAudio(participant.identity);
            detachScreenShareAudio(participant.identity);
        } else {
            attachMicrophoneAudio(participant.identity);
            attachScreenShareAudio(participant.identity);
        }
    }
    co_await std::move(sync);
}

QCoro::Task<void> VoiceService::setPushToTalkActive(bool pressed)
{
    // The key state is stored even without a room so the next sync sees it; syncMicrophoneEnabled
    // itself returns at once without a room.
    m_pushToTalkPressed = pressed;
    m.voice.setPushToTalkPressed(pressed);
    co_await syncMicrophoneEnabled();
}

void VoiceService::onVoiceActivationModeChanged()
{
    // Leaving push-to-talk mode drops a held key, so a later return to push-to-talk starts with
    // the key counted as up.
    if (m.settings.voiceActivationMode() != QLatin1String("push-to-talk") && m_pushToTalkPressed) {
        m_pushToTalkPressed = false;
        m.voice.setPushToTalkPressed(false);
    }
    // Example: switching from push-to-talk with no key held to another mode makes
    // wantedMicrophoneEnabled true, so the sync opens the microphone.
    if (m_room)
        syncMicrophoneEnabled();
}

void VoiceService::onNoiseSuppressionChanged()
{
    if (!m_room)
        return;
    // A settings slot cannot wait, so the refresh runs as a detached coroutine that only logs its
    // error.
    [](QPointer<VoiceService> self) -> QCoro::Task<void> {
        if (!self)
            co_return;
        const QString error = co_await self->refreshMicrophonePipeline();
        if (!error.isEmpty())
            qWarning().noquote() << "[voice] microphone pipeline refresh failed:" << error;
    }(this);
}

// Only a change for the server of the active channel counts. A mute sets the store muted and says
// the user can still listen; either way the sync recomputes the wanted state from the workspace's
// server mute.
QCoro::Task<void> VoiceService::syncServerVoiceMuteState(QString serverId, bool isMuted)
{
    if (!m_room || serverId.isEmpty() || serverId != sessionServerId())
        co_return;
    if (isMuted) {
        m.voice.setMuted(true);
        m.toasts.info(i18n::translate(QStringLiteral("voice.service.serverMutedStillListening")));
    }
    co_await syncMicrophoneEnabled();
}

namespace {
// Entries without a userId are dropped before conversion, so every record in the list names a
// user.
RecordList participantsFromReply(const ApiReply &reply)
{
    RecordList list;
    if (!reply.ok() || !reply.body.isArray())
        return list;
    for (const QJsonObject &entry : json::objects(reply.body)) {
        if (!json::text(entry, u"userId").isEmpty())
            list << voiceParticipantFromEntry(entry);
    }
    return list;
}
} // namespace

// Replaces the snapshot for this one conversation; a failed fetch still writes an empty list for
// it.
QCoro::Task<void> VoiceService::refreshConversationVoiceParticipants(QString conversationId)
{
    if (conversationId.isEmpty())
        co_return;
    QPointer<VoiceService> self(this);
    const ApiReply reply = co_await conversationApi::getVoiceParticipants(m.rest, conversationId);
    if (!self)
        co_return;
    m.voice.setConversationParticipantsSnapshot({conversationId}, {{conversationId, participantsFromReply(reply)}});
}

QCoro::Task<void> VoiceService::loadConversationVoiceParticipants(QStringList conversationIds)
{
    QPointer<VoiceService> self(this);
    // Every fetch starts before any is awaited.
    std::vector<QCoro::Task<ApiReply>> fetches;
    fetches.reserve(conversationIds.size());
    for (const QString &id : conversationIds)
        fetches.push_back(conversationApi::getVoiceParticipants(m.rest, id));
    RecordListMap lists;
    // Replies are read in the order of the ids; a slow first reply delays reading the others but
    // not their requests.
    for (qsizetype i = 0; i < conversationIds.size(); ++i) {
        const ApiReply reply = co_await std::move(fetches[std::size_t(i)]);
        // A failed fetch leaves its id in the snapshot's id list with no entry in the map.
        if (reply.ok())
            lists.insert(conversationIds.at(i), participantsFromReply(reply));
    }
    if (self)
        m.voice.setConversationParticipantsSnapshot(conversationIds, lists);
}

QCoro::Task<ApiOutcome> VoiceService::pingConversationVoice(QString conversationId)
{
    co_return co_await conversationApi::pingVoice(m.rest, conversationId);
}

QCoro::Task<void> VoiceService::callConversation(QString conversationId, bool isGroup)
{
    QPointer<VoiceService> self(this);
    // Joins only when this conversation is not already the active session, so calling from inside
    // the room just rings again.
    const bool inRoom = m.voice.activeScope() == QLatin1String("conversation")
        && m.voice.activeConversationId() == conversationId;
    if (!inRoom)
        co_await joinConversationVoice(conversationId);
    if (!self)
        co_return;
    const ApiOutcome ring = co_await pingConversationVoice(conversationId);
    if (!self)
        co_return;
    if (!ring.ok()) {
        m.toasts.error(i18n::apiErrorMessage(*ring.error, QStringLiteral("social.callNotificationFailed")));
        co_return;
    }
    // The participant list is reloaded only after a successful ring and before the success toast.
    co_await refreshConversationVoiceParticipants(conversationId);
    if (!self)
        co_return;
    m.toasts.success(i18n::translate(isGroup ? QStringLiteral("social.conversationCenter.groupCallSent")
                                             : QStringLiteral("social.conversationCenter.directCallSent")));
}

std::optional<VoiceResume> VoiceService::readResume() const { return readVoiceResume(m.runStorage); }

} // namespace mirvane
