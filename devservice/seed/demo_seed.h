#pragma once

namespace mirvane::devservice {
class Service;
// Fills an empty state with a small live workspace (users, servers, messages, friends, ...).
void seedDemo(Service &service);
} // namespace mirvane::devservice
