#pragma once
#include <QJsonObject>
#include <QList>

namespace mirvane {

// Where a voice session lives.
enum class VoiceScope { Channel, Conversation };

// Join reply capabilities. Absent (or not a boolean) `canPublishMicrophone` allows
// the microphone; absent `canShareScreen` allows sharing in a channel only.
bool joinReplyCanPublishMicrophone(const QJsonObject &joinReply);
bool joinReplyCanShareScreen(const QJsonObject &joinReply, VoiceScope scope);
// The participants listed in a join reply (nullable list: none counts as empty).
QList<QJsonObject> joinReplyParticipants(const QJsonObject &joinReply);

// A Voice participant entry as the voice store keeps it: not muted, not speaking,
// not sharing, no share label.
QJsonObject voiceParticipantFromEntry(const QJsonObject &entry);

} // namespace mirvane
