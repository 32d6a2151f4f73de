/*
 * Decides for each message row whether it starts a header group and whether it carries the
 * recent-unread mark, using the message JSON, the previous row and the unread context.
 */
#include "client/chat/message_rows.h"

#include "client/api/json_read.h"

namespace mirvane::rows {

bool showsHeader(const QJsonObject *previous, const QJsonObject &message)
{
    if (!previous)
        return true;
    if (json::text(*previous, u"authorId") != json::text(message, u"authorId"))
        return true;
    const QDateTime before = json::time(*previous, u"createdAt");
    const QDateTime at = json::time(message, u"createdAt");
    if (!before.isValid() || !at.isValid())
        return true;
    // The gap is compared in milliseconds: exactly 300000 ms still groups, 300001 ms starts a
    // header.
    return before.msecsTo(at) > groupingGapSeconds * 1000;
}

bool isUnreadRecent(const QJsonObject &message, const UnreadMarkContext &context)
{
    // An empty current user id turns off the own-message check.
    if (!context.currentUserId.isEmpty() && json::text(message, u"authorId") == context.currentUserId)
        return false;
    const QDateTime createdAt = json::time(message, u"createdAt");
    if (!createdAt.isValid())
        return false;
    if (context.joinedAt.isValid() && createdAt <= context.joinedAt)
        return false;
    const QString id = json::text(message, u"id");
    if (!context.firstUnreadMessageId.isEmpty() && id == context.firstUnreadMessageId)
        return true;
    // Apart from the first unread id, only messages strictly later than firstUnreadAt are marked;
    // an invalid firstUnreadAt marks none.
    return context.firstUnreadAt.isValid() && createdAt > context.firstUnreadAt;
}

} // namespace mirvane::rows
