#pragma once

namespace mirvane::devservice {
class Service;
void registerServerRoutes(Service &service);
} // namespace mirvane::devservice
