#pragma once
#include <QJsonObject>
#include <QString>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class HostServices;

// What checkForUpdate answered: an error text, or the AppUpdateInfo record ({version,
// currentVersion, notes, pubDate}) when a newer version exists, or neither.
struct UpdateCheck {
    std::optional<QJsonObject> info;
    std::optional<QString> error;
};

// The client's update operations. Both need the desktop host (`host` null: without it)
// and otherwise fail with "Updater yalnızca masaüstü uygulamasında çalışır.".
QCoro::Task<UpdateCheck> checkForUpdate(HostServices *host);
// On success the program restarts; the error text otherwise.
QCoro::Task<std::optional<QString>> installUpdate(HostServices *host);

} // namespace mirvane
