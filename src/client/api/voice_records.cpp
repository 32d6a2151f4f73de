/*
 * Reads a voice join reply's capability flags and participant list with defaults, and turns one
 * participant entry into the record the voice store keeps.
 */
#include "client/api/voice_records.h"

#include "client/api/json_read.h"

namespace mirvane {

bool joinReplyCanPublishMicrophone(const QJsonObject &joinReply)
{
    return json::boolean(joinReply, u"canPublishMicrophone", true);
}

bool joinReplyCanShareScreen(const QJsonObject &joinReply, VoiceScope scope)
{
    // The fallback depends on scope: true for Channel and false for Conversation when the flag is
    // absent or not a boolean.
    return json::boolean(joinReply, u"canShareScreen", scope == VoiceScope::Channel);
}

QList<QJsonObject> joinReplyParticipants(const QJsonObject &joinReply)
{
    return json::objects(joinReply, u"participants");
}

QJsonObject voiceParticipantFromEntry(const QJsonObject &entry)
{
    // A copy of the entry, so its other members carry over while avatarUrl is normalised.
    QJsonObject participant = entry;
    participant.insert(u"avatarUrl", json::textOrNull(entry, u"avatarUrl"));
    // The local state flags are overwritten even if the entry already carried values for them.
    participant.insert(u"isMuted", false);
    participant.insert(u"isSpeaking", false);
    participant.insert(u"isScreenSharing", false);
    participant.insert(u"screenShareLabel", QJsonValue(QJsonValue::Null));
    return participant;
}

} // namespace mirvane
