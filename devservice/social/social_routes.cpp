/*
 * Registers the friend routes and then the conversation routes on one service.
 */
#include "social/social_routes.h"

namespace mirvane::devservice {

void registerFriendRoutes(Service &service);
void registerConversationRoutes(Service &service);

void registerSocialRoutes(Service &service)
{
    registerFriendRoutes(service);
    registerConversationRoutes(service);
}

} // namespace mirvane::devservice
