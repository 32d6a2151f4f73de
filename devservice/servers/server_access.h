#pragma once

#include "core/reply.h"
#include "servers/permissions.h"

#include <QJsonObject>
#include <QList>
#include <optional>

namespace mirvane::devservice {

class Service;

// The signed-in user's view of one server they belong to, built once per request.
struct ServerScope
{
    QJsonObject server;
    QJsonObject member;
    QList<QJsonObject> roles;
    PermissionSubject subject;
    QStringList permissions;

    QString id() const { return server.value("id").toString(); }
    QString userId() const { return subject.userId; }
    bool isOwner() const { return subject.isOwner; }
    bool can(const QString &permission) const { return permissions.contains(permission); }
    int highestPosition() const { return highestRolePosition(subject.roleIds, roles); }
};

QString memberKey(const QString &serverId, const QString &userId);
QList<QJsonObject> rowsOfServer(Service &service, const QString &table, const QString &serverId);

// Nothing when the server does not exist or the user is not a member (both look the same).
std::optional<ServerScope> openServer(Service &service, const QString &serverId, const QString &userId);
Reply serverNotFound();
Reply memberNotFound();

// Overwrites of one channel or category (scope type "channel" or "category").
QList<QJsonObject> overwritesOf(Service &service, const QString &scopeType, const QString &scopeId);
void removeOverwrites(Service &service, const QString &scopeType, const QString &scopeId);

QStringList channelPermissionsFor(Service &service, const ServerScope &scope, const QJsonObject &channel);
bool canViewChannel(Service &service, const ServerScope &scope, const QJsonObject &channel);
// A channel of the server that the user may see, with its server scope, else a 404 reply.
struct ChannelScope
{
    ServerScope server;
    QJsonObject channel;
    QStringList permissions;
    bool can(const QString &permission) const { return permissions.contains(permission); }
};
std::optional<ChannelScope> openChannel(Service &service, const QString &channelId, const QString &userId);

QJsonObject serverRecord(Service &service, const ServerScope &scope);
QJsonObject channelRecord(Service &service, const ServerScope &scope, const QJsonObject &channel);
QJsonObject categoryRecord(const QJsonObject &category);
// A role with the number of members holding it (everyone, for the everyone role).
QJsonObject roleRecord(Service &service, const QJsonObject &role);
QJsonObject overwriteRecord(const QJsonObject &overwrite);
QJsonObject memberRecord(Service &service, const QJsonObject &member);

// Marks the state changed and tells the server's group.
void announceServerChange(Service &service, const QString &serverId, const QString &event);
QStringList memberUserIds(Service &service, const QString &serverId);
// The servers a user belongs to.
QStringList serverIdsOf(Service &service, const QString &userId);

} // namespace mirvane::devservice
