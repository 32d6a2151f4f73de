/*
 * Registers role routes for one server: list, create, edit, delete, reorder, and assigning a
 * member's roles. Non-owners need ManageRoles and may touch only roles strictly below their own
 * highest position, a rule applied by canActOnRole and the position checks, with the
 * isSystemDefault role handled apart. Each mutation writes the roles or members table and
 * announces ServerRolesChanged or ServerMembersChanged. Non-default role positions run upward from
 * 1, with higher meaning more senior: create shifts every role up to free position 1, and reorder
 * rewrites all positions from the client's list.
 */
#include "core/body_reader.h"
#include "core/clock.h"
#include "core/service.h"
#include "servers/server_access.h"
#include "servers/server_areas.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace mirvane::devservice {

namespace {

const QString kRolesChanged = QStringLiteral("ServerRolesChanged");

Reply roleNotFound()
{
    return errors::notFound(QStringLiteral("roles.not_found"), QStringLiteral("Role not found."));
}

Reply invalid(const QString &field, const QString &message)
{
    return errors::badRequest(QStringLiteral("request.invalid"), message, QJsonObject{{"field", field}});
}

// Gives an empty object both for an unknown id and for a role of another server, so one isEmpty
// test covers both cases.
QJsonObject roleOfServer(Service &service, const QString &roleId, const QString &serverId)
{
    const QJsonObject role = service.state().table("roles").get(roleId);
    return role.value("serverId").toString() == serverId ? role : QJsonObject();
}

// Managers act only on roles strictly below their own highest role; the owner on every role.
bool canActOnRole(const ServerScope &scope, const QJsonObject &role)
{
    if (scope.isOwner())
        return true;
    if (!scope.can("ManageRoles"))
        return false;
    // The everyone role is editable by any manager whose highestPosition is above 0, that is, who
    // holds at least one non-default role.
    if (role.value("isSystemDefault").toBool())
        return scope.highestPosition() > 0;
    // Strictly below: a manager whose top role is at 5 cannot edit a role at 5.
    return role.value("position").toInt() < scope.highestPosition();
}

QStringList textList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out << item.toString();
    return out;
}

// Fields missing from the body keep their values, and the two flags default to the role's current
// values. Edits go to a local copy that is put only at the end, so any error return leaves the
// stored role untouched.
Reply updateRole(Service &service, const ServerScope &scope, QJsonObject role, const QJsonObject &body)
{
    static const QRegularExpression colour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    BodyReader reader(body);
    const auto name = reader.optionalText("name");
    const auto colorHex = reader.optionalText("colorHex");
    const QStringList permissions = reader.textList("permissions");
    const bool separately = reader.boolean("displaySeparately", role.value("displaySeparately").toBool());
    const bool mentionable = reader.boolean("mentionable", role.value("mentionable").toBool());
    if (reader.failed())
        return reader.error();
    if (name) {
        const QString trimmedName = name->trimmed();
        // The name is validated even for the everyone role, but only custom roles are actually
        // renamed.
        if (trimmedName.isEmpty() || trimmedName.size() > 100)
            return invalid("name", QStringLiteral("The role name needs 1 to 100 characters."));
        if (!role.value("isSystemDefault").toBool())
            role.insert("name", trimmedName);
    }
    // A colorHex that is present but yields no text clears the colour to null. A text value must
    // be "#" followed by six hex digits.
    if (reader.present("colorHex")) {
        if (colorHex && !colour.match(*colorHex).hasMatch())
            return invalid("colorHex", QStringLiteral("The colour is #rrggbb."));
        role.insert("colorHex", colorHex ? QJsonValue(*colorHex) : QJsonValue()); // kept as given
    }
    if (reader.present("permissions")) {
        bool ok = false;
        // One unknown name rejects the whole edit; duplicate names collapse.
        const QStringList canonical = canonicalPermissions(permissions, &ok);
        if (!ok)
            return invalid("permissions", QStringLiteral("Unknown permission name."));
        role.insert("permissions", QJsonArray::fromStringList(canonical));
    }
    role.insert("displaySeparately", separately);
    role.insert("mentionable", mentionable);
    service.state().table("roles").put(role);
    announceServerChange(service, scope.id(), kRolesChanged);
    return Reply::json(roleRecord(service, role));
}

// The body must list every non-default role exactly once, highest first; ids of the everyone role
// are ignored. Positions are assigned as count minus index, so ["a","b","c"] sets a=3, b=2, c=1.
Reply reorderRoles(Service &service, const ServerScope &scope, const QJsonObject &body)
{
    BodyReader reader(body);
    const QStringList order = reader.textList("roleIds");
    if (reader.failed())
        return reader.error();
    QList<QJsonObject> custom;
    for (const QJsonObject &role : scope.roles)
        if (!role.value("isSystemDefault").toBool())
            custom << role;
    QStringList wanted;
    for (const QString &id : order)
        if (!roleOfServer(service, id, scope.id()).value("isSystemDefault").toBool())
            wanted << id;
    // The count and the distinct count must both equal the number of custom roles, so a duplicate
    // or a missing role fails here. An unknown id looks non-default, stays in wanted, and fails
    // the byId check below.
    if (wanted.size() != custom.size() || QSet<QString>(wanted.begin(), wanted.end()).size() != custom.size())
        return invalid("roleIds", QStringLiteral("roleIds lists every role of the server once, highest first."));
    QHash<QString, QJsonObject> byId;
    for (const QJsonObject &role : custom)
        byId.insert(role.value("id").toString(), role);
    QList<QJsonObject> changed;
    for (int i = 0; i < wanted.size(); ++i) {
        if (!byId.contains(wanted[i]))
            return invalid("roleIds", QStringLiteral("Unknown role."));
        QJsonObject role = byId.value(wanted[i]);
        // A non-owner may change a role's position only if both the old and the new position are
        // below their own highest. Roles whose position stays the same pass regardless.
        const int position = int(wanted.size() - i);
        // A manager may not move roles at or above their own highest one.
        if (role.value("position").toInt() != position && !scope.isOwner()
            && (role.value("position").toInt() >= scope.highestPosition() || position >= scope.highestPosition()))
            return errors::forbidden();
        role.insert("position", position);
        changed << role;
    }
    // Writes start only after every entry has passed, so a forbidden or unknown entry leaves all
    // positions unchanged.
    for (const QJsonObject &role : changed)
        service.state().table("roles").put(role);
    announceServerChange(service, scope.id(), kRolesChanged);
    return Reply::empty();
}

// Replaces the member's whole role list. Non-owners need ManageRoles and can never edit the owner.
// They can edit another member only if that member's top role is below their own; editing oneself
// skips that comparison. Each role being added or removed must then pass canActOnRole.
Reply setMemberRoles(Service &service, const ServerScope &scope, const QString &userId, const QJsonObject &body)
{
    BodyReader reader(body);
    const QStringList requested = reader.textList("roleIds");
    if (reader.failed())
        return reader.error();
    QJsonObject member = service.state().table("members").get(memberKey(scope.id(), userId));
    if (member.isEmpty())
        return memberNotFound();
    if (!scope.isOwner()) {
        if (!scope.can("ManageRoles"))
            return errors::forbidden();
        const bool self = userId == scope.userId();
        const bool targetIsOwner = scope.server.value("ownerId").toString() == userId;
        const int targetPosition = highestRolePosition(textList(member.value("roleIds")), scope.roles);
        if (targetIsOwner || (!self && targetPosition >= scope.highestPosition()))
            return errors::forbidden();
    }
    QStringList next;
    for (const QString &id : requested) {
        const QJsonObject role = roleOfServer(service, id, scope.id());
        if (role.isEmpty())
            return invalid("roleIds", QStringLiteral("Unknown role."));
        // Everyone-role ids and duplicate ids are dropped silently, while an unknown id rejects
        // the whole request.
        if (!role.value("isSystemDefault").toBool() && !next.contains(id))
            next << id;
    }
    const QStringList current = textList(member.value("roleIds"));
    // Only roles that would be added or removed are checked. A manager editing themself can
    // therefore keep their own top role, but cannot add or remove a role at that position.
    for (const QJsonObject &role : scope.roles) {
        const QString id = role.value("id").toString();
        if (current.contains(id) != next.contains(id) && !canActOnRole(scope, role))
            return errors::forbidden();
    }
    member.insert("roleIds", QJsonArray::fromStringList(next));
    service.state().table("members").put(member);
    announceServerChange(service, scope.id(), QStringLiteral("ServerMembersChanged"));
    return Reply::empty();
}

} // namespace

void registerRoleRoutes(Service &service)
{
    service.api("GET", "/servers/{serverId}/roles", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        QJsonArray out;
        for (const QJsonObject &role : scope->roles)
            out.append(roleRecord(service, role));
        return Reply::json(out);
    });

    service.api("POST", "/servers/{serverId}/roles", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        // Creating a role needs ownership, or ManageRoles together with at least one non-default
        // role.
        if (!scope->isOwner() && (!scope->can("ManageRoles") || scope->highestPosition() <= 0))
            return errors::forbidden();
        // New roles start at the bottom, just above the everyone role.
        for (QJsonObject role : scope->roles) {
            if (role.value("isSystemDefault").toBool())
                continue;
            // Every custom role is written back one position higher, which keeps their relative
            // order and frees position 1 for the new role.
            role.insert("position", role.value("position").toInt() + 1);
            service.state().table("roles").put(role);
        }
        const QJsonObject role{{"id", newId()}, {"serverId", scope->id()}, {"name", "new role"},
                               {"colorHex", QJsonValue()}, {"position", 1}, {"permissions", QJsonArray()},
                               {"displaySeparately", false}, {"mentionable", false}, {"isSystemDefault", false}};
        service.state().table("roles").put(role);
        announceServerChange(service, scope->id(), kRolesChanged);
        return Reply::json(roleRecord(service, role), 201);
    });

    service.api("PATCH", "/servers/{serverId}/roles/{roleId}", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        const QJsonObject role = roleOfServer(service, context.param("roleId"), scope->id());
        if (role.isEmpty())
            return roleNotFound();
        if (!canActOnRole(*scope, role))
            return errors::forbidden();
        return updateRole(service, *scope, role, context.body);
    });

    service.api("DELETE", "/servers/{serverId}/roles/{roleId}", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        const QJsonObject role = roleOfServer(service, context.param("roleId"), scope->id());
        if (role.isEmpty())
            return roleNotFound();
        // This check comes before the permission check, so even the owner gets a bad request for
        // the everyone role.
        if (role.value("isSystemDefault").toBool())
            return invalid("roleId", QStringLiteral("The everyone role cannot be deleted."));
        if (!canActOnRole(*scope, role))
            return errors::forbidden();
        const QString roleId = role.value("id").toString();
        for (QJsonObject member : rowsOfServer(service, "members", scope->id())) {
            QJsonArray ids = member.value("roleIds").toArray();
            // Walks backwards so that removeAt does not skip the element after a match. Every
            // member row of the server is rewritten, including rows that never held the role.
            for (qsizetype i = ids.size() - 1; i >= 0; --i)
                if (ids[i].toString() == roleId)
                    ids.removeAt(i);
            member.insert("roleIds", ids);
            service.state().table("members").put(member);
        }
        // Removes every overwrite row whose targetRoleId names this role, before the role itself
        // is deleted.
        service.state().table("overwrites").removeWhere([&](const QJsonObject &row) {
            return row.value("targetRoleId").toString() == roleId;
        });
        service.state().table("roles").remove(roleId);
        announceServerChange(service, scope->id(), kRolesChanged);
        return Reply::empty();
    });

    service.api("PUT", "/servers/{serverId}/roles/order", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        // Only the coarse permission check happens here; the per-role position limits are enforced
        // in reorderRoles.
        if (!scope->isOwner() && !scope->can("ManageRoles"))
            return errors::forbidden();
        return reorderRoles(service, *scope, context.body);
    });

    service.api("PUT", "/servers/{serverId}/members/{userId}/roles", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        return setMemberRoles(service, *scope, context.param("userId"), context.body);
    });
}

} // namespace mirvane::devservice
