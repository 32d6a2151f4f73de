#pragma once

namespace mirvane::devservice {
class Service;
// Fills an empty state with a lived-in workspace (users, servers, messages, friends, ...).
void seedDemo(Service &service);
// Seats the demo's voice occupants again (voice rooms are not kept across starts).
void restoreDemoVoice(Service &service);
} // namespace mirvane::devservice
