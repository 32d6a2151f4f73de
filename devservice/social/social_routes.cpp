#include "social/social_routes.h"

namespace mirvane::devservice {
void registerSocialRoutes(Service &) {}
} // namespace mirvane::devservice
