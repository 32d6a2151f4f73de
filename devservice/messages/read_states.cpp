/*
 * Keeps one read mark per user and channel in "readStates" and derives unread figures by scanning
 * every message. markChannelRead writes the mark, then returns the state that readStateFor
 * recomputes from it.
 */
#include "messages/read_states.h"

#include "core/clock.h"
#include "core/service.h"
#include "servers/server_access.h"

namespace mirvane::devservice {

namespace {

// Example: channel c1 and user u1 give the row id "c1:u1".
QString readKey(const QString &channelId, const QString &userId)
{
    return channelId + u':' + userId;
}

} // namespace

QJsonObject readStateFor(Service &service, const QJsonObject &channel, const QString &userId)
{
    const QString channelId = channel.value("id").toString();
    const QJsonObject mark = service.state().table("readStates").get(readKey(channelId, userId));
    QString after = mark.value("lastReadAt").toString();
    // With no read mark, the user's joinedAt on the channel's server is the baseline, so messages
    // from before joining are not unread. With neither value, after stays empty and every other
    // user's message counts.
    if (after.isEmpty())
        after = service.state().table("members")
                    .get(memberKey(channel.value("serverId").toString(), userId))
                    .value("joinedAt").toString();
    int unread = 0;
    QJsonValue firstAt;
    QJsonValue firstId;
    for (const QJsonObject &message : service.state().table("messages").all()) {
        // Timestamps are compared as ISO strings. A message stamped exactly at the mark is read,
        // and the user's own messages are never unread.
        if (message.value("channelId").toString() != channelId || message.value("isDeleted").toBool()
            || message.value("authorId").toString() == userId || message.value("createdAt").toString() <= after)
            continue;
        // The first unread is the first match in table order.
        if (unread++ == 0) {
            firstAt = message.value("createdAt");
            firstId = message.value("id");
        }
    }
    return QJsonObject{
        {"channelId", channelId},
        {"unreadCount", unread},
        {"firstUnreadAt", firstAt.isUndefined() ? QJsonValue() : firstAt},
        {"firstUnreadMessageId", firstId.isUndefined() ? QJsonValue() : firstId},
        {"lastReadAt", mark.value("lastReadAt").isString() ? mark.value("lastReadAt") : QJsonValue()},
        {"lastReadMessageId", mark.value("lastReadMessageId").isString() ? mark.value("lastReadMessageId") : QJsonValue()},
    };
}

QJsonObject markChannelRead(Service &service, const QJsonObject &channel, const QString &userId,
                            const QJsonObject &message)
{
    const QString channelId = channel.value("id").toString();
    // The mark is replaced outright by the given message's id and createdAt.
    service.state().table("readStates").put(QJsonObject{
        {"id", readKey(channelId, userId)},
        {"channelId", channelId},
        {"userId", userId},
        {"lastReadMessageId", message.value("id")},
        {"lastReadAt", message.value("createdAt")},
    });
    service.state().changed();
    return readStateFor(service, channel, userId);
}

} // namespace mirvane::devservice
