#pragma once

#include <QString>

namespace mirvane::devservice {

class Service;

// Takes the user out of whatever room they are in and tells who needs to know.
void leaveVoice(Service &service, const QString &userId);
// The same, only when their room is a voice channel of that server.
void leaveVoiceIn(Service &service, const QString &userId, const QString &serverId);
// Puts the user in the room (out of any other) and tells who needs to know; nothing when
// they are there already.
void enterVoice(Service &service, const QString &room, const QString &userId);
// Tells who is in a room that the user joined or left it.
void announceVoice(Service &service, const QString &room, const QString &action, const QString &userId);

void registerVoiceRoutes(Service &service);

} // namespace mirvane::devservice
