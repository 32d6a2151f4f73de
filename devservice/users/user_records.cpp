/*
 * Builds the JSON shapes of user records from rows of the users table. Presence is clamped to four
 * known values, and the presence others see also depends on whether the hub reports a live
 * connection.
 */
#include "users/user_records.h"

#include "core/service.h"
#include "hub/hub.h"

namespace mirvane::devservice {

QString normalizedPresence(const QString &status)
{
    static const QStringList known{QStringLiteral("online"), QStringLiteral("idle"),
                                   QStringLiteral("dnd"), QStringLiteral("offline")};
    // Any other value, an empty string included, becomes "offline": "away" yields "offline", while
    // "dnd" passes through.
    return known.contains(status) ? status : QStringLiteral("offline");
}

QString presenceOf(Service &service, const QJsonObject &user)
{
    const QString id = user.value(QStringLiteral("id")).toString();
    // Demo people who never sign in keep the presence they were seeded with.
    if (!service.hub().isConnected(id) && !user.value(QStringLiteral("fixedPresence")).toBool())
        return QStringLiteral("offline");
    // A connected user, or one marked fixedPresence, shows the stored status, or "online" when the
    // row has none.
    return normalizedPresence(user.value(QStringLiteral("status")).toString(QStringLiteral("online")));
}

QJsonObject selfUserRecord(const QJsonObject &user)
{
    // A missing allowDirectMessagesFromNonFriends reads as true. Status is clamped here but not
    // tied to the hub connection.
    return QJsonObject{
        {"id", user.value("id")},
        {"username", user.value("username")},
        {"displayName", user.value("displayName")},
        {"email", user.value("email")},
        {"avatarUrl", user.value("avatarUrl")},
        {"status", normalizedPresence(user.value("status").toString(QStringLiteral("online")))},
        {"isPlatformAdmin", user.value("isPlatformAdmin").toBool()},
        {"allowDirectMessagesFromNonFriends", user.value("allowDirectMessagesFromNonFriends").toBool(true)},
        {"isBot", user.value("isBot").toBool()},
    };
}

QJsonObject userSummary(Service &service, const QJsonObject &user)
{
    return QJsonObject{
        {"userId", user.value("id")},
        {"username", user.value("username")},
        {"displayName", user.value("displayName")},
        {"avatarUrl", user.value("avatarUrl")},
        {"status", presenceOf(service, user)},
    };
}

QJsonObject findUser(Service &service, const QString &userId)
{
    return service.state().table(QStringLiteral("users")).get(userId);
}

} // namespace mirvane::devservice
