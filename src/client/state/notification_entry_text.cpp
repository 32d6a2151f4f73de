/*
 * Builds the texts a notification centre entry shows from a notification's JSON fields. Each
 * function tries the item's own fields in a fixed order and falls back to a translated default, so
 * an entry always has some text. Only contextLine reads other records, looking up server and
 * channel names by id in lists the caller passes in.
 */
#include "client/state/notification_entry_text.h"

#include "client/api/json_read.h"
#include "client/i18n/translate.h"

namespace mirvane::notificationEntry {

namespace {

// A field's text with surrounding whitespace removed, so a blank-only value counts as empty.
QString trimmed(const QJsonObject &item, QStringView key)
{
    return json::text(item, key).trimmed();
}

QString type(const QJsonObject &item)
{
    return json::text(item, u"type");
}

// A linear scan for the first record whose id matches; an empty id matches nothing, so records
// without an id are never picked.
QString nameOf(const QList<QJsonObject> &records, const QString &id)
{
    for (const QJsonObject &record : records) {
        if (!id.isEmpty() && json::text(record, u"id") == id)
            return json::text(record, u"name");
    }
    return QString();
}

} // namespace

// Both friend types share one label; a missing or unknown type gets the default key.
QString kindLabelKey(const QJsonObject &item)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("channelTag"), QStringLiteral("notifications.kind.tag")},
        {QStringLiteral("reply"), QStringLiteral("notifications.kind.reply")},
        {QStringLiteral("reaction"), QStringLiteral("notifications.kind.reaction")},
        {QStringLiteral("friendRequest"), QStringLiteral("notifications.kind.friend")},
        {QStringLiteral("friendAccepted"), QStringLiteral("notifications.kind.friend")},
        {QStringLiteral("conversation"), QStringLiteral("notifications.kind.conversation")},
        {QStringLiteral("conversationVoicePing"), QStringLiteral("notifications.kind.call")},
    };
    return keys.value(type(item), QStringLiteral("notifications.kind.default"));
}

// The order is: the item's own non-blank title, then a translated sentence naming the actor for
// the five actor types, then the conversation name or its default for the two conversation types,
// then the bare actor name, then the general default.
QString headline(const QJsonObject &item)
{
    const QString title = trimmed(item, u"title");
    if (!title.isEmpty())
        return title;
    static const QHash<QString, QString> actorKeys{
        {QStringLiteral("channelTag"), QStringLiteral("notifications.headline.tag")},
        {QStringLiteral("reply"), QStringLiteral("notifications.headline.reply")},
        {QStringLiteral("reaction"), QStringLiteral("notifications.headline.reaction")},
        {QStringLiteral("friendRequest"), QStringLiteral("notifications.headline.friendRequest")},
        {QStringLiteral("friendAccepted"), QStringLiteral("notifications.headline.friendAccepted")},
    };
    const QString category = type(item);
    const auto actorDisplayName = json::nonBlankText(item, u"actorDisplayName");
    if (actorKeys.contains(category)) {
        // An actor type without a non-blank actor name still gets its sentence, with the
        // translated "someone" in the actor slot.
        const QString actor = actorDisplayName.value_or(i18n::translate(QStringLiteral("notifications.actor.someone")));
        return i18n::translate(actorKeys.value(category), {{QStringLiteral("actor"), actor}});
    }
    if (category == u"conversation" || category == u"conversationVoicePing") {
        const QString conversationName = json::text(item, u"conversationName");
        if (!conversationName.isEmpty())
            return conversationName;
        return i18n::translate(category == u"conversation" ? QStringLiteral("notifications.headline.conversationDefault")
                                                           : QStringLiteral("notifications.headline.callDefault"));
    }
    // Types outside both tables show only the actor's name when one is given.
    if (actorDisplayName)
        return *actorDisplayName;
    return i18n::translate(QStringLiteral("notifications.headline.default"));
}

// The preview field wins over the body; both are trimmed, so blank text falls through to the
// translated default, which differs for channel tags.
QString preview(const QJsonObject &item)
{
    for (const auto key : {u"preview", u"body"}) {
        const QString text = trimmed(item, key);
        if (!text.isEmpty())
            return text;
    }
    return i18n::translate(type(item) == u"channelTag" ? QStringLiteral("notifications.preview.tag")
                                                       : QStringLiteral("notifications.preview.default"));
}

// Takes the first non-blank of the actor, server and channel names; for example "ali" gives "A".
// With none of them the fixed letter is used.
QString avatarLetter(const QJsonObject &item)
{
    for (const auto key : {u"actorDisplayName", u"serverName", u"channelName"}) {
        const QString text = trimmed(item, key);
        if (!text.isEmpty()) {
            // One character, keeping a surrogate pair whole.
            const int length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
            return text.left(length).toUpper();
        }
    }
    return QStringLiteral("M");
}

// The server part prefers the conversation name, then the item's server name, then the name found
// in servers by id, then a fixed fallback text; the channel part prefers the item's channel name
// and looks it up only when both ids are present.
QString contextLine(const QJsonObject &item, const QList<QJsonObject> &servers,
                    const QHash<QString, QList<QJsonObject>> &channels)
{
    const QString serverId = json::text(item, u"serverId");
    const QString channelId = json::text(item, u"channelId");
    QString server = json::text(item, u"conversationName");
    if (server.isEmpty())
        server = json::text(item, u"serverName");
    if (server.isEmpty())
        server = nameOf(servers, serverId);
    if (server.isEmpty())
        server = QStringLiteral("Bilinmeyen sunucu");
    QString channel = json::text(item, u"channelName");
    if (channel.isEmpty() && !serverId.isEmpty() && !channelId.isEmpty())
        channel = nameOf(channels.value(serverId), channelId);
    // For example server "Home" and channel "general" give "Home • #general"; with no channel name
    // only the server part is returned.
    return channel.isEmpty() ? server : server + QStringLiteral(" • #") + channel;
}

QString badgeText(int unreadCount)
{
    // For example 99 gives "99" and 100 gives "99+"; zero and negative counts are printed as they
    // are.
    return unreadCount > 99 ? QStringLiteral("99+") : QString::number(unreadCount);
}

} // namespace mirvane::notificationEntry
