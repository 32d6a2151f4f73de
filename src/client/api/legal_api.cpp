/*
 * Fetches the legal document catalog with a single GET whose reply goes back to the caller.
 */
#include "client/api/legal_api.h"

#include "client/api/api_call.h"

namespace mirvane::legalApi {

ReplyTask getCatalog(RestTransport &rest)
{
    return apicall::call(rest, "GET", apicall::path(u"/legal/catalog"));
}

} // namespace mirvane::legalApi
