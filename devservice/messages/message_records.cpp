/*
 * Turns stored message rows into the JSON records clients receive, resolving authors, reply
 * targets, attachments and reactions for one viewer. messageRecord assembles the full record and
 * calls reactionSummaries, and reactionDetails extends each summary with the users who reacted.
 * The same viewer id drives the per-viewer flags reactedByCurrentUser and isCurrentUser.
 * readReactionKey parses a reaction request into a ReactionKey. Its key is the unicode emoji text
 * or the custom emoji id, and stored reaction entries are matched by that key.
 */
#include "messages/message_records.h"

#include "core/service.h"
#include "storage/file_storage.h"
#include "users/user_records.h"

namespace mirvane::devservice {

namespace {

QJsonValue nullable(const QJsonValue &value)
{
    // A missing field reads as undefined; turning it into null keeps the key in the client record
    // as an explicit null.
    return value.isUndefined() ? QJsonValue() : value;
}

QJsonObject customEmojiOf(Service &service, const QString &id)
{
    const QJsonObject emoji = service.state().table("emojis").get(id);
    // An emoji no longer in the table still yields an entry, named "unknown" with a null image, so
    // existing reactions keep rendering.
    if (emoji.isEmpty())
        return QJsonObject{{"id", id}, {"name", "unknown"}, {"imageUrl", QJsonValue()}};
    return QJsonObject{{"id", id}, {"name", emoji.value("name")}, {"imageUrl", emoji.value("imageUrl")}};
}

QJsonObject summary(Service &service, const QJsonObject &reaction, const QString &viewerId)
{
    const QJsonArray users = reaction.value("userIds").toArray();
    const bool custom = reaction.value("kind").toString() == QLatin1String("custom");
    return QJsonObject{
        {"key", reaction.value("key")},
        {"kind", reaction.value("kind")},
        {"unicodeEmoji", custom ? QJsonValue() : reaction.value("unicodeEmoji")},
        {"customEmoji", custom ? QJsonValue(customEmojiOf(service, reaction.value("customEmojiId").toString())) : QJsonValue()},
        {"count", users.size()},
        {"reactedByCurrentUser", users.contains(viewerId)},
    };
}

} // namespace

QJsonArray reactionSummaries(Service &service, const QJsonObject &row, const QString &viewerId)
{
    QJsonArray out;
    for (const QJsonValue &reaction : row.value("reactions").toArray())
        if (!reaction.toObject().value("userIds").toArray().isEmpty())
            out.append(summary(service, reaction.toObject(), viewerId));
    return out;
}

QJsonArray reactionDetails(Service &service, const QJsonObject &row, const QString &viewerId)
{
    QJsonArray out;
    for (const QJsonValue &value : row.value("reactions").toArray()) {
        const QJsonObject reaction = value.toObject();
        if (reaction.value("userIds").toArray().isEmpty())
            continue;
        QJsonObject detail = summary(service, reaction, viewerId);
        QJsonArray users;
        for (const QJsonValue &id : reaction.value("userIds").toArray()) {
            const QJsonObject user = findUser(service, id.toString());
            users.append(QJsonObject{{"userId", id}, {"username", user.value("username")},
                                     {"displayName", user.value("displayName")}, {"avatarUrl", user.value("avatarUrl")},
                                     {"isCurrentUser", id.toString() == viewerId}});
        }
        detail.insert("users", users);
        out.append(detail);
    }
    return out;
}

QJsonObject messageRecord(Service &service, const QJsonObject &row, const QString &viewerId)
{
    const QJsonObject author = findUser(service, row.value("authorId").toString());
    QJsonValue replyTo;
    const QString replyToId = row.value("replyToId").toString();
    // A reply whose target is missing from the table still gets a replyTo object, with empty
    // content and isDeleted true, rather than null.
    if (!replyToId.isEmpty()) {
        const QJsonObject target = service.state().table("messages").get(replyToId);
        const QJsonObject targetAuthor = findUser(service, target.value("authorId").toString());
        replyTo = QJsonObject{
            {"authorId", target.value("authorId")},
            {"authorDisplayName", targetAuthor.value("displayName")},
            {"authorAvatarUrl", nullable(targetAuthor.value("avatarUrl"))},
            {"content", target.value("isDeleted").toBool() ? QString() : target.value("content").toString()},
            {"isDeleted", target.isEmpty() || target.value("isDeleted").toBool()},
        };
    }
    QJsonArray attachments;
    for (const QJsonValue &value : row.value("attachments").toArray()) {
        const QJsonObject attachment = value.toObject();
        attachments.append(QJsonObject{
            {"id", attachment.value("id")},
            {"fileName", attachment.value("fileName")},
            {"contentType", attachment.value("contentType")},
            {"sizeBytes", attachment.value("sizeBytes")},
            {"isImage", attachment.value("contentType").toString().startsWith(QLatin1String("image/"))},
            {"url", downloadUrl(service, attachment.value("objectKey").toString())},
        });
    }
    QJsonObject record{
        {"id", row.value("id")},
        {"authorId", row.value("authorId")},
        {"authorUsername", author.value("username")},
        {"authorDisplayName", author.value("displayName")},
        {"authorAvatarUrl", nullable(author.value("avatarUrl"))},
        {"content", row.value("isDeleted").toBool() ? QString() : row.value("content").toString()},
        {"createdAt", row.value("createdAt")},
        {"editedAt", nullable(row.value("editedAt"))},
        {"pinnedAt", nullable(row.value("pinnedAt"))},
        {"isDeleted", row.value("isDeleted").toBool()},
        {"replyTo", replyTo},
        {"linkPreview", nullable(row.value("linkPreview"))},
        {"attachments", attachments},
        {"reactions", reactionSummaries(service, row, viewerId)},
    };
    // A row carries either channelId or conversationId, and the record copies whichever one it has
    // under the same name.
    if (row.contains("channelId"))
        record.insert("channelId", row.value("channelId"));
    else
        record.insert("conversationId", row.value("conversationId"));
    return record;
}

ReactionKey readReactionKey(const QJsonObject &source)
{
    const QJsonValue unicode = source.value("unicodeEmoji");
    const QJsonValue custom = source.value("customEmojiId");
    const bool hasUnicode = unicode.isString() && !unicode.toString().trimmed().isEmpty();
    const bool hasCustom = custom.isString() && !custom.toString().trimmed().isEmpty();
    ReactionKey key;
    // Exactly one of the two must be a non-blank string; neither or both returns an invalid key
    // whose key is empty.
    if (hasUnicode == hasCustom)
        return key;
    if (hasUnicode) {
        key.unicodeEmoji = unicode.toString().trimmed();
        // Length is counted in UTF-16 units after trimming, so a two-unit emoji passes and text
        // over 32 units gives an invalid key.
        if (key.unicodeEmoji.size() > 32)
            return ReactionKey();
        key.key = key.unicodeEmoji;
    } else {
        key.customEmojiId = custom.toString().trimmed();
        key.key = key.customEmojiId; // a custom entry is keyed by the emoji id itself
    }
    return key;
}

} // namespace mirvane::devservice
