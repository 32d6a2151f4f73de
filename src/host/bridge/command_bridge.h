#pragma once
#include "client/host/host_command_result.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>

#include <QCoroTask>

namespace mirvane {

struct CommandShape;

// Host side of the command channel: matches the name against the own command table,
// refuses missing or mistyped arguments, then runs the command. sync_tray_menu_state
// completes at once on the event-loop thread; every other command runs as its own task,
// so several can be in flight and each reply goes to the call that started it.
class CommandBridge : public QObject {
    Q_OBJECT
public:
    using TaskHandler = std::function<QCoro::Task<CommandResult>(QJsonObject args)>;
    // Applies the tray menu state; false when a menu item could not be changed.
    using TrayMenuStateSink = std::function<bool(bool isAuthenticated, const QString &presencePreference)>;

    explicit CommandBridge(QObject *parent = nullptr);

    QCoro::Task<CommandResult> invoke(QString command, QJsonObject args);

    // Installs the behaviour of a command that runs as a task (the arguments reach it
    // validated). False for names that are not such a command.
    bool setTaskHandler(const QString &command, TaskHandler handler);
    void setTrayMenuStateSink(TrayMenuStateSink sink);

private:
    CommandResult runOnEventLoopThread(const CommandShape &entry, const QJsonObject &args);
    CommandResult syncTrayMenuState(const CommandShape &entry, const QJsonObject &args);

    QHash<QString, TaskHandler> m_taskHandlers;
    TrayMenuStateSink m_trayMenuStateSink;
};

} // namespace mirvane
