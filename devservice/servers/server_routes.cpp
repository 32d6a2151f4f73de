#include "servers/server_routes.h"

namespace mirvane::devservice {
void registerServerRoutes(Service &) {}
} // namespace mirvane::devservice
