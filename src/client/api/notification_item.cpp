/*
 * Converts service notification records into the flat items the notification centre keeps, mapping
 * each raw service type to a display category. notificationItemsFromReply finds the list, and
 * notificationItemFromRecord builds a new object for each record from its ids, actor fields and
 * body.
 */
#include "client/api/notification_item.h"

#include "client/api/json_read.h"

namespace mirvane {

QString notificationCategory(const QString &serviceType)
{
    struct Mapping {
        QStringView type;
        QStringView category;
    };
    static constexpr Mapping mappings[] = {
        {u"user_tagged", u"channelTag"},
        {u"role_tagged", u"channelTag"},
        {u"reply_received", u"reply"},
        {u"message_reacted", u"reaction"},
        {u"conversation_message_reacted", u"reaction"},
        {u"friend_request_received", u"friendRequest"},
        {u"friend_request_accepted", u"friendAccepted"},
        {u"conversation_message_received", u"conversation"},
        {u"conversation_member_added", u"conversation"},
        {u"conversation_voice_ping", u"conversationVoicePing"},
    };
    // Matching is exact and case-sensitive; the first hit in table order wins, and an unknown or
    // empty type falls to "system".
    for (const Mapping &m : mappings) {
        if (m.type == serviceType)
            return m.category.toString();
    }
    return QStringLiteral("system");
}

QJsonObject notificationItemFromRecord(const QJsonObject &n)
{
    static const QStringView nullableTexts[] = {
        u"id", u"friendshipId", u"serverId", u"serverName", u"channelId", u"channelName",
        u"messageId", u"conversationId", u"conversationName", u"conversationMessageId",
        u"createdAt", u"readAt",
    };
    QJsonObject item;
    // Every key is inserted even when the record lacks it, so readers of an item always find the
    // key, possibly holding null.
    for (QStringView key : nullableTexts)
        item.insert(key, json::textOrNull(n, key));

    const QJsonObject actor = json::object(n, u"actor");
    item.insert(u"actorId", json::textOrNull(actor, u"userId"));
    item.insert(u"actorDisplayName", json::textOrNull(actor, u"displayName"));
    item.insert(u"actorAvatarUrl", json::textOrNull(actor, u"avatarUrl"));

    const QString body = json::text(n, u"body");
    item.insert(u"title", json::text(n, u"title"));
    item.insert(u"body", body);
    item.insert(u"preview", body);
    item.insert(u"isRead", json::boolean(n, u"isRead"));

    const QJsonValue rawType = json::textOrNull(n, u"type");
    item.insert(u"rawType", rawType);
    // A missing or non-text type is null in rawType; its toString is empty, so type becomes
    // "system".
    item.insert(u"type", notificationCategory(rawType.toString()));
    return item;
}

QList<QJsonObject> notificationItemsFromReply(const QJsonValue &body)
{
    // An object contributes only its notifications member; any other value is handed to
    // json::objects as the list itself.
    const QJsonValue list = body.isObject() ? body.toObject().value(u"notifications") : body;
    QList<QJsonObject> items;
    for (const QJsonObject &record : json::objects(list))
        items.append(notificationItemFromRecord(record));
    return items;
}

} // namespace mirvane
