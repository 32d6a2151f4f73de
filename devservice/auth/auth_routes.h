#pragma once

namespace mirvane::devservice {
class Service;
// /auth/register, /auth/login, /auth/refresh, /auth/handoff/exchange and /legal/catalog.
void registerAuthRoutes(Service &service);
} // namespace mirvane::devservice
