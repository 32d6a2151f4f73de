#pragma once

namespace mirvane::devservice {
class Service;
void registerMessageRoutes(Service &service);
} // namespace mirvane::devservice
