#pragma once
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// Re-ordering custom roles by dragging in the roles tab.
namespace mirvane::roleOrder {

// A press becomes a drag once the pointer moved this far (Euclidean).
inline constexpr qreal dragThreshold = 6;
bool dragStarts(QPointF start, QPointF now);

// The custom roles (all but the system default) in hierarchy order.
QList<QJsonObject> customRoles(const QList<QJsonObject> &roles);
// How many of the custom roles, from the top, the user may not manage.
int lockedCount(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                const QList<QJsonObject> &roles);

// The ids after moving the role at index `from` to drop slot `slot` (0..n, slot i lies
// before role i), with the slot clamped to locked..n. Unchanged when `from` is out of range.
QStringList moved(const QStringList &ids, int from, int slot, int locked);

} // namespace mirvane::roleOrder
