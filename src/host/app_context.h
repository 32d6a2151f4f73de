#pragma once
#include "host/client_ui_files.h"
#include "host/content_policy.h"

#include <QSize>
#include <QString>
#include <optional>

namespace mirvane::host {

struct MainWindowConfig {
    QString label = QStringLiteral("main");
    QString title = QStringLiteral("Mirvane");
    QSize size{1280, 800};
    QSize minimumSize{900, 600};
};

// Everything the host needs before it opens a window: identity, window configuration,
// the embedded client UI and the rules for what that UI may load.
struct AppContext {
    QString productName;
    QString version;
    QString identifier;
    MainWindowConfig window;
    ClientUiFiles files;
    ContentPolicy contentPolicy;
};

// Fails (with a message in *error) when the embedded client UI is incomplete.
std::optional<AppContext> buildAppContext(QString *error, ClientUiFiles files = ClientUiFiles());

} // namespace mirvane::host
