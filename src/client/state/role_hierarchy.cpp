/*
 * Ranks a server's roles and decides who may manage roles or moderate whom. Roles are ordered by
 * position, higher first, then by name. RoleRanking indexes the non-default roles by id once, so a
 * member's roleIds can be scanned for the best role that passes a filter. The free highestRole
 * family builds a new RoleRanking on every call. The permission checks combine isServerOwner,
 * hasServerPermission and highestRolePosition: the owner passes early, and otherwise the actor's
 * highest position must be strictly above the target's or the role's.
 */
#include "client/state/role_hierarchy.h"

#include "client/i18n/collation.h"
#include "client/state/permission_rules.h"
#include "client/state/permission_vocabulary.h"
#include "client/state/rule_record_reads.h"

#include <algorithm>

namespace mirvane {

namespace {

bool isDefaultRole(const QJsonObject &role)
{
    return rules::flag(role, u"isSystemDefault");
}

bool isSelf(const QJsonObject &member, const QString &userId)
{
    // An empty userId never matches, so when no user is signed in nobody counts as self.
    return !userId.isEmpty() && rules::text(member, u"userId") == userId;
}

bool isOwnerMember(const QJsonObject &server, const QJsonObject &member)
{
    return isServerOwner(server, rules::text(member, u"userId"));
}

} // namespace

bool roleRanksBefore(const QJsonObject &a, const QJsonObject &b)
{
    const int positionA = rules::position(a);
    const int positionB = rules::position(b);
    // Example: positions 5 and 3 put the 5 first. Equal positions fall back to compareText on the
    // names, which here is called without the language argument that RoleRanking passes.
    if (positionA != positionB)
        return positionA > positionB;
    return i18n::compareText(rules::text(a, u"name"), rules::text(b, u"name")) < 0;
}

QList<QJsonObject> sortRolesByHierarchy(const QList<QJsonObject> &roles)
{
    QList<QJsonObject> sorted = roles;
    // stable_sort keeps the given order for roles whose position and name compare equal.
    std::stable_sort(sorted.begin(), sorted.end(), roleRanksBefore);
    return sorted;
}

std::optional<QJsonObject> highestRole(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    // Each call builds a ranking over all roles. When many members are asked about, one
    // RoleRanking answers for all of them.
    return RoleRanking(roles).highestRole(member);
}

int highestRolePosition(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    return RoleRanking(roles).highestRolePosition(member);
}

std::optional<QJsonObject> hoistedRole(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    return RoleRanking(roles).hoistedRole(member);
}

std::optional<QString> memberColor(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    return RoleRanking(roles).memberColor(member);
}

RoleRanking::RoleRanking(const QList<QJsonObject> &roles)
    : m_language(i18n::currentLanguage())
{
    m_ranked.reserve(roles.size());
    for (const QJsonObject &role : roles) {
        const QString id = rules::text(role, u"id");
        // Roles with no id, the server default role, and later roles that repeat an id already
        // seen are left out. The first role listed with an id wins.
        if (id.isEmpty() || isDefaultRole(role) || m_byId.contains(id))
            continue;
        // The index is taken before append, so it is the new entry's index in m_ranked.
        m_byId.insert(id, m_ranked.size());
        m_ranked.append({role, rules::position(role), rules::text(role, u"name"),
                         rules::flag(role, u"displaySeparately"), rules::text(role, u"colorHex")});
    }
}

bool RoleRanking::ranksBefore(qsizetype a, qsizetype b) const
{
    const Ranked &first = m_ranked.at(a);
    const Ranked &second = m_ranked.at(b);
    if (first.position != second.position)
        return first.position > second.position;
    const int byName = i18n::compareText(first.name, second.name, m_language);
    // Roles that rank equal keep the order of the role list.
    return byName != 0 ? byName < 0 : a < b;
}

template <typename Keep>
qsizetype RoleRanking::best(const QJsonObject &member, Keep keep) const
{
    qsizetype found = -1;
    for (const QString &id : rules::texts(member, u"roleIds")) {
        const qsizetype index = m_byId.value(id, -1);
        // Unknown ids map to -1 and are skipped. A role that ranks before the current best
        // replaces it. Example: roleIds [a, b] with positions 2 and 7 ends on b.
        if (index >= 0 && keep(m_ranked.at(index)) && (found < 0 || ranksBefore(index, found)))
            found = index;
    }
    return found;
}

std::optional<QJsonObject> RoleRanking::highestRole(const QJsonObject &member) const
{
    const qsizetype index = best(member, [](const Ranked &) { return true; });
    return index < 0 ? std::nullopt : std::optional<QJsonObject>(m_ranked.at(index).role);
}

int RoleRanking::highestRolePosition(const QJsonObject &member) const
{
    const qsizetype index = best(member, [](const Ranked &) { return true; });
    // A member with no known non-default role counts as position 0, the same as a member whose
    // best role sits at 0.
    return index < 0 ? 0 : m_ranked.at(index).position;
}

std::optional<QJsonObject> RoleRanking::hoistedRole(const QJsonObject &member) const
{
    const qsizetype index = best(member, [](const Ranked &role) { return role.hoisted; });
    return index < 0 ? std::nullopt : std::optional<QJsonObject>(m_ranked.at(index).role);
}

std::optional<QString> RoleRanking::memberColor(const QJsonObject &member) const
{
    const qsizetype index = best(member, [](const Ranked &role) { return !role.colour.isEmpty(); });
    return index < 0 ? std::nullopt : std::optional<QString>(m_ranked.at(index).colour);
}

bool canManageAnyRoles(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                       const QList<QJsonObject> &roles)
{
    if (isServerOwner(server, userId))
        return true;
    if (actor.isEmpty() || !hasServerPermission(server, permission::ManageRoles, userId))
        return false;
    // ManageRoles alone is not enough: the actor's highest role must sit above position 0.
    return highestRolePosition(actor, roles) > 0;
}

bool canAssignRole(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                   const QJsonObject &role, const QList<QJsonObject> &roles)
{
    if (isServerOwner(server, userId))
        return true;
    // Without a role above position 0 the actor assigns nothing, whatever the other role's position.
    if (!canManageAnyRoles(server, userId, actor, roles))
        return false;
    // The default role passes once the actor can manage any roles, whatever its position.
    if (isDefaultRole(role))
        return true;
    // Strictly below: an actor whose top role is at 5 may assign roles at 4 or lower, but not
    // another role at 5.
    return rules::position(role) < highestRolePosition(actor, roles);
}

QList<QJsonObject> assignableRoles(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                                   const QList<QJsonObject> &roles)
{
    QList<QJsonObject> result = sortRolesByHierarchy(roles);
    result.removeIf([&](const QJsonObject &role) {
        // Default roles are dropped here although canAssignRole would allow them, so the list
        // holds only non-default roles.
        return isDefaultRole(role) || !canAssignRole(server, userId, actor, role, roles);
    });
    return result;
}

bool canManageMemberRoles(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                          const QJsonObject &target, const QList<QJsonObject> &roles)
{
    if (target.isEmpty())
        return false;
    if (isServerOwner(server, userId))
        return true;
    if (actor.isEmpty() || !hasServerPermission(server, permission::ManageRoles, userId))
        return false;
    // With ManageRoles, the actor may change their own roles without the position check.
    if (isSelf(target, userId))
        return true;
    if (isOwnerMember(server, target))
        return false;
    // Equal positions block: an actor at 5 cannot manage a target at 5.
    return highestRolePosition(target, roles) < highestRolePosition(actor, roles);
}

bool canModerateMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                       const QJsonObject &target, const QList<QJsonObject> &roles, const QString &name)
{
    // Self is refused before the owner check, so even the owner cannot moderate themselves.
    if (target.isEmpty() || isSelf(target, userId))
        return false;
    if (isServerOwner(server, userId))
        return true;
    if (actor.isEmpty() || !hasServerPermission(server, name, userId) || isOwnerMember(server, target))
        return false;
    return highestRolePosition(target, roles) < highestRolePosition(actor, roles);
}

bool canKickMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                   const QJsonObject &target, const QList<QJsonObject> &roles)
{
    return canModerateMember(server, userId, actor, target, roles, permission::KickMembers);
}

bool canMuteMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                   const QJsonObject &target, const QList<QJsonObject> &roles)
{
    return canModerateMember(server, userId, actor, target, roles, permission::MuteMembers);
}

bool canBanMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                  const QJsonObject &target, const QList<QJsonObject> &roles)
{
    return canModerateMember(server, userId, actor, target, roles, permission::BanMembers);
}

bool canTimeoutMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                      const QJsonObject &target, const QList<QJsonObject> &roles)
{
    return canModerateMember(server, userId, actor, target, roles, permission::TimeoutMembers);
}

bool canMoveMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                   const QJsonObject &target, const QList<QJsonObject> &roles)
{
    // Self-moves bypass canModerateMember, which refuses oneself. They need only MoveMembers, with
    // no member record or position check.
    if (isSelf(target, userId))
        return hasServerPermission(server, permission::MoveMembers, userId);
    return canModerateMember(server, userId, actor, target, roles, permission::MoveMembers);
}

} // namespace mirvane
