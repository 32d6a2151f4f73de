#pragma once
#include "client/host/host_command_result.h"
#include "host/updater/install_layout.h"
#include "host/updater/update_feed.h"
#include "host/updater/updater_config.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

class QNetworkAccessManager;

namespace mirvane {
class HostEventBus;
class OrderedJsonObject;
}

namespace mirvane::host {

struct AppUpdaterSetup {
    // build_updater: the configuration, or nothing with the reason.
    std::function<std::optional<UpdaterConfig>(QString *error)> config;
    // Where this process is installed; nothing when it cannot replace itself (then there is
    // no updater: its commands answer the configuration error).
    std::function<std::optional<InstallLayout>()> layout;
    // Starts the installed version and ends this process; false when it could not start it.
    std::function<bool(const QString &launcher)> restart;
    HostEventBus *events = nullptr;
    int lookupTimeoutMs = 12000;
    int downloadStallTimeoutMs = 30000;
};

// check_for_app_update and install_app_update. The package is streamed into a temporary
// file beside the installed versions and checked against the configured key before
// anything is unpacked; only a complete, verified package is installed, by swapping the
// `current` link (install_layout.h). Checks and installs are not serialised.
class AppUpdater {
public:
    explicit AppUpdater(AppUpdaterSetup setup);
    ~AppUpdater();

    QCoro::Task<CommandResult> check();
    QCoro::Task<CommandResult> install();

private:
    struct Lookup {
        enum class Outcome { Offered, Current, TimedOut, Failed };
        Outcome outcome = Outcome::Failed;
        UpdateRelease release;
        QString detail; // the elapsed time or the error
    };
    QCoro::Task<Lookup> lookUp(UpdaterConfig config);
    // Step 3 of the install: the error text, or nothing once the new version is current.
    QCoro::Task<std::optional<QString>> downloadAndInstall(UpdaterConfig config, InstallLayout layout,
                                                           UpdateRelease release);
    void sendProgress(const OrderedJsonObject &payload);

    AppUpdaterSetup m_setup;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace mirvane::host
