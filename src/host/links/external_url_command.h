#pragma once
#include "client/host/host_command_result.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace mirvane {

// Starts the default browser with an address; false when it could not be started.
using BrowserLauncher = std::function<bool(const QUrl &url)>;

// The system's opener (xdg-open), started detached with the address as its only argument.
bool openUrlInDefaultBrowser(const QUrl &url);

// open_external_url: only an absolute http or https address is handed on, in its
// normalised form; the answer is null, or the fixed error text.
CommandResult openExternalUrlCommand(const QString &url, const BrowserLauncher &launch);

} // namespace mirvane
