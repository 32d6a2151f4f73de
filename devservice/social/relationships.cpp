/*
 * Answers pairwise questions about two users from the "blocks", "friendships" and "conversations"
 * tables. Blocks are found directly by the key "blocker:blocked", the form the block route writes.
 * The other lookups scan all rows and take the first match with the two ids in either order.
 */
#include "social/relationships.h"

#include "core/service.h"

#include <QJsonArray>

namespace mirvane::devservice {

bool hasBlocked(Service &service, const QString &blockerId, const QString &blockedId)
{
    return service.state().table("blocks").contains(blockerId + u':' + blockedId);
}

bool isBlockedEitherWay(Service &service, const QString &a, const QString &b)
{
    return hasBlocked(service, a, b) || hasBlocked(service, b, a);
}

QJsonObject friendshipBetween(Service &service, const QString &a, const QString &b)
{
    // Either direction matches, so callers need not know who sent the request. If several rows
    // match, the first one returned wins.
    const auto found = service.state().table("friendships").where([&](const QJsonObject &row) {
        const QString requester = row.value("requesterId").toString();
        const QString addressee = row.value("addresseeId").toString();
        return (requester == a && addressee == b) || (requester == b && addressee == a);
    });
    return found.isEmpty() ? QJsonObject() : found.first();
}

bool areFriends(Service &service, const QString &a, const QString &b)
{
    return friendshipBetween(service, a, b).value("status").toString() == QLatin1String("accepted");
}

QJsonObject directConversation(Service &service, const QString &a, const QString &b)
{
    const auto found = service.state().table("conversations").where([&](const QJsonObject &row) {
        const QJsonArray members = row.value("memberIds").toArray();
        // Only direct rows with exactly two member ids count, so a group containing both users is
        // never returned.
        return row.value("type").toString() == QLatin1String("direct") && members.size() == 2
               && members.contains(a) && members.contains(b);
    });
    return found.isEmpty() ? QJsonObject() : found.first();
}

} // namespace mirvane::devservice
