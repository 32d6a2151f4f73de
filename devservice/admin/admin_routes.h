#pragma once

namespace mirvane::devservice {
class Service;
// Development-only tools under /dev/admin, outside the client's /api contract: revoking a
// user's platform access, text-muting a member, and looking at or cutting hub connections.
// Registered only when --admin-token is given; every call carries that token in the
// X-Admin-Token header.
void registerAdminRoutes(Service &service);
} // namespace mirvane::devservice
