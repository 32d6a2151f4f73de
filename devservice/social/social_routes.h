#pragma once

namespace mirvane::devservice {
class Service;
void registerSocialRoutes(Service &service);
} // namespace mirvane::devservice
