/*
 * Dispatches each host command by looking its name up in the own command table and validating its
 * arguments. It then either runs the tray-state sink on the bridge's thread or awaits the task
 * handler installed for that name. Every path ends in a CommandResult, and a handler or sink that
 * was never installed yields the entry's fallback error.
 */
#include "host/bridge/command_bridge.h"

#include "client/host/host_protocol.h"
#include "host/bridge/command_table.h"

#include <QThread>

namespace mirvane {

CommandBridge::CommandBridge(QObject *parent)
    : QObject(parent)
{
}

bool CommandBridge::setTaskHandler(const QString &command, TaskHandler handler)
{
    const CommandShape *entry = findOwnCommand(command);
    // Event-loop commands are served by the tray sink, so a handler for them is refused;
    // installing twice for one name replaces the first handler.
    if (!entry || entry->execution != CommandExecution::Task)
        return false;
    m_taskHandlers.insert(command, std::move(handler));
    return true;
}

void CommandBridge::setTrayMenuStateSink(TrayMenuStateSink sink)
{
    m_trayMenuStateSink = std::move(sink);
}

QCoro::Task<CommandResult> CommandBridge::invoke(QString command, QJsonObject args)
{
    const CommandShape *entry = findOwnCommand(command);
    if (!entry)
        co_return CommandResult::failure(unknownCommandError(command));
    if (auto error = validateArguments(entry->arguments, args))
        co_return CommandResult::failure(*error);
    if (entry->execution == CommandExecution::EventLoopThread)
        co_return runOnEventLoopThread(*entry, args);

    // A copy kept in this frame: the handler's closure must outlive the task it started.
    const TaskHandler handler = m_taskHandlers.value(command);
    if (!handler)
        co_return CommandResult::failure(entry->fallbackError);
    // Every call gets a reply, also when the behaviour throws.
    CommandResult result = CommandResult::failure(entry->fallbackError);
    try {
        // The catch covers a throw from calling the handler as well as one rethrown when its task
        // is awaited.
        result = co_await handler(std::move(args));
    } catch (...) {
        result = CommandResult::failure(entry->fallbackError);
    }
    co_return result;
}

CommandResult CommandBridge::runOnEventLoopThread(const CommandShape &entry, const QJsonObject &args)
{
    // On the bridge's own thread the sink runs directly, because a blocking queued call from here
    // would deadlock.
    if (QThread::currentThread() == thread())
        return syncTrayMenuState(entry, args);
    CommandResult result;
    // Capturing by reference holds because the calling thread blocks until the lambda has run.
    QMetaObject::invokeMethod(
        this, [&] { result = syncTrayMenuState(entry, args); }, Qt::BlockingQueuedConnection);
    return result;
}

CommandResult CommandBridge::syncTrayMenuState(const CommandShape &entry, const QJsonObject &args)
{
    if (!m_trayMenuStateSink)
        return CommandResult::failure(entry.fallbackError);
    const bool applied = m_trayMenuStateSink(booleanArgument(args, QStringLiteral("isAuthenticated")),
                                             stringArgument(args, QStringLiteral("presencePreference")));
    return applied ? CommandResult::success() : CommandResult::failure(entry.fallbackError);
}

} // namespace mirvane
