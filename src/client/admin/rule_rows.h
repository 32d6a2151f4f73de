#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>

// The working rows of the permissions tab: one rule per card, changed by its controls.
namespace mirvane::ruleRows {

// {targetType Role, targetRoleId = roleId or null, targetUserId null, empty lists}.
QJsonObject newRule(const QString &firstRoleId);
// A new target type: the first role for Role, the first member for Member, else null.
QJsonObject retargeted(QJsonObject rule, const QString &targetType, const QString &firstRoleId,
                       const QString &firstMemberId);
// A pill click: an allowed permission becomes denied, a denied or neutral one allowed.
QJsonObject clicked(QJsonObject rule, const QString &permission);
// "allow", "deny" or "" (neutral).
QString state(const QJsonObject &rule, const QString &permission);
// What the service gets: only the five members, each list copied.
QJsonObject toSend(const QJsonObject &rule);

// Resources of the tab: categories by position; channels by category id (none as empty
// text), then position, then name.
QList<QJsonObject> sortedCategories(QList<QJsonObject> categories);
QList<QJsonObject> sortedChannels(QList<QJsonObject> channels);

} // namespace mirvane::ruleRows
