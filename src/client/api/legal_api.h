#pragma once
#include "client/api/api_types.h"

// The legal documents shown at registration.
namespace mirvane::legalApi {

ReplyTask getCatalog(RestTransport &rest);

} // namespace mirvane::legalApi
