#pragma once
#include "client/voice/media_room.h"

#include <QJsonObject>
#include <QString>

namespace mirvane {

class SettingsStore;
class VoiceStore;
class WorkspaceStore;

namespace voicerules {

// The server whose channel list holds `channelId`; empty when none does.
QString serverOfChannel(const WorkspaceStore &workspace, const QString &channelId);
// The user's own member entry in `serverId` says isMuted.
bool isServerMuted(const WorkspaceStore &workspace, const QString &serverId, const QString &userId);
// Playback volume of a remote user: 0 when muted for me in the server, else the
// member volume / 100; 1.0 without a server (conversations).
double remoteVolume(const SettingsStore &settings, const QString &serverId, const QString &userId);
// "excellent", "good", "poor", "lost", else "unknown".
QString connectionQuality(const QString &reported);
// A voice participant built from a room participant; the avatar comes from what the
// store already knows about the user, else the signed-in user's own when it is them.
QJsonObject participantFromRoom(const RoomParticipant &participant, const VoiceStore &voice,
                                const QString &ownUserId, const QJsonValue &ownAvatar);
// The flags a room participant shows: {isMuted, isSpeaking}.
QJsonObject participantFlags(const RoomParticipant &participant);

} // namespace voicerules
} // namespace mirvane
