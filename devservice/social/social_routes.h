#pragma once

namespace mirvane::devservice {
class Service;
// Friends, requests, blocks, user search, and direct and group conversations.
void registerSocialRoutes(Service &service);
} // namespace mirvane::devservice
