/*
 * Registers the hub's client methods: three join and three leave methods that add the calling
 * connection to, or remove it from, a server, channel or conversation group, two typing methods
 * that relay an entry to the rest of a group, and Ping. Every method but Ping needs exactly one
 * non-empty string argument. Each returns an error text or an empty string. The file also links
 * the hub's userConnectionChanged signal to presence, so that when a user's last connection closes
 * they leave voice before their presence is broadcast.
 */
#include "hub/hub_methods.h"

#include "core/service.h"
#include "hub/hub.h"
#include "servers/server_access.h"
#include "users/presence.h"
#include "users/user_records.h"
#include "voice/voice_events.h"

#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// Given both for unknown ids and for ids the caller may not reach, so the reply does not tell the
// two apart.
const QString kNotFound = QStringLiteral("HubException: The target does not exist or is not available to you.");

// Every method takes one id argument.
QString idArgument(const QJsonArray &arguments)
{
    // Returns an empty text for a wrong argument count, a non-string or an empty string, and
    // callers treat all three as bad arguments. For example, ["abc", 1] gives an empty text.
    return arguments.size() == 1 && arguments[0].isString() ? arguments[0].toString() : QString();
}

QString badArguments()
{
    return QStringLiteral("HubException: One text argument is expected.");
}

// Only the conversation row's memberIds list decides membership, so a row without that list gives
// false.
bool isConversationMember(Service &service, const QString &conversationId, const QString &userId)
{
    return service.state().table("conversations").get(conversationId).value("memberIds").toArray().contains(userId);
}

QJsonObject typingEntry(Service &service, const QString &userId)
{
    const QJsonObject user = findUser(service, userId);
    return QJsonObject{{"userId", userId}, {"username", user.value("username")}, {"displayName", user.value("displayName")}};
}

} // namespace

void registerHubMethods(Service &service)
{
    Hub &hub = service.hub();
    // Builds one method per name. canJoin checks access with the id and the caller's user id, and
    // group maps the id to the hub group name. The lambdas capture service and hub by reference,
    // so both must outlive the registered methods.
    const auto join = [&service, &hub](const QString &name, auto canJoin, auto group) {
        hub.addMethod(name, [&service, &hub, canJoin, group](const HubCaller &caller, const QJsonArray &arguments) {
            const QString id = idArgument(arguments);
            if (id.isEmpty())
                return badArguments();
            if (!canJoin(service, id, caller.userId))
                return kNotFound;
            hub.addToGroup(caller.connectionId, group(id));
            return QString();
        });
    };
    // Leaving has no access check, and the removal is passed straight to the hub even for a group
    // the connection never joined.
    const auto leave = [&hub](const QString &name, auto group) {
        hub.addMethod(name, [&hub, group](const HubCaller &caller, const QJsonArray &arguments) {
            const QString id = idArgument(arguments);
            if (id.isEmpty())
                return badArguments();
            hub.removeFromGroup(caller.connectionId, group(id));
            return QString();
        });
    };

    join(QStringLiteral("JoinServer"), [](Service &s, const QString &id, const QString &user) {
        return openServer(s, id, user).has_value();
    }, serverGroup);
    join(QStringLiteral("JoinChannel"), [](Service &s, const QString &id, const QString &user) {
        return openChannel(s, id, user).has_value();
    }, channelGroup);
    // Passed as a plain function because it already matches the (service, id, user) call shape
    // that canJoin is given.
    join(QStringLiteral("JoinConversation"), isConversationMember, conversationGroup);
    leave(QStringLiteral("LeaveServer"), serverGroup);
    leave(QStringLiteral("LeaveChannel"), channelGroup);
    leave(QStringLiteral("LeaveConversation"), conversationGroup);

    // Typing needs the SendMessages permission in the channel, not just access to it. The entry
    // goes to everyone in the channel group except the calling connection, so the same user's
    // other connections still receive it.
    hub.addMethod(QStringLiteral("StartTyping"), [&service, &hub](const HubCaller &caller, const QJsonArray &arguments) {
        const QString id = idArgument(arguments);
        if (id.isEmpty())
            return badArguments();
        const auto channel = openChannel(service, id, caller.userId);
        if (!channel || !channel->can("SendMessages"))
            return kNotFound;
        QJsonObject entry = typingEntry(service, caller.userId);
        entry.insert("channelId", id);
        hub.toGroupExcept(channelGroup(id), caller.connectionId, QStringLiteral("TypingStarted"), entry);
        return QString();
    });
    hub.addMethod(QStringLiteral("StartConversationTyping"), [&service, &hub](const HubCaller &caller, const QJsonArray &arguments) {
        const QString id = idArgument(arguments);
        if (id.isEmpty())
            return badArguments();
        if (!isConversationMember(service, id, caller.userId))
            return kNotFound;
        QJsonObject entry = typingEntry(service, caller.userId);
        entry.insert("conversationId", id);
        hub.toGroupExcept(conversationGroup(id), caller.connectionId, QStringLiteral("ConversationTypingStarted"), entry);
        return QString();
    });
    // Accepts any arguments and always succeeds.
    hub.addMethod(QStringLiteral("Ping"), [](const HubCaller &, const QJsonArray &) { return QString(); });

    // The service is the context object, so the link ends when the service is destroyed.
    QObject::connect(&hub, &Hub::userConnectionChanged, &service, [&service](const QString &userId, bool connected) {
        if (!connected)
            leaveVoice(service, userId); // nobody stays in a room without a connection
        broadcastPresence(service, userId);
    });
}

} // namespace mirvane::devservice
