#pragma once

namespace mirvane::devservice {
class Service;
// The nine client methods (groups, typing, ping) and presence on connect and disconnect.
void registerHubMethods(Service &service);
} // namespace mirvane::devservice
