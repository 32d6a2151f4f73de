#pragma once

namespace mirvane::devservice {

class Service;

// POST /dev/media/webhook: the media server's room events (signed with the media key and
// secret), which keep the voice state records and hub voice events in step with who is
// really connected. Only present when a media key and secret are configured.
void registerMediaWebhook(Service &service);

} // namespace mirvane::devservice
