#pragma once
#include "client/host/host_services.h"

#include <QJsonObject>
#include <QString>
#include <functional>

#include <QCoroTask>

namespace mirvane {

// Client-side wrappers of the host bridge. `host` is null when the client runs without
// the desktop host; each wrapper then does nothing. The returned Unsubscribe is always
// callable.

// Tray menu picks: the callback gets the tray action payload ({kind, presence}).
Unsubscribe listenTrayActions(HostServices *host, std::function<void(const QJsonObject &payload)> callback);

// Tells the tray who is signed in and which presence to tick. Without a host it answers
// success at once.
QCoro::Task<CommandResult> syncTrayMenuState(HostServices *host, bool isAuthenticated, QString presencePreference);

// Saves the file at `url` where the user chooses, under a suggested name: the saved
// path, null when the user cancelled the save dialog, or the host's error text.
QCoro::Task<CommandResult> downloadAttachmentToPath(HostServices &host, QString url, QString fileName);
QCoro::Task<CommandResult> openExternalUrl(HostServices &host, QString url);

// Progress of an update install: the callback gets the update progress payload.
Unsubscribe listenUpdateProgress(HostServices *host, std::function<void(const QJsonObject &payload)> callback);

} // namespace mirvane
