/*
 * Computes a member's effective permissions as ordered lists of names. Server-level permissions
 * are the union of the default role's and the member's roles' sets, with ownership or
 * Administrator short-circuiting to the full list. Channel permissions then layer category
 * overwrites and channel overwrites on top of that union. Results always come back in
 * allPermissions order, and the same ordering validates and canonicalises permission lists sent by
 * clients.
 */
#include "servers/permissions.h"

#include <QJsonArray>
#include <QSet>

namespace mirvane::devservice {

namespace {

const QString kAdministrator = QStringLiteral("Administrator");

QSet<QString> toSet(const QJsonValue &list)
{
    QSet<QString> out;
    for (const QJsonValue &item : list.toArray())
        out.insert(item.toString());
    return out;
}

// Output follows allPermissions order, and any name not in that list is dropped.
QStringList ordered(const QSet<QString> &set)
{
    QStringList out;
    for (const QString &name : allPermissions())
        if (set.contains(name))
            out << name;
    return out;
}

// Within one overwrite, allow beats deny for the same name, because allow is applied last.
void applyOverwrite(QSet<QString> &granted, const QJsonObject &overwrite)
{
    granted.subtract(toSet(overwrite.value("denyPermissions")));
    granted.unite(toSet(overwrite.value("allowPermissions")));
}

// Within a layer, all of the member's role overwrites are merged and then applied as one. A
// permission denied by one of the member's roles and allowed by another therefore ends up allowed.
// Member overwrites apply last and override both. For example, if everyone denies SendMessages, a
// role allows it and the member's own overwrite denies it, the result is denied.
void applyLayer(QSet<QString> &granted, const PermissionSubject &subject, const QList<QJsonObject> &overwrites)
{
    for (const QJsonObject &overwrite : overwrites)
        if (overwrite.value("targetType").toString() == QLatin1String("Everyone"))
            applyOverwrite(granted, overwrite);
    QSet<QString> roleDeny;
    QSet<QString> roleAllow;
    for (const QJsonObject &overwrite : overwrites) {
        if (overwrite.value("targetType").toString() == QLatin1String("Role")
            && subject.roleIds.contains(overwrite.value("targetRoleId").toString())) {
            roleDeny.unite(toSet(overwrite.value("denyPermissions")));
            roleAllow.unite(toSet(overwrite.value("allowPermissions")));
        }
    }
    granted.subtract(roleDeny);
    granted.unite(roleAllow);
    for (const QJsonObject &overwrite : overwrites)
        if (overwrite.value("targetType").toString() == QLatin1String("Member")
            && overwrite.value("targetUserId").toString() == subject.userId)
            applyOverwrite(granted, overwrite);
}

// Roles flagged isSystemDefault count for every member, even though roleIds never lists them.
QSet<QString> grantedByRoles(const PermissionSubject &subject)
{
    QSet<QString> granted;
    for (const QJsonObject &role : subject.roles)
        if (role.value("isSystemDefault").toBool() || subject.roleIds.contains(role.value("id").toString()))
            granted.unite(toSet(role.value("permissions")));
    return granted;
}

} // namespace

const QStringList &allPermissions()
{
    static const QStringList names{
        kAdministrator, "ManageServerSettings", "CreateInvites", "ManageInvites", "CreateChannels",
        "EditChannels", "DeleteChannels", "ManageChannelOrder", "ManageRoles", "KickMembers",
        "MuteMembers", "MoveMembers", "ManageMessages", "AddReactions", "ManageReactions",
        "ManageCustomEmoji", "UseExternalEmoji", "BanMembers", "TimeoutMembers", "ViewChannel",
        "SendMessages", "ReadMessageHistory", "Connect", "Speak", "Stream",
    };
    return names;
}

QStringList defaultEveryonePermissions()
{
    return {"CreateInvites", "AddReactions", "UseExternalEmoji", "ViewChannel", "SendMessages",
            "ReadMessageHistory", "Connect", "Speak", "Stream"};
}

// ok is false when any name is unknown. Duplicates collapse in the set first, so ["Speak","Speak"]
// sets ok to true and gives ["Speak"].
QStringList canonicalPermissions(const QStringList &names, bool *ok)
{
    const QSet<QString> wanted(names.begin(), names.end());
    QStringList out = ordered(wanted);
    if (ok)
        *ok = out.size() == wanted.size();
    return out;
}

QStringList serverPermissions(const PermissionSubject &subject)
{
    if (subject.isOwner)
        return allPermissions();
    const QSet<QString> granted = grantedByRoles(subject);
    if (granted.contains(kAdministrator))
        return allPermissions();
    return ordered(granted);
}

QStringList channelPermissions(const PermissionSubject &subject,
                               const QList<QJsonObject> &categoryOverwrites,
                               const QList<QJsonObject> &channelOverwrites)
{
    if (subject.isOwner)
        return allPermissions();
    QSet<QString> granted = grantedByRoles(subject);
    // Administrator from roles short-circuits before any overwrite is read, so no overwrite can
    // deny an administrator anything.
    if (granted.contains(kAdministrator))
        return allPermissions();
    applyLayer(granted, subject, categoryOverwrites);
    applyLayer(granted, subject, channelOverwrites);
    // Overwrites cannot hand out Administrator inside one channel.
    granted.remove(kAdministrator);
    return ordered(granted);
}

// Default roles are skipped. Roles at positions 2 and 5 give 5, and because highest starts at 0,
// zero or negative positions also give 0.
int highestRolePosition(const QStringList &roleIds, const QList<QJsonObject> &roles)
{
    int highest = 0;
    for (const QJsonObject &role : roles)
        if (!role.value("isSystemDefault").toBool() && roleIds.contains(role.value("id").toString()))
            highest = qMax(highest, role.value("position").toInt());
    return highest;
}

} // namespace mirvane::devservice
