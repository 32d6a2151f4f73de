/*
 * Forwards HostServices calls to a command bridge and an event bus that it only references, so
 * both must outlive it. The deep-link listener turns each raw event message into a list of link
 * strings.
 */
#include "host/bridge/bridged_host_services.h"

#include "client/host/host_protocol.h"
#include "host/bridge/command_bridge.h"
#include "host/bridge/host_event_bus.h"

#include <QJsonArray>

namespace mirvane {

BridgedHostServices::BridgedHostServices(CommandBridge &commands, HostEventBus &events)
    : m_commands(commands)
    , m_events(events)
{
}

QCoro::Task<CommandResult> BridgedHostServices::invoke(QString command, QJsonObject args)
{
    return m_commands.invoke(std::move(command), std::move(args));
}

Unsubscribe BridgedHostServices::listen(const QString &event, std::function<void(const QJsonObject &)> callback)
{
    return m_events.listen(event, std::move(callback));
}

Unsubscribe BridgedHostServices::onDeepLinksOpened(std::function<void(const QStringList &)> callback)
{
    // An empty callback subscribes nothing and returns an empty Unsubscribe.
    if (!callback)
        return {};
    return m_events.listen(QString(hostproto::deepLinkOpenedEvent), [callback = std::move(callback)](const QJsonObject &message) {
        QStringList links;
        // Non-string entries are dropped, so ["a", 3, "b"] arrives as ["a", "b"]; a missing or
        // non-array payload gives an empty list.
        const QJsonArray payload = message.value(QLatin1String("payload")).toArray();
        for (const QJsonValue &link : payload) {
            if (link.isString())
                links.append(link.toString());
        }
        callback(links);
    });
}

} // namespace mirvane
