#pragma once

namespace mirvane::devservice {
class Service;
// /users/me (profile, avatar, emojis) and other users' profile summaries and private notes.
void registerUserRoutes(Service &service);
} // namespace mirvane::devservice
