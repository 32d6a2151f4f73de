/*
 * Helpers for re-ordering custom roles in the roles tab. They cover a distance test that turns a
 * press into a drag, the custom roles taken from hierarchy order, a count of the custom roles the
 * user cannot assign, and the id list after a move.
 */
#include "client/admin/role_order.h"

#include "client/api/json_read.h"
#include "client/state/role_hierarchy.h"

#include <QtMath>
#include <algorithm>

namespace mirvane::roleOrder {

bool dragStarts(QPointF start, QPointF now)
{
    const QPointF d = now - start;
    return qSqrt(d.x() * d.x() + d.y() * d.y()) >= dragThreshold;
}

QList<QJsonObject> customRoles(const QList<QJsonObject> &roles)
{
    QList<QJsonObject> custom;
    for (const QJsonObject &role : sortRolesByHierarchy(roles))
        if (!json::boolean(role, u"isSystemDefault"))
            custom << role;
    return custom;
}

int lockedCount(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                const QList<QJsonObject> &roles)
{
    int locked = 0;
    for (const QJsonObject &role : customRoles(roles))
        if (!canAssignRole(server, userId, actor, role, roles))
            ++locked;
    return locked;
}

QStringList moved(const QStringList &ids, int from, int slot, int locked)
{
    const int n = int(ids.size());
    if (from < 0 || from >= n)
        return ids;
    // Locked is clamped to 0..n first, so the bounds handed to std::clamp stay ordered and no slot
    // lands above the locked roles.
    const int target = std::clamp(slot, std::clamp(locked, 0, n), n);
    QStringList result = ids;
    const QString id = result.takeAt(from);
    // Taking the role out shifts later slots down by one, so a target after `from` is reduced. For
    // example, with ids a,b,c,d, from 0 and slot 3, a is removed and inserted at 2, giving
    // b,c,a,d.
    const int insertAt = std::clamp(from < target ? target - 1 : target, 0, int(result.size()));
    result.insert(insertAt, id);
    return result;
}

} // namespace mirvane::roleOrder
