#include "client/state/role_hierarchy.h"

#include "client/i18n/collation.h"
#include "client/state/permission_rules.h"
#include "client/state/permission_vocabulary.h"
#include "client/state/rule_record_reads.h"

#include <QSet>
#include <algorithm>

namespace mirvane {

namespace {

bool isDefaultRole(const QJsonObject &role)
{
    return rules::flag(role, u"isSystemDefault");
}

// The member's non-default roles that exist, in the order of the role list.
QList<QJsonObject> rolesOf(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    const QStringList ids = rules::texts(member, u"roleIds");
    const QSet<QString> held(ids.cbegin(), ids.cend());
    QList<QJsonObject> result;
    for (const QJsonObject &role : roles) {
        const QString id = rules::text(role, u"id");
        if (!id.isEmpty() && held.contains(id) && !isDefaultRole(role))
            result.append(role);
    }
    return result;
}

template <typename Keep>
std::optional<QJsonObject> mostSenior(const QJsonObject &member, const QList<QJsonObject> &roles, Keep keep)
{
    QList<QJsonObject> candidates = rolesOf(member, roles);
    candidates.removeIf([&](const QJsonObject &role) { return !keep(role); });
    // min_element keeps the earliest of equals, so ties fall back to the role list's order.
    const auto it = std::min_element(candidates.cbegin(), candidates.cend(), roleRanksBefore);
    if (it == candidates.cend())
        return std::nullopt;
    return *it;
}

bool isSelf(const QJsonObject &member, const QString &userId)
{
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
    if (positionA != positionB)
        return positionA > positionB;
    return i18n::compareText(rules::text(a, u"name"), rules::text(b, u"name")) < 0;
}

QList<QJsonObject> sortRolesByHierarchy(const QList<QJsonObject> &roles)
{
    QList<QJsonObject> sorted = roles;
    std::stable_sort(sorted.begin(), sorted.end(), roleRanksBefore);
    return sorted;
}

std::optional<QJsonObject> highestRole(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    return mostSenior(member, roles, [](const QJsonObject &) { return true; });
}

int highestRolePosition(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    const std::optional<QJsonObject> role = highestRole(member, roles);
    return role ? rules::position(*role) : 0;
}

std::optional<QJsonObject> hoistedRole(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    return mostSenior(member, roles, [](const QJsonObject &role) { return rules::flag(role, u"displaySeparately"); });
}

std::optional<QString> memberColor(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    const std::optional<QJsonObject> role =
        mostSenior(member, roles, [](const QJsonObject &role) { return !rules::text(role, u"colorHex").isEmpty(); });
    if (!role)
        return std::nullopt;
    return rules::text(*role, u"colorHex");
}

RoleRanking::RoleRanking(const QList<QJsonObject> &roles)
{
    for (const QJsonObject &role : sortRolesByHierarchy(roles)) {
        const QString id = rules::text(role, u"id");
        if (id.isEmpty() || isDefaultRole(role) || m_rank.contains(id))
            continue;
        m_rank.insert(id, m_ranked.size());
        m_ranked.append({role, rules::position(role), rules::flag(role, u"displaySeparately"),
                         rules::text(role, u"colorHex")});
    }
}

template <typename Keep>
qsizetype RoleRanking::best(const QJsonObject &member, Keep keep) const
{
    qsizetype found = -1;
    for (const QString &id : rules::texts(member, u"roleIds")) {
        const qsizetype index = m_rank.value(id, -1);
        if (index >= 0 && (found < 0 || index < found) && keep(m_ranked.at(index)))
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
    if (isDefaultRole(role))
        return true;
    return rules::position(role) < highestRolePosition(actor, roles);
}

QList<QJsonObject> assignableRoles(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                                   const QList<QJsonObject> &roles)
{
    QList<QJsonObject> result = sortRolesByHierarchy(roles);
    result.removeIf([&](const QJsonObject &role) {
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
    if (isSelf(target, userId))
        return true;
    if (isOwnerMember(server, target))
        return false;
    return highestRolePosition(target, roles) < highestRolePosition(actor, roles);
}

bool canModerateMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                       const QJsonObject &target, const QList<QJsonObject> &roles, const QString &name)
{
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
    if (isSelf(target, userId))
        return hasServerPermission(server, permission::MoveMembers, userId);
    return canModerateMember(server, userId, actor, target, roles, permission::MoveMembers);
}

} // namespace mirvane
