#include "messages/message_routes.h"

namespace mirvane::devservice {
void registerMessageRoutes(Service &) {}
} // namespace mirvane::devservice
