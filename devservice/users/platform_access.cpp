/*
 * Sets or clears a user's platform ban flag and saves the state. On a new ban it also notifies and
 * then disconnects the user's live hub connections.
 */
#include "users/platform_access.h"

#include "core/service.h"
#include "hub/hub.h"

#include <QJsonObject>

namespace mirvane::devservice {

bool setPlatformAccess(Service &service, const QString &userId, bool allowed)
{
    QJsonObject user = service.state().table("users").get(userId);
    // An unknown user gives false; the flag is written for any known user, even when it does not
    // change, and the call returns true.
    if (user.isEmpty())
        return false;
    const bool wasBanned = user.value("isPlatformBanned").toBool();
    user.insert("isPlatformBanned", !allowed);
    service.state().table("users").put(user);
    service.state().changed();
    // The event and the close happen only when a user who was not banned becomes banned. The event
    // goes out before the close, so open clients can receive it.
    if (!allowed && !wasBanned) {
        service.events().toUsers({userId}, QStringLiteral("PlatformAccessRevoked"), QJsonObject{{"userId", userId}});
        // Not a reconnectable close: the client signs out, and its tokens no longer work anyway.
        service.hub().closeUser(userId, QStringLiteral("Connection closed with an error. Access to the platform was revoked."), false);
    }
    return true;
}

} // namespace mirvane::devservice
