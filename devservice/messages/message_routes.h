#pragma once

namespace mirvane::devservice {
class Service;
// Channel and conversation messages (pages, context, send, edit, delete, reactions, reports),
// channel pins, search, read state, attachments and commands, and notifications.
void registerMessageRoutes(Service &service);
// Pins, search, read state, attachment sessions and addresses, commands, others' reactions.
void registerChannelOnlyRoutes(Service &service);
// Link previews from a local table (no outside fetches).
void registerLinkPreviewRoutes(Service &service);
} // namespace mirvane::devservice
