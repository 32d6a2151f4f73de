#pragma once
#include "client/host/host_services.h"

namespace mirvane {

class CommandBridge;
class HostEventBus;

// The part of HostServices that is the bridge itself: commands, events and the
// deep-link event. The desktop host completes it with its window, notification,
// shortcut, autostart and deep-link services.
class BridgedHostServices : public HostServices {
public:
    BridgedHostServices(CommandBridge &commands, HostEventBus &events);

    QCoro::Task<CommandResult> invoke(QString command, QJsonObject args) override;
    Unsubscribe listen(const QString &event, std::function<void(const QJsonObject &)> callback) override;
    Unsubscribe onDeepLinksOpened(std::function<void(const QStringList &)> callback) override;

protected:
    CommandBridge &commands() { return m_commands; }
    HostEventBus &events() { return m_events; }

private:
    CommandBridge &m_commands;
    HostEventBus &m_events;
};

} // namespace mirvane
