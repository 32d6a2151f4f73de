#pragma once

#include <QString>

namespace mirvane::devservice {

class Service;

// The one place a member's text mute changes: the member record, then the muted user hears of
// it (ServerTextMuteStateChanged, wherever they are) and the server's group reloads its
// members. False when the user is not a member of the server.
bool setMemberTextMute(Service &service, const QString &serverId, const QString &userId, bool muted);

} // namespace mirvane::devservice
