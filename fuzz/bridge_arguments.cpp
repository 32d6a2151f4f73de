// The host bridge's command calls from the client UI: a command name and its arguments,
// validated against the command table and handed to the command's behaviour.
#include "fuzz_support.h"
#include "host/bridge/command_arguments.h"
#include "host/bridge/command_bridge.h"
#include "host/bridge/command_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QCoroTask>
#include <cstdlib>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

namespace {

// Reads every declared argument the way a behaviour would.
QCoro::Task<CommandResult> readArguments(const CommandShape *shape, QJsonObject args)
{
    for (const ArgumentShape &argument : shape->arguments) {
        switch (argument.type) {
        case ArgumentType::String:
            (void)stringArgument(args, argument.name);
            break;
        case ArgumentType::Boolean:
            (void)booleanArgument(args, argument.name);
            break;
        case ArgumentType::StringMap:
            (void)stringMapArgument(args, argument.name);
            break;
        case ArgumentType::ByteList:
            (void)byteListArgument(args, argument.name);
            break;
        }
    }
    co_return CommandResult::success();
}

} // namespace

// Input: {"command": name, "args": {...}}.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject call = QJsonDocument::fromJson(mirvane::fuzz::bytes(data, size)).object();
    const QString command = call.value(QLatin1String("command")).toString();
    const QJsonObject args = call.value(QLatin1String("args")).toObject();

    CommandBridge bridge;
    for (const CommandShape &shape : ownCommands()) {
        const CommandShape *entry = &shape;
        bridge.setTaskHandler(shape.name, [entry](QJsonObject args) { return readArguments(entry, std::move(args)); });
    }
    bridge.setTrayMenuStateSink([](bool, const QString &) { return true; });

    bool finished = false;
    bool succeeded = false;
    auto task = bridge.invoke(command, args);
    auto done = task.then([&](CommandResult result) {
        finished = true;
        succeeded = result.ok();
    });
    mirvane::fuzz::drainEvents(2);
    if (!finished)
        std::abort(); // every call gets a reply
    // A call that passed the table ran with arguments of the declared types.
    const CommandShape *shape = findOwnCommand(command);
    if (succeeded && (!shape || validateArguments(shape->arguments, args)))
        std::abort();
    return 0;
}
