#pragma once

#include <QString>
#include <QStringList>

namespace mirvane::devservice {

class Service;

// Tells the user's servers and friends their current presence.
void broadcastPresence(Service &service, const QString &userId);
// UserProfileUpdated to the user, their servers, friends and conversation partners.
void broadcastProfile(Service &service, const QString &userId);
// Ids of the user's accepted friends.
QStringList friendIdsOf(Service &service, const QString &userId);

} // namespace mirvane::devservice
