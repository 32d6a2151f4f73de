#pragma once
#include "client/api/api_types.h"

#include <QString>

// Friends overview, user search, requests, removal and blocks.
namespace mirvane::friendsApi {

ReplyTask getOverview(RestTransport &rest);
ReplyTask search(RestTransport &rest, const QString &query);
// Callers do not read the replies of the calls below.
OutcomeTask sendRequest(RestTransport &rest, const QString &targetUserId);
OutcomeTask acceptRequest(RestTransport &rest, const QString &friendshipId);
OutcomeTask rejectRequest(RestTransport &rest, const QString &friendshipId);
OutcomeTask cancelRequest(RestTransport &rest, const QString &friendshipId);
OutcomeTask removeFriend(RestTransport &rest, const QString &userId);
OutcomeTask blockUser(RestTransport &rest, const QString &targetUserId);
OutcomeTask unblockUser(RestTransport &rest, const QString &userId);

} // namespace mirvane::friendsApi
