/*
 * Sends the two update commands to the desktop host and turns its replies into an UpdateCheck or
 * an optional error text.
 */
#include "client/updates/app_update_commands.h"

#include "client/host/host_protocol.h"
#include "client/host/host_services.h"

namespace mirvane {

namespace {
// Returned by both operations when no host is given, before any command is sent.
const QString desktopOnly = QStringLiteral("Updater yalnızca masaüstü uygulamasında çalışır.");
} // namespace

QCoro::Task<UpdateCheck> checkForUpdate(HostServices *host)
{
    if (!host)
        co_return UpdateCheck{std::nullopt, desktopOnly};
    QString command(hostproto::checkForAppUpdate);
    QJsonObject args;
    const CommandResult result = co_await host->invoke(std::move(command), std::move(args));
    UpdateCheck check;
    // A host error wins; an object with a string version is the update info; null means no update
    // and yields neither; any other reply counts as an error.
    if (!result.ok())
        check.error = result.error;
    else if (result.value.isObject() && result.value.toObject().value(QLatin1String("version")).isString())
        check.info = result.value.toObject();
    else if (!result.value.isNull())
        check.error = QStringLiteral("unexpected update check answer");
    co_return check;
}

QCoro::Task<std::optional<QString>> installUpdate(HostServices *host)
{
    if (!host)
        co_return desktopOnly;
    QString command(hostproto::installAppUpdate);
    QJsonObject args;
    const CommandResult result = co_await host->invoke(std::move(command), std::move(args));
    // Holds no error when the command succeeded.
    co_return result.error;
}

} // namespace mirvane
