/*
 * Builds per-request access views of servers and channels, and turns stored rows into the JSON
 * records sent to clients. openServer reads the server row and the caller's member row, then
 * gathers the server's roles and works out the caller's server permissions once. openChannel adds
 * the channel's category and channel overwrites through channelPermissionsFor and rejects channels
 * the caller cannot view. The record builders copy chosen fields and add computed counts and the
 * caller's permissions. announceServerChange marks the shared state changed and then sends an
 * event to the server's group.
 */
#include "servers/server_access.h"

#include "core/events.h"
#include "core/service.h"
#include "users/user_records.h"

#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// A value that is not an array gives an empty list, and items that are not strings become empty
// strings, so a missing roleIds field means no roles.
QStringList textList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out << item.toString();
    return out;
}

// Both the scope type and the id must match, so a channel overwrite and a category overwrite with
// the same id stay in separate layers.
bool isOverwriteOf(const QJsonObject &row, const QString &scopeType, const QString &scopeId)
{
    return row.value("scopeType").toString() == scopeType && row.value("scopeId").toString() == scopeId;
}

} // namespace

QList<QJsonObject> overwritesOf(Service &service, const QString &scopeType, const QString &scopeId)
{
    return service.state().table(QStringLiteral("overwrites")).where([&](const QJsonObject &row) {
        return isOverwriteOf(row, scopeType, scopeId);
    });
}

void removeOverwrites(Service &service, const QString &scopeType, const QString &scopeId)
{
    service.state().table(QStringLiteral("overwrites")).removeWhere([&](const QJsonObject &row) {
        return isOverwriteOf(row, scopeType, scopeId);
    });
}

// Member rows are keyed by both ids joined with a colon, e.g. server "s1" and user "u7" give
// "s1:u7", so a member lookup needs both ids.
QString memberKey(const QString &serverId, const QString &userId)
{
    return serverId + u':' + userId;
}

QList<QJsonObject> rowsOfServer(Service &service, const QString &table, const QString &serverId)
{
    return service.state().table(table).where([&](const QJsonObject &row) {
        return row.value("serverId").toString() == serverId;
    });
}

// Permissions are computed here from the owner flag, the member's role ids and all server roles;
// later checks read scope.permissions instead of computing them again.
std::optional<ServerScope> openServer(Service &service, const QString &serverId, const QString &userId)
{
    ServerScope scope;
    scope.server = service.state().table(QStringLiteral("servers")).get(serverId);
    scope.member = service.state().table(QStringLiteral("members")).get(memberKey(serverId, userId));
    if (scope.server.isEmpty() || scope.member.isEmpty())
        return std::nullopt;
    scope.roles = rowsOfServer(service, QStringLiteral("roles"), serverId);
    // Ownership comes from the server row's ownerId, not from any role.
    scope.subject.isOwner = scope.server.value("ownerId").toString() == userId;
    scope.subject.userId = userId;
    scope.subject.roleIds = textList(scope.member.value("roleIds"));
    // The subject holds its own copy of the server's roles so permission functions can resolve
    // roleIds without the service.
    scope.subject.roles = scope.roles;
    scope.permissions = serverPermissions(scope.subject);
    return scope;
}

Reply serverNotFound()
{
    return errors::notFound(QStringLiteral("moderation.server_not_found"), QStringLiteral("Server not found."));
}

Reply memberNotFound()
{
    return errors::notFound(QStringLiteral("moderation.member_not_found"),
                            QStringLiteral("The server member could not be found."));
}

// A channel with no categoryId gets an empty category layer, so only its own overwrites apply; the
// category layer is passed before the channel layer.
QStringList channelPermissionsFor(Service &service, const ServerScope &scope, const QJsonObject &channel)
{
    const QString categoryId = channel.value("categoryId").toString();
    const QList<QJsonObject> categoryLayer = categoryId.isEmpty()
        ? QList<QJsonObject>() : overwritesOf(service, QStringLiteral("category"), categoryId);
    return channelPermissions(scope.subject, categoryLayer,
                              overwritesOf(service, QStringLiteral("channel"), channel.value("id").toString()));
}

bool canViewChannel(Service &service, const ServerScope &scope, const QJsonObject &channel)
{
    return channelPermissionsFor(service, scope, channel).contains(QStringLiteral("ViewChannel"));
}

// The server id is taken from the stored channel row, not from the caller. A missing channel, a
// non-member and a channel without ViewChannel all give nullopt, so callers cannot tell these
// cases apart.
std::optional<ChannelScope> openChannel(Service &service, const QString &channelId, const QString &userId)
{
    const QJsonObject channel = service.state().table(QStringLiteral("channels")).get(channelId);
    if (channel.isEmpty())
        return std::nullopt;
    auto server = openServer(service, channel.value("serverId").toString(), userId);
    if (!server)
        return std::nullopt;
    QStringList permissions = channelPermissionsFor(service, *server, channel);
    if (!permissions.contains(QStringLiteral("ViewChannel")))
        return std::nullopt;
    // The permission list is kept so ChannelScope::can does not have to compute it again.
    return ChannelScope{*server, channel, permissions};
}

// memberCount is counted from the members table on each call.
QJsonObject serverRecord(Service &service, const ServerScope &scope)
{
    return QJsonObject{
        {"id", scope.server.value("id")},
        {"name", scope.server.value("name")},
        {"ownerId", scope.server.value("ownerId")},
        {"iconUrl", scope.server.value("iconUrl")},
        {"backgroundUrl", scope.server.value("backgroundUrl")},
        {"memberCount", memberUserIds(service, scope.id()).size()},
        {"createdAt", scope.server.value("createdAt")},
        {"currentUserPermissions", QJsonArray::fromStringList(scope.permissions)},
    };
}

// The same computed permission array is sent under both currentUserPermissions and
// effectivePermissions.
QJsonObject channelRecord(Service &service, const ServerScope &scope, const QJsonObject &channel)
{
    const QJsonArray permissions = QJsonArray::fromStringList(channelPermissionsFor(service, scope, channel));
    return QJsonObject{
        {"id", channel.value("id")},
        {"serverId", channel.value("serverId")},
        {"name", channel.value("name")},
        {"type", channel.value("type")},
        {"topic", channel.value("topic")},
        {"categoryId", channel.value("categoryId")},
        {"position", channel.value("position")},
        {"currentUserPermissions", permissions},
        {"effectivePermissions", permissions},
    };
}

QJsonObject categoryRecord(const QJsonObject &category)
{
    return QJsonObject{{"id", category.value("id")}, {"serverId", category.value("serverId")},
                       {"name", category.value("name")}, {"position", category.value("position")}};
}

// Returns the whole stored role without serverId, plus memberCount. For the isSystemDefault role
// every member row counts; otherwise only members whose roleIds contain the role id. With 3
// members, one of them holding the role, that gives 1, or 3 for the everyone role.
QJsonObject roleRecord(Service &service, const QJsonObject &role)
{
    QJsonObject record = role;
    record.remove("serverId");
    const QString roleId = role.value("id").toString();
    const bool everyone = role.value("isSystemDefault").toBool();
    int holders = 0;
    for (const QJsonObject &member : rowsOfServer(service, QStringLiteral("members"), role.value("serverId").toString()))
        holders += everyone || member.value("roleIds").toArray().contains(roleId) ? 1 : 0;
    record.insert("memberCount", holders);
    return record;
}

QJsonObject overwriteRecord(const QJsonObject &overwrite)
{
    return QJsonObject{
        {"id", overwrite.value("id")},
        {"targetType", overwrite.value("targetType")},
        {"targetRoleId", overwrite.value("targetRoleId")},
        {"targetUserId", overwrite.value("targetUserId")},
        {"allowPermissions", overwrite.value("allowPermissions")},
        {"denyPermissions", overwrite.value("denyPermissions")},
    };
}

// Profile fields come from the user row and server-specific fields from the member row. A missing
// mentionsEnabled reads as true, while the missing mute and bot flags read as false.
QJsonObject memberRecord(Service &service, const QJsonObject &member)
{
    const QJsonObject user = findUser(service, member.value("userId").toString());
    return QJsonObject{
        {"userId", member.value("userId")},
        {"username", user.value("username")},
        {"displayName", user.value("displayName")},
        {"nickname", member.value("nickname")},
        {"avatarUrl", user.value("avatarUrl")},
        {"status", presenceOf(service, user)},
        {"roleIds", member.value("roleIds").toArray()},
        {"isBot", user.value("isBot").toBool()},
        {"isMuted", member.value("isMuted").toBool()},
        {"isTextMuted", member.value("isTextMuted").toBool()},
        {"timedOutUntil", member.value("timedOutUntil")},
        {"mentionsEnabled", member.value("mentionsEnabled").toBool(true)},
        {"joinedAt", member.value("joinedAt")},
    };
}

// The event carries only the server id, not the changed data.
void announceServerChange(Service &service, const QString &serverId, const QString &event)
{
    service.state().changed();
    service.events().toGroup(serverGroup(serverId), event, QJsonObject{{"serverId", serverId}});
}

QStringList memberUserIds(Service &service, const QString &serverId)
{
    QStringList ids;
    for (const QJsonObject &member : rowsOfServer(service, QStringLiteral("members"), serverId))
        ids << member.value("userId").toString();
    return ids;
}

// Scans every member row in the table and keeps those of this user.
QStringList serverIdsOf(Service &service, const QString &userId)
{
    QStringList ids;
    for (const QJsonObject &member : service.state().table(QStringLiteral("members")).all())
        if (member.value("userId").toString() == userId)
            ids << member.value("serverId").toString();
    return ids;
}

} // namespace mirvane::devservice
