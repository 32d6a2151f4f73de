/*
 * Maps each friends operation to one REST call on the given transport. Reads go through call and
 * hand the reply back to the caller, while every change goes through callDiscarding so only its
 * outcome is kept. Ids fill the braces of each path template in the order given.
 */
#include "client/api/friends_api.h"

#include "client/api/api_call.h"

namespace mirvane::friendsApi {

using namespace apicall;

ReplyTask getOverview(RestTransport &rest)
{
    return call(rest, "GET", path(u"/friends"));
}

ReplyTask search(RestTransport &rest, const QString &query)
{
    // The query text is passed unchanged as the q item; no trimming or checks happen here.
    return call(rest, "GET", path(u"/friends/search"), std::nullopt, {{"q", query}});
}

OutcomeTask sendRequest(RestTransport &rest, const QString &targetUserId)
{
    return callDiscarding(rest, "POST", path(u"/friends/requests"), QJsonObject{{"targetUserId", targetUserId}});
}

OutcomeTask acceptRequest(RestTransport &rest, const QString &friendshipId)
{
    return callDiscarding(rest, "POST", path(u"/friends/requests/{friendshipId}/accept", {friendshipId}));
}

OutcomeTask rejectRequest(RestTransport &rest, const QString &friendshipId)
{
    return callDiscarding(rest, "POST", path(u"/friends/requests/{friendshipId}/reject", {friendshipId}));
}

OutcomeTask cancelRequest(RestTransport &rest, const QString &friendshipId)
{
    // Withdrawing a request uses DELETE on the request's own path, rather than an action suffix
    // like accept and reject use.
    return callDiscarding(rest, "DELETE", path(u"/friends/requests/{friendshipId}", {friendshipId}));
}

OutcomeTask removeFriend(RestTransport &rest, const QString &userId)
{
    return callDiscarding(rest, "DELETE", path(u"/friends/{userId}", {userId}));
}

OutcomeTask blockUser(RestTransport &rest, const QString &targetUserId)
{
    // Blocking posts the target in the body, while unblocking puts the user id in the path.
    return callDiscarding(rest, "POST", path(u"/friends/blocks"), QJsonObject{{"targetUserId", targetUserId}});
}

OutcomeTask unblockUser(RestTransport &rest, const QString &userId)
{
    return callDiscarding(rest, "DELETE", path(u"/friends/blocks/{userId}", {userId}));
}

} // namespace mirvane::friendsApi
