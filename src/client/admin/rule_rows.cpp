/*
 * Works on permission rule rows held as JSON objects. It builds a new row, changes a row's target,
 * moves a permission between allow and deny, reads a permission's state, copies a row into the
 * shape the service gets, and sorts categories and channels for the resource picker. Each function
 * takes its input by value or const reference and returns a new result, so callers replace whole
 * rows.
 */
#include "client/admin/rule_rows.h"

#include "client/api/json_read.h"
#include "client/i18n/collation.h"

#include <QJsonArray>
#include <algorithm>

namespace mirvane::ruleRows {

namespace {

// An empty id becomes JSON null rather than an empty string.
QJsonValue idOrNull(const QString &id) { return id.isEmpty() ? QJsonValue() : QJsonValue(id); }

QStringList list(const QJsonObject &rule, QStringView key) { return json::texts(rule, key); }

} // namespace

QJsonObject newRule(const QString &firstRoleId)
{
    return QJsonObject{{QStringLiteral("targetType"), QStringLiteral("Role")},
                       {QStringLiteral("targetRoleId"), idOrNull(firstRoleId)},
                       {QStringLiteral("targetUserId"), QJsonValue()},
                       {QStringLiteral("allowPermissions"), QJsonArray()},
                       {QStringLiteral("denyPermissions"), QJsonArray()}};
}

QJsonObject retargeted(QJsonObject rule, const QString &targetType, const QString &firstRoleId,
                       const QString &firstMemberId)
{
    rule[QStringLiteral("targetType")] = targetType;
    // Switching type clears the id of the other kind, so a row never carries both a role id and a
    // user id.
    rule[QStringLiteral("targetRoleId")] = targetType == u"Role" ? idOrNull(firstRoleId) : QJsonValue();
    rule[QStringLiteral("targetUserId")] = targetType == u"Member" ? idOrNull(firstMemberId) : QJsonValue();
    return rule;
}

QJsonObject clicked(QJsonObject rule, const QString &permission)
{
    QStringList allow = list(rule, u"allowPermissions");
    QStringList deny = list(rule, u"denyPermissions");
    // Removing the permission from both lists first keeps it in at most one list. For example,
    // with allow [A], a click on A gives allow [] and deny [A], and a second click gives allow [A]
    // again; clicks never return a permission to neutral.
    const bool wasAllowed = allow.contains(permission);
    allow.removeAll(permission);
    deny.removeAll(permission);
    (wasAllowed ? deny : allow) << permission;
    rule[QStringLiteral("allowPermissions")] = QJsonArray::fromStringList(allow);
    rule[QStringLiteral("denyPermissions")] = QJsonArray::fromStringList(deny);
    return rule;
}

QString state(const QJsonObject &rule, const QString &permission)
{
    if (list(rule, u"allowPermissions").contains(permission))
        return QStringLiteral("allow");
    if (list(rule, u"denyPermissions").contains(permission))
        return QStringLiteral("deny");
    return {};
}

QJsonObject toSend(const QJsonObject &rule)
{
    QJsonObject sent;
    // Only these three target members are copied; any other member of the row is not sent.
    for (const char *key : {"targetType", "targetRoleId", "targetUserId"})
        sent[QLatin1String(key)] = rule.value(QLatin1String(key));
    // Lists are rebuilt through json::texts, so the sent arrays hold only the text entries that
    // reader returns.
    sent[QStringLiteral("allowPermissions")] = QJsonArray::fromStringList(list(rule, u"allowPermissions"));
    sent[QStringLiteral("denyPermissions")] = QJsonArray::fromStringList(list(rule, u"denyPermissions"));
    return sent;
}

QList<QJsonObject> sortedCategories(QList<QJsonObject> categories)
{
    std::stable_sort(categories.begin(), categories.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return json::integer(a, u"position") < json::integer(b, u"position");
    });
    return categories;
}

QList<QJsonObject> sortedChannels(QList<QJsonObject> channels)
{
    std::stable_sort(channels.begin(), channels.end(), [](const QJsonObject &a, const QJsonObject &b) {
        // Category ids are compared as text rather than by category position, so channel groups
        // follow id order.
        const int byCategory = i18n::compareText(json::text(a, u"categoryId"), json::text(b, u"categoryId"));
        if (byCategory != 0)
            return byCategory < 0;
        const auto pa = json::integer(a, u"position");
        const auto pb = json::integer(b, u"position");
        if (pa != pb)
            return pa < pb;
        return i18n::compareText(json::text(a, u"name"), json::text(b, u"name")) < 0;
    });
    return channels;
}

} // namespace mirvane::ruleRows
