/*
 * Stores per-user notifications in the "notifications" table and serves them through four routes.
 * notify writes a row of fixed shape, then pushes NotificationCreated and fresh counts to the
 * recipient. Counts are never cached: each request or push recomputes them from all of the user's
 * rows. markRead marks the matching unread rows and pushes counts only when at least one changed.
 */
#include "messages/notifications.h"

#include "core/body_reader.h"
#include "core/clock.h"
#include "core/events.h"
#include "core/service.h"
#include "users/user_records.h"

#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// These members are always present on a stored row, set to null when the caller's fields omit
// them.
const QStringList kNullableMembers{"friendshipId", "serverId", "serverName", "channelId", "channelName",
                                   "messageId", "conversationId", "conversationName", "conversationMessageId"};

// Only the two tag types count towards per-channel tag counts.
bool isTag(const QJsonObject &notification)
{
    const QString type = notification.value("type").toString();
    return type == QLatin1String("user_tagged") || type == QLatin1String("role_tagged");
}

QList<QJsonObject> notificationsOf(Service &service, const QString &userId)
{
    return service.state().table("notifications").where([&](const QJsonObject &row) {
        return row.value("userId").toString() == userId;
    });
}

// The owner's userId is stripped before a row goes to a client.
QJsonObject record(const QJsonObject &row)
{
    QJsonObject out = row;
    out.remove("userId");
    return out;
}

// Example: three unread rows, two of them user_tagged in channel c1 and one role_tagged with a
// null channelId, give unreadCount 3 and channelTagCounts [{channelId c1, count 2}]. Read rows
// count for nothing. The list follows QHash order, which is unspecified.
QJsonObject counts(Service &service, const QString &userId)
{
    int unread = 0;
    QHash<QString, int> tags;
    for (const QJsonObject &row : notificationsOf(service, userId)) {
        if (row.value("isRead").toBool())
            continue;
        ++unread;
        if (isTag(row) && row.value("channelId").isString())
            ++tags[row.value("channelId").toString()];
    }
    QJsonArray tagList;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        tagList.append(QJsonObject{{"channelId", it.key()}, {"count", it.value()}});
    return QJsonObject{{"unreadCount", unread}, {"channelTagCounts", tagList}};
}

Reply markRead(Service &service, RequestContext &context)
{
    BodyReader body(context.body);
    const QStringList ids = body.textList("notificationIds");
    const auto channelId = body.optionalText("channelId");
    const auto conversationId = body.optionalText("conversationId");
    const bool all = body.boolean("markAll");
    if (body.failed())
        return body.error();
    // The request must pick exactly one selector, so sending both channelId and markAll, or none
    // of them, is rejected.
    const int given = int(body.present("notificationIds")) + int(channelId.has_value())
                      + int(conversationId.has_value()) + int(all);
    if (given != 1)
        return errors::badRequest(QStringLiteral("request.invalid"),
                                  QStringLiteral("Send exactly one of notificationIds, channelId, conversationId, markAll."));
    const QString now = nowIso();
    int changed = 0;
    // Each row is a copy; the changed copy is written back with put.
    for (QJsonObject row : notificationsOf(service, context.userId)) {
        if (row.value("isRead").toBool())
            continue;
        // Rows that are already read are skipped, so readAt keeps its first value and "updated"
        // counts only newly read rows.
        const bool match = all || ids.contains(row.value("id").toString())
                           || (channelId && row.value("channelId").toString() == *channelId)
                           || (conversationId && row.value("conversationId").toString() == *conversationId);
        if (!match)
            continue;
        row.insert("isRead", true);
        row.insert("readAt", now);
        service.state().table("notifications").put(row);
        ++changed;
    }
    // When nothing matched, state is not marked changed and no counts are pushed, but the reply
    // still reports updated 0.
    if (changed > 0) {
        service.state().changed();
        pushNotificationCounts(service, context.userId);
    }
    return Reply::json(QJsonObject{{"updated", changed}});
}

} // namespace

void notify(Service &service, const QString &recipientId, const QString &type, const QString &actorId,
            QJsonObject fields)
{
    // No notification is made for an empty recipient or for actions on oneself.
    if (recipientId.isEmpty() || recipientId == actorId)
        return;
    const QJsonObject actor = findUser(service, actorId);
    QJsonObject row{{"id", newId()}, {"userId", recipientId}, {"type", type}, {"isRead", false},
                    {"createdAt", nowIso()}, {"readAt", QJsonValue()}};
    for (const QString &key : kNullableMembers)
        row.insert(key, fields.value(key).isUndefined() ? QJsonValue() : fields.value(key));
    // When findUser returns an empty object for the actor, the row's actor is null rather than a
    // partial object.
    row.insert("actor", actor.isEmpty() ? QJsonValue() : QJsonValue(QJsonObject{
        {"userId", actorId}, {"displayName", actor.value("displayName")}, {"avatarUrl", actor.value("avatarUrl")}}));
    row.insert("title", fields.value("title").toString());
    row.insert("body", fields.value("body").toString());
    service.state().table("notifications").put(row);
    service.state().changed();
    service.events().toUsers({recipientId}, QStringLiteral("NotificationCreated"), record(row));
    pushNotificationCounts(service, recipientId);
}

void pushNotificationCounts(Service &service, const QString &userId)
{
    service.events().toUsers({userId}, QStringLiteral("NotificationCountsUpdated"), counts(service, userId));
}

void registerNotificationRoutes(Service &service)
{
    service.api("GET", "/notifications", [&service](RequestContext &context) {
        QList<QJsonObject> rows = notificationsOf(service, context.userId);
        std::reverse(rows.begin(), rows.end()); // newest first
        QJsonArray out;
        for (const QJsonObject &row : rows)
            out.append(record(row));
        return Reply::json(out);
    });
    service.api("GET", "/notifications/unread-count", [&service](RequestContext &context) {
        // Counts are computed in full and only unreadCount is returned.
        return Reply::json(QJsonObject{{"unreadCount", counts(service, context.userId).value("unreadCount")}});
    });
    service.api("GET", "/notifications/channel-tag-counts", [&service](RequestContext &context) {
        return Reply::json(counts(service, context.userId).value("channelTagCounts"));
    });
    service.api("POST", "/notifications/read", [&service](RequestContext &context) {
        return markRead(service, context);
    });
}

} // namespace mirvane::devservice
