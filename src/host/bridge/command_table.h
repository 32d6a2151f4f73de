#pragma once
#include "host/bridge/command_arguments.h"

#include <QList>
#include <QString>

namespace mirvane {

enum class CommandExecution {
    EventLoopThread, // runs to completion at once on the event-loop thread
    Task,            // started as an asynchronous task; replies when it ends
};

// One row of the host's own command table.
struct CommandShape {
    QString name;
    QList<ArgumentShape> arguments;
    CommandExecution execution;
    // Answered when the command cannot run: no behaviour installed, or the behaviour failed
    // without a text of its own.
    QString fallbackError;
};

// The complete set of own commands; any other name is refused.
const QList<CommandShape> &ownCommands();
const CommandShape *findOwnCommand(const QString &name);

QString unknownCommandError(const QString &name);

} // namespace mirvane
