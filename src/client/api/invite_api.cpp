/*
 * Looks up an invite by code and joins through it, each as one call whose reply goes back to the
 * caller; the code fills the path placeholder.
 */
#include "client/api/invite_api.h"

#include "client/api/api_call.h"

namespace mirvane::inviteApi {

using namespace apicall;

ReplyTask get(RestTransport &rest, const QString &code)
{
    return call(rest, "GET", path(u"/invites/{code}", {code}));
}

ReplyTask join(RestTransport &rest, const QString &code)
{
    return call(rest, "POST", path(u"/invites/{code}/join", {code}));
}

} // namespace mirvane::inviteApi
