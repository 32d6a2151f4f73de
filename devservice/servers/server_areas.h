#pragma once

namespace mirvane::devservice {
class Service;
void registerChannelRoutes(Service &service); // channels, categories, layout, overwrites
void registerRoleRoutes(Service &service);    // roles, their order, members' roles
void registerMemberRoutes(Service &service);  // member lists, directory, mention preference
void registerInviteRoutes(Service &service);  // server invites, lookup and join
void registerModerationRoutes(Service &service);
void registerMediaRoutes(Service &service);      // icon, background, custom emojis // mute, timeout, ban, kick, move, bans, log
} // namespace mirvane::devservice
