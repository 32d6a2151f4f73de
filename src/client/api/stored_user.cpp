/*
 * Rewrites each known member of the stored user through the json readers so it has a usable value,
 * leaving any other members untouched.
 */
#include "client/api/stored_user.h"

#include "client/api/json_read.h"

namespace mirvane {

std::optional<QJsonObject> storedUserWithDefaults(const QJsonValue &stored)
{
    if (!stored.isObject())
        return std::nullopt;
    QJsonObject user = stored.toObject();
    // Each insert overwrites the key with the reader's result, so a valid stored value is written
    // back as it was and a missing one becomes the reader's fallback.
    for (const QString key : {QStringLiteral("id"), QStringLiteral("username"),
                              QStringLiteral("displayName"), QStringLiteral("email")})
        user.insert(key, json::text(user, key));
    user.insert(u"avatarUrl", json::textOrNull(user, u"avatarUrl"));
    user.insert(u"status", json::presence(user));
    user.insert(u"isPlatformAdmin", json::boolean(user, u"isPlatformAdmin", false));
    // Defaults to true when absent, the opposite of isPlatformAdmin's default.
    user.insert(u"allowDirectMessagesFromNonFriends",
                json::boolean(user, u"allowDirectMessagesFromNonFriends", true));
    return user;
}

} // namespace mirvane
