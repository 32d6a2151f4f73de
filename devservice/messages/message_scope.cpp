/*
 * Builds a MessageScope for a text channel or a conversation, recording the viewer's rights there,
 * and gives routes helpers to list, fetch and announce messages within that scope. A channel scope
 * takes its rights from the permission checks of the opened channel and the viewer's server
 * membership. A conversation scope grants reading, sending and reacting to any listed member.
 * messagesOf and messageIn filter the shared "messages" table by the scope's containerKey, so they
 * never return a message from another container.
 */
#include "messages/message_scope.h"

#include "core/events.h"
#include "core/service.h"
#include "servers/server_access.h"
#include "social/relationships.h"

#include <QDateTime>
#include <QJsonArray>

namespace mirvane::devservice {

std::optional<MessageScope> openChannelMessages(Service &service, const QString &channelId, const QString &userId)
{
    const auto channel = openChannel(service, channelId, userId);
    // An unopenable channel and any channel whose type is not "text" both yield nullopt.
    if (!channel || channel->channel.value("type").toString() != QLatin1String("text"))
        return std::nullopt;
    MessageScope scope;
    scope.kind = MessageScope::Channel;
    scope.id = channelId;
    scope.viewerId = userId;
    scope.container = channel->channel;
    scope.serverId = channel->server.id();
    scope.serverName = channel->server.server.value("name").toString();
    scope.canRead = channel->can("ReadMessageHistory");
    scope.canSend = channel->can("SendMessages");
    scope.canManageMessages = channel->can("ManageMessages");
    scope.canReact = channel->can("AddReactions");
    scope.canManageReactions = channel->can("ManageReactions");
    scope.canUseExternalEmoji = channel->can("UseExternalEmoji");
    const QJsonObject member = channel->server.member;
    // A missing or unparsable timedOutUntil gives an invalid QDateTime, which is treated as no
    // timeout.
    const QDateTime timedOutUntil = QDateTime::fromString(member.value("timedOutUntil").toString(), Qt::ISODateWithMs);
    // The server owner is exempt. A text mute, or a timeout ending later than now, sets only
    // sendBlockedCode; canSend keeps whatever the permission gave.
    if (!channel->server.isOwner()
        && (member.value("isTextMuted").toBool()
            || (timedOutUntil.isValid() && timedOutUntil > QDateTime::currentDateTimeUtc())))
        scope.sendBlockedCode = QStringLiteral("messages.send_blocked");
    return scope;
}

std::optional<MessageScope> openConversationMessages(Service &service, const QString &conversationId, const QString &userId)
{
    const QJsonObject conversation = service.state().table("conversations").get(conversationId);
    const QJsonArray members = conversation.value("memberIds").toArray();
    // A conversation whose memberIds does not list the user yields nullopt.
    if (!members.contains(userId))
        return std::nullopt;
    MessageScope scope;
    scope.kind = MessageScope::Conversation;
    scope.id = conversationId;
    scope.viewerId = userId;
    scope.container = conversation;
    // canManageMessages and canManageReactions stay false, so no conversation member can manage
    // others' messages or reactions.
    scope.canRead = scope.canSend = scope.canReact = scope.canUseExternalEmoji = true;
    // Only direct conversations check blocks: if the viewer and any other member are blocked
    // either way, sending is refused. Group conversations skip this check.
    if (conversation.value("type").toString() == QLatin1String("direct"))
        for (const QJsonValue &other : members)
            if (other.toString() != userId && isBlockedEitherWay(service, userId, other.toString()))
                scope.sendBlockedCode = QStringLiteral("messages.direct_message_blocked");
    return scope;
}

QList<QJsonObject> messagesOf(Service &service, const MessageScope &scope, bool withDeleted)
{
    const QString key = scope.containerKey();
    return service.state().table("messages").where([&](const QJsonObject &row) {
        // The row's channelId or conversationId must equal the scope id, so a channel and a
        // conversation sharing an id would not mix.
        return row.value(key).toString() == scope.id && (withDeleted || !row.value("isDeleted").toBool());
    });
}

QJsonObject messageIn(Service &service, const MessageScope &scope, const QString &messageId)
{
    const QJsonObject row = service.state().table("messages").get(messageId);
    // A message from another container and a deleted one both give an empty object, so callers
    // cannot tell them apart.
    if (row.value(scope.containerKey()).toString() != scope.id || row.value("isDeleted").toBool())
        return {};
    return row;
}

void publishMessageEvent(Service &service, const MessageScope &scope, const QString &channelEvent,
                         const QString &conversationEvent, const std::function<QJsonValue(const QString &)> &payloadFor)
{
    if (scope.kind == MessageScope::Channel) {
        const QString channelId = scope.id;
        // Each user in the server group is checked again with openChannel. Users who cannot open
        // this channel get an Undefined payload instead of payloadFor's view.
        service.events().toGroupEach(serverGroup(scope.serverId), channelEvent, [&](const QString &userId) {
            return openChannel(service, channelId, userId) ? payloadFor(userId) : QJsonValue(QJsonValue::Undefined);
        });
        return;
    }
    // Every listed member is sent the event, the viewer included.
    QStringList members;
    for (const QJsonValue &id : scope.container.value("memberIds").toArray())
        members << id.toString();
    service.events().toUsersEach(members, conversationEvent, payloadFor);
}

} // namespace mirvane::devservice
