/*
 * Wraps bridge commands and events in small functions. Listeners subscribe to one event through
 * listenForPayload and pass on only its payload. Command functions pack their arguments into a
 * JSON object and await the host's invoke.
 */
#include "client/host/host_bridge_client.h"

#include "client/host/host_protocol.h"

namespace mirvane {

namespace {

Unsubscribe noOp()
{
    // Returned when nothing was subscribed, so callers can always call the result.
    return [] {};
}

Unsubscribe listenForPayload(HostServices *host, const QString &event,
                             std::function<void(const QJsonObject &)> callback)
{
    // A null host or an empty callback subscribes to nothing.
    if (!host || !callback)
        return noOp();
    // The callback is moved into the listener and sees only the message's "payload" object; a
    // missing or non-object payload arrives as an empty object.
    Unsubscribe unsubscribe = host->listen(event, [callback = std::move(callback)](const QJsonObject &message) {
        callback(message.value(QLatin1String("payload")).toObject());
    });
    // An empty Unsubscribe from the host means the subscription failed; it is replaced so the
    // result is still callable.
    return unsubscribe ? unsubscribe : noOp();
}

} // namespace

Unsubscribe listenTrayActions(HostServices *host, std::function<void(const QJsonObject &payload)> callback)
{
    return listenForPayload(host, hostproto::trayActionEvent, std::move(callback));
}

QCoro::Task<CommandResult> syncTrayMenuState(HostServices *host, bool isAuthenticated, QString presencePreference)
{
    // Without a host, the tray sync counts as done.
    if (!host)
        co_return CommandResult::success();
    QJsonObject args;
    args.insert(QLatin1String("isAuthenticated"), isAuthenticated);
    args.insert(QLatin1String("presencePreference"), presencePreference);
    // Arguments are built before the co_await: g++ 12 destroys temporaries passed to a
    // coroutine inside a co_await expression twice.
    QString command(hostproto::syncTrayMenuState);
    co_return co_await host->invoke(std::move(command), std::move(args));
}

// Takes a reference, unlike the listeners and the tray sync, so the caller must already have a
// host.
QCoro::Task<CommandResult> downloadAttachmentToPath(HostServices &host, QString url, QString fileName)
{
    QJsonObject args;
    args.insert(QLatin1String("url"), url);
    args.insert(QLatin1String("fileName"), fileName);
    QString command(hostproto::downloadAttachmentToPath);
    co_return co_await host.invoke(std::move(command), std::move(args));
}

QCoro::Task<CommandResult> openExternalUrl(HostServices &host, QString url)
{
    QJsonObject args;
    args.insert(QLatin1String("url"), url);
    QString command(hostproto::openExternalUrl);
    co_return co_await host.invoke(std::move(command), std::move(args));
}

Unsubscribe listenUpdateProgress(HostServices *host, std::function<void(const QJsonObject &payload)> callback)
{
    return listenForPayload(host, hostproto::updaterProgressEvent, std::move(callback));
}

} // namespace mirvane
