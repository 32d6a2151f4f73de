// Who is in which voice room, and calls into a conversation's voice chat.
#include "client/app/hub_events.h"

#include "client/api/json_read.h"
#include "client/app/voice_actions.h"
#include "client/i18n/translate.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"

namespace mirvane {

namespace {

// A participant as a voice event describes it: the user id stands in for a missing
// name; nobody is muted, speaking or sharing yet.
QJsonObject participantFromEvent(const QString &userId, const QJsonObject &payload)
{
    // The returned entry sets every flag to false and screenShareLabel to null, whatever the
    // payload carries, so only the name and avatar come from the event.
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("displayName"), json::nonBlankText(payload, u"displayName").value_or(userId)},
        {QStringLiteral("avatarUrl"), json::textOrNull(payload, u"avatarUrl")},
        {QStringLiteral("isMuted"), false},
        {QStringLiteral("isSpeaking"), false},
        {QStringLiteral("isScreenSharing"), false},
        {QStringLiteral("screenShareLabel"), QJsonValue(QJsonValue::Null)},
    };
}

bool isJoin(const QJsonObject &payload)
{
    // Any other action, including a missing or misspelled one, is treated as a leave by both state
    // handlers below.
    return json::text(payload, u"action") == QLatin1String("joined");
}

QString trimmedOr(const QJsonObject &payload, QStringView key, const QString &fallbackKey)
{
    const QString text = json::text(payload, key).trimmed();
    // Trimming first means a whitespace-only value also takes the fallback; for example an
    // actorDisplayName of three spaces shows the translated common.unknown text.
    return text.isEmpty() ? i18n::translate(fallbackKey) : text;
}

} // namespace

void HubEvents::onVoiceStateChanged(const QJsonObject &payload)
{
    const QString channelId = hubevent::id(payload, u"channelId");
    const QString userId = hubevent::id(payload, u"userId");
    // An event missing either id is dropped before any store is touched.
    if (channelId.isEmpty() || userId.isEmpty())
        return;
    // live holds only when the user's own session is a channel session on this very channel; then
    // the session's participant list changes along with the stored roster for that channel.
    const bool live = m.voice.activeScope() == QLatin1String("channel") && m.voice.activeChannelId() == channelId;
    if (isJoin(payload)) {
        const QJsonObject participant = participantFromEvent(userId, payload);
        // The channel roster is kept current whether or not the user is in the room.
        m.voice.upsertChannelParticipant(channelId, participant);
        if (live)
            m.voice.addParticipant(participant);
    } else {
        m.voice.removeChannelParticipant(channelId, userId);
        if (live)
            m.voice.removeParticipant(userId);
    }
}

void HubEvents::onConversationVoiceStateChanged(const QJsonObject &payload)
{
    const QString conversationId = hubevent::id(payload, u"conversationId");
    const QString userId = hubevent::id(payload, u"userId");
    if (conversationId.isEmpty() || userId.isEmpty())
        return;
    // Same split as the channel handler, but on the conversation scope, so a channel session whose
    // id happens to match never counts as live.
    const bool live = m.voice.activeScope() == QLatin1String("conversation")
        && m.voice.activeConversationId() == conversationId;
    if (isJoin(payload)) {
        const QJsonObject participant = participantFromEvent(userId, payload);
        m.voice.upsertConversationParticipant(conversationId, participant);
        if (live)
            m.voice.addParticipant(participant);
    } else {
        m.voice.removeConversationParticipant(conversationId, userId);
        if (live)
            m.voice.removeParticipant(userId);
    }
}

void HubEvents::onConversationVoicePingReceived(const QJsonObject &payload)
{
    const QString conversationId = hubevent::id(payload, u"conversationId");
    if (conversationId.isEmpty())
        return;
    // A ping the current user sent is not shown back to them; while the own id is unknown, every
    // ping is shown.
    if (const QString me = this->me(); !me.isEmpty() && hubevent::id(payload, u"actorUserId") == me)
        return;
    reloadConversation(conversationId);
    // The handler is not a coroutine, so the roster refresh task is started and not awaited; the
    // toast goes out without waiting for it.
    m.voiceActions.refreshConversationVoiceParticipants(conversationId);
    m.toasts.info(i18n::translate(QStringLiteral("signalr.voicePingInvite"),
                                  {{QStringLiteral("actor"), trimmedOr(payload, u"actorDisplayName",
                                                                       QStringLiteral("common.unknown"))},
                                   {QStringLiteral("label"), trimmedOr(payload, u"conversationName",
                                                                       QStringLiteral("signalr.voicePingDefaultLabel"))}}));
}

} // namespace mirvane
