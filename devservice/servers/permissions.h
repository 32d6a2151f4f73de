#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace mirvane::devservice {

// Every permission name, in the order lists are given out.
const QStringList &allPermissions();
// What the everyone role of a new server may do.
QStringList defaultEveryonePermissions();
// Keeps the known names of a list, in canonical order; unknown names make `ok` false.
QStringList canonicalPermissions(const QStringList &names, bool *ok = nullptr);

// What one member may do: owner passes everything, Administrator too, otherwise the union of
// the everyone role and the member's roles.
struct PermissionSubject
{
    bool isOwner = false;
    QString userId;
    QStringList roleIds;             // the member's roles, the everyone role not included
    QList<QJsonObject> roles;        // every role of the server
};

QStringList serverPermissions(const PermissionSubject &subject);
// Server permissions adjusted by overwrites: the category's first, then the channel's; in each
// layer the everyone overwrite, then the member's roles together, then the member's own.
QStringList channelPermissions(const PermissionSubject &subject,
                               const QList<QJsonObject> &categoryOverwrites,
                               const QList<QJsonObject> &channelOverwrites);

// Highest position among the member's non-default roles, 0 without any.
int highestRolePosition(const QStringList &roleIds, const QList<QJsonObject> &roles);

} // namespace mirvane::devservice
