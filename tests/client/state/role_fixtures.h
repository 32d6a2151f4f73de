#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// A small server: its owner, the signed-in user and a role ladder with two roles at
// position 3 and a default role that carries a colour and is hoisted, so that rules
// which forget to skip it show up.
namespace fixtures {

inline const QString ownerId = QStringLiteral("u-owner");
inline const QString meId = QStringLiteral("u-me");

inline QJsonObject role(const char *id, const char *name, double position, const char *colour = nullptr,
                        bool hoisted = false, bool isDefault = false)
{
    return {{"id", QLatin1String(id)},
            {"name", QLatin1String(name)},
            {"position", position},
            {"colorHex", colour ? QJsonValue(QLatin1String(colour)) : QJsonValue()},
            {"displaySeparately", hoisted},
            {"mentionable", false},
            {"isSystemDefault", isDefault}};
}

// Deliberately not in hierarchy order.
inline QList<QJsonObject> roles()
{
    return {
        role("r-default", "everyone", 0, "#000000", true, true),
        role("r-beta", "beta", 3, "#BBBBBB"),
        role("r-tag", "Tag", 1, nullptr, true),
        role("r-lead", "Lead", 5, nullptr, true),
        role("r-alpha", "Alpha", 3, "#AAAAAA", true),
        role("r-helper", "Helper", 4, "#444444"),
    };
}

inline QJsonObject server(const QStringList &permissions)
{
    return {{"id", "s-1"}, {"ownerId", ownerId}, {"currentUserPermissions", QJsonArray::fromStringList(permissions)}};
}

inline QJsonObject member(const QString &userId, const QStringList &roleIds, const char *status = "online")
{
    return {{"userId", userId},
            {"displayName", userId},
            {"nickname", QJsonValue()},
            {"status", QLatin1String(status)},
            {"roleIds", QJsonArray::fromStringList(roleIds)}};
}

} // namespace fixtures
