/*
 * Writes demo rows straight into the service's state tables, one row put at a time. The
 * constructor captures the service, its state store and one start time. Helpers take usernames and
 * turn them into ids through m_users, which only addUser fills, so a user must be added before any
 * post, reaction, role grant or member update names them. An unknown name resolves to an empty id
 * without any error. Every message change reads the row by id, changes fields and puts the whole
 * row back. storeFile saves bytes plus an uploads row, and attachment and addEmoji build on it.
 */
#include "seed/demo_builder.h"

#include "core/clock.h"
#include "core/service.h"
#include "servers/server_access.h"
#include "storage/file_storage.h"

namespace mirvane::devservice {

// m_start is read once here, and every createdAt for users, uploads and emojis, and every
// pinnedAt, uses it. Only post and edit take their own times.
DemoBuilder::DemoBuilder(Service &service)
    : m_service(service), m_state(service.state()), m_start(QDateTime::currentDateTimeUtc())
{
}

QString DemoBuilder::addUser(const QString &username, const QString &displayName, const QString &status,
                             const QString &passwordHash, bool bot, bool fixedPresence)
{
    const QString userId = newId();
    QJsonObject user{
        {"id", userId}, {"username", username}, {"displayName", displayName},
        {"email", username + "@demo.mirvane.test"}, {"avatarUrl", QJsonValue()},
        {"status", status}, {"isPlatformAdmin", false}, {"allowDirectMessagesFromNonFriends", true},
        {"isBot", bot}, {"passwordHash", passwordHash}, {"createdAt", isoTime(m_start)}};
    // The fixedPresence key is written only when true, so a user without it has no such field at
    // all, not false.
    if (fixedPresence)
        user.insert("fixedPresence", true);
    // Adding the same username twice leaves both user rows in the table, but m_users then maps the
    // name to the newer id only.
    m_state.table("users").put(user);
    m_users.insert(username, userId);
    return userId;
}

QString DemoBuilder::post(const QString &key, const QString &containerId, const QString &author, const QString &content,
                          const QDateTime &at, const QString &replyTo, const QJsonArray &attachments)
{
    // key names the container field (demo_lounge passes "channelId"), so the same helper writes
    // messages for any container kind. An empty replyTo is stored as JSON null, not an empty
    // string.
    const QString messageId = newId();
    m_state.table("messages").put(QJsonObject{
        {"id", messageId}, {key, containerId}, {"authorId", id(author)}, {"content", content},
        {"createdAt", isoTime(at)}, {"editedAt", QJsonValue()}, {"pinnedAt", QJsonValue()}, {"isDeleted", false},
        {"replyToId", replyTo.isEmpty() ? QJsonValue() : QJsonValue(replyTo)}, {"linkPreview", QJsonValue()},
        {"attachments", attachments}, {"reactions", QJsonArray()}});
    return messageId;
}

void DemoBuilder::edit(const QString &messageId, const QString &content, const QDateTime &at)
{
    QJsonObject row = m_state.table("messages").get(messageId);
    row.insert("content", content);
    row.insert("editedAt", isoTime(at));
    m_state.table("messages").put(row);
}

// Soft deletion: the row stays with isDeleted set, and its content, attachments and reactions are
// emptied.
void DemoBuilder::remove(const QString &messageId)
{
    QJsonObject row = m_state.table("messages").get(messageId);
    row.insert("isDeleted", true);
    row.insert("content", QString());
    row.insert("attachments", QJsonArray());
    row.insert("reactions", QJsonArray());
    m_state.table("messages").put(row);
}

void DemoBuilder::pin(const QString &messageId)
{
    QJsonObject row = m_state.table("messages").get(messageId);
    // The pin time is the builder's start time, not the message's creation time.
    row.insert("pinnedAt", isoTime(m_start));
    m_state.table("messages").put(row);
}

void DemoBuilder::setPreview(const QString &messageId, const QJsonValue &preview)
{
    QJsonObject row = m_state.table("messages").get(messageId);
    row.insert("linkPreview", preview);
    m_state.table("messages").put(row);
}

void DemoBuilder::react(const QString &messageId, const QString &emoji, const QStringList &users)
{
    addReaction(messageId, QJsonObject{{"key", emoji}, {"kind", "unicode"}, {"unicodeEmoji", emoji},
                                       {"customEmojiId", QJsonValue()}}, users);
}

void DemoBuilder::reactCustom(const QString &messageId, const QString &emojiId, const QStringList &users)
{
    addReaction(messageId, QJsonObject{{"key", emojiId}, {"kind", "custom"}, {"unicodeEmoji", QJsonValue()},
                                       {"customEmojiId", emojiId}}, users);
}

// Each call appends a new reaction entry and never merges with an existing one, so two calls with
// the same emoji give two entries for one key. Usernames become ids here.
void DemoBuilder::addReaction(const QString &messageId, QJsonObject reaction, const QStringList &users)
{
    QJsonObject row = m_state.table("messages").get(messageId);
    QJsonArray reactions = row.value("reactions").toArray();
    QJsonArray ids;
    for (const QString &user : users)
        ids.append(id(user));
    reaction.insert("userIds", ids);
    reactions.append(reaction);
    row.insert("reactions", reactions);
    m_state.table("messages").put(row);
}

QString DemoBuilder::addRole(const QString &serverId, const QString &name, const QString &colour, int position,
                             const QStringList &permissions, bool hoisted)
{
    const QString roleId = newId();
    // Every role made here is mentionable and not a system default; hoisted is stored as
    // displaySeparately.
    m_state.table("roles").put(QJsonObject{
        {"id", roleId}, {"serverId", serverId}, {"name", name}, {"colorHex", colour}, {"position", position},
        {"permissions", QJsonArray::fromStringList(permissions)}, {"displaySeparately", hoisted},
        {"mentionable", true}, {"isSystemDefault", false}});
    return roleId;
}

// This replaces the member's whole roleIds list rather than adding to it.
void DemoBuilder::giveRoles(const QString &serverId, const QString &user, const QStringList &roleIds)
{
    updateMember(serverId, user, QJsonObject{{"roleIds", QJsonArray::fromStringList(roleIds)}});
}

void DemoBuilder::updateMember(const QString &serverId, const QString &user, const QJsonObject &fields)
{
    // The member row is found by memberKey of the server and user id, as written by an earlier
    // addMember (demo_crowd calls addMember before this). The fields are merged shallowly: each
    // given key overwrites, and other keys are kept.
    QJsonObject member = m_state.table("members").get(memberKey(serverId, id(user)));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        member.insert(it.key(), it.value());
    m_state.table("members").put(member);
}

// Linear scan over the server's channels; the first exact name match wins. With no match the
// result is an empty object, so value("id") on it gives an empty string.
QJsonObject DemoBuilder::channelNamed(const QString &serverId, const QString &name)
{
    for (const QJsonObject &channel : rowsOfServer(m_service, "channels", serverId))
        if (channel.value("name").toString() == name)
            return channel;
    return {};
}

QString DemoBuilder::addChannel(const QString &serverId, const QString &name, const QString &type,
                                const QJsonValue &categoryId, int position, const QString &topic)
{
    const QString channelId = newId();
    // An empty topic is stored as null.
    m_state.table("channels").put(QJsonObject{
        {"id", channelId}, {"serverId", serverId}, {"name", name}, {"type", type},
        {"topic", topic.isEmpty() ? QJsonValue() : QJsonValue(topic)}, {"categoryId", categoryId},
        {"position", position}});
    return channelId;
}

QString DemoBuilder::addCategory(const QString &serverId, const QString &name, int position)
{
    const QString categoryId = newId();
    m_state.table("categories").put(QJsonObject{
        {"id", categoryId}, {"serverId", serverId}, {"name", name}, {"position", position}});
    return categoryId;
}

void DemoBuilder::addRule(const QString &serverId, const QString &scopeType, const QString &scopeId,
                          const QString &targetType, const QString &targetId, const QStringList &allow,
                          const QStringList &deny)
{
    // targetType is compared exactly with "Role" and "Member"; any other value leaves both target
    // id fields null.
    const bool role = targetType == QLatin1String("Role");
    const bool member = targetType == QLatin1String("Member");
    m_state.table("overwrites").put(QJsonObject{
        {"id", newId()}, {"serverId", serverId}, {"scopeType", scopeType}, {"scopeId", scopeId},
        {"targetType", targetType}, {"targetRoleId", role ? QJsonValue(targetId) : QJsonValue()},
        {"targetUserId", member ? QJsonValue(targetId) : QJsonValue()},
        {"allowPermissions", QJsonArray::fromStringList(allow)},
        {"denyPermissions", QJsonArray::fromStringList(deny)}});
}

QString DemoBuilder::storeFile(const QString &purpose, const QString &scopeId, const QString &owner, const DemoFile &file)
{
    // Object key layout is purpose/newId/fileName, for example "emojis/<new id>/smile.png". The
    // fresh id keeps two files with the same name apart. The upload row uses this key as its own
    // id.
    const QString objectKey = purpose + "/" + newId() + "/" + file.fileName;
    m_service.files().put(objectKey, file.data);
    // The size is stored as a double because JSON numbers are doubles. declaredSize and sizeBytes
    // get the same value, and the row is marked as already uploaded.
    const double size = double(file.data.size());
    m_state.table("uploads").put(QJsonObject{
        {"id", objectKey}, {"ownerId", id(owner)}, {"purpose", purpose}, {"scopeId", scopeId},
        {"fileName", file.fileName}, {"contentType", file.contentType}, {"declaredSize", size},
        {"uploaded", true}, {"sizeBytes", size}, {"createdAt", isoTime(m_start)}});
    return objectKey;
}

QJsonObject DemoBuilder::attachment(const QString &channelId, const QString &owner, const DemoFile &file)
{
    // The channel becomes the upload's scope. The attachment entry gets its own new id, separate
    // from the object key.
    const QString objectKey = storeFile("attachments", channelId, owner, file);
    return QJsonObject{{"id", newId()}, {"objectKey", objectKey}, {"fileName", file.fileName},
                       {"contentType", file.contentType}, {"sizeBytes", double(file.data.size())}};
}

QString DemoBuilder::addEmoji(const QString &serverId, const QString &owner, const QString &name, const DemoFile &file,
                              bool animated)
{
    // The public URL is computed once, at seed time, and stored in the row.
    const QString objectKey = storeFile("emojis", serverId, owner, file);
    const QString emojiId = newId();
    m_state.table("emojis").put(QJsonObject{
        {"id", emojiId}, {"serverId", serverId}, {"name", name}, {"objectKey", objectKey},
        {"imageUrl", publicUrl(m_service, objectKey)}, {"isAnimated", animated}, {"createdAt", isoTime(m_start)}});
    return emojiId;
}

} // namespace mirvane::devservice
