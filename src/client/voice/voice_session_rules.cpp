/*
 * Helper functions the voice service uses to read the workspace and settings stores and to shape
 * participant records for the voice store. Each function only reads its inputs and returns a
 * value; none of them changes a store.
 */
#include "client/voice/voice_session_rules.h"

#include "client/api/json_read.h"
#include "client/state/settings_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

namespace mirvane::voicerules {

QString serverOfChannel(const WorkspaceStore &workspace, const QString &channelId)
{
    if (channelId.isEmpty())
        return {};
    const RecordListMap &channels = workspace.channels();
    // Scans every server's channel list in turn, and the first server whose list holds the id
    // wins.
    for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
        for (const QJsonObject &channel : it.value()) {
            if (json::text(channel, u"id") == channelId)
                return it.key();
        }
    }
    return {};
}

bool isServerMuted(const WorkspaceStore &workspace, const QString &serverId, const QString &userId)
{
    if (serverId.isEmpty() || userId.isEmpty())
        return false;
    // A server with no member list, or a user missing from it, counts as not muted.
    for (const QJsonObject &member : workspace.members().value(serverId)) {
        if (json::text(member, u"userId") == userId)
            return json::boolean(member, u"isMuted");
    }
    return false;
}

double remoteVolume(const SettingsStore &settings, const QString &serverId, const QString &userId)
{
    if (serverId.isEmpty())
        return 1.0;
    // Local muting is checked first, so a muted member gets 0 whatever volume is stored.
    if (settings.isMemberLocallyMuted(serverId, userId))
        return 0.0;
    // For example, a stored member volume of 80 gives 0.8, and 150 gives 1.5, since nothing here
    // clamps the value.
    return settings.memberVolume(serverId, userId) / 100.0;
}

QString connectionQuality(const QString &reported)
{
    static const QStringList known{QStringLiteral("excellent"), QStringLiteral("good"), QStringLiteral("poor"),
                                   QStringLiteral("lost")};
    // The match ignores case, so "POOR" becomes "poor", while "fair" or an empty report becomes
    // "unknown".
    const QString lower = reported.toLower();
    return known.contains(lower) ? lower : QStringLiteral("unknown");
}

namespace {
// A nullopt result means the user is not listed. A listed entry without avatarUrl still returns a
// value, which ends the caller's fallback chain.
std::optional<QJsonValue> avatarIn(const RecordList &list, const QString &userId)
{
    for (const QJsonObject &entry : list) {
        if (json::text(entry, u"userId") == userId)
            return entry.value(u"avatarUrl");
    }
    return std::nullopt;
}
} // namespace

QJsonObject participantFromRoom(const RoomParticipant &participant, const VoiceStore &voice,
                                const QString &ownUserId, const QJsonValue &ownAvatar)
{
    const QString userId = participant.identity;
    // The avatar is looked up in this order: live participants, the active channel's roster, the
    // active conversation's roster, and last the signed-in user's own avatar.
    std::optional<QJsonValue> avatar = avatarIn(voice.participants(), userId);
    if (!avatar && !voice.activeChannelId().isEmpty())
        avatar = avatarIn(voice.channelParticipants().value(voice.activeChannelId()), userId);
    if (!avatar && !voice.activeConversationId().isEmpty())
        avatar = avatarIn(voice.conversationParticipants().value(voice.activeConversationId()), userId);
    if (!avatar && userId == ownUserId)
        avatar = ownAvatar;
    QJsonValue avatarUrl = avatar.value_or(QJsonValue(QJsonValue::Null));
    // Any non-string value becomes null, such as the undefined value from a listed entry that has
    // no avatarUrl.
    if (!avatarUrl.isString())
        avatarUrl = QJsonValue(QJsonValue::Null);
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("displayName"), participant.name.isEmpty() ? userId : participant.name},
        {QStringLiteral("avatarUrl"), avatarUrl},
        {QStringLiteral("isMuted"), !participant.isMicrophoneEnabled},
        {QStringLiteral("isSpeaking"), participant.isSpeaking},
        {QStringLiteral("isScreenSharing"), false},
        {QStringLiteral("screenShareLabel"), QJsonValue(QJsonValue::Null)},
    };
}

QJsonObject participantFlags(const RoomParticipant &participant)
{
    return QJsonObject{{QStringLiteral("isMuted"), !participant.isMicrophoneEnabled},
                       {QStringLiteral("isSpeaking"), participant.isSpeaking}};
}

} // namespace mirvane::voicerules
