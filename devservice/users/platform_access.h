#pragma once

#include <QString>

namespace mirvane::devservice {

class Service;

// Grants or revokes a user's access to the whole platform. Revoking tells the user's open hub
// connections (PlatformAccessRevoked), then closes them; from then on their access and
// refresh tokens are refused. False for an unknown user.
bool setPlatformAccess(Service &service, const QString &userId, bool allowed);

} // namespace mirvane::devservice
