#pragma once
#include "client/api/api_types.h"

#include <QString>

// Invite lookup and join by code. The code is free text from links and input.
namespace mirvane::inviteApi {

ReplyTask get(RestTransport &rest, const QString &code);
// Fails with the code `invites.already_member` when the user is already in the server.
ReplyTask join(RestTransport &rest, const QString &code);

} // namespace mirvane::inviteApi
