#include "client/state/friends_refresh.h"

#include "client/api/friends_api.h"
#include "client/api/http_exchange.h"
#include "client/api/rest_client.h"
#include "client/state/friends_store.h"

namespace mirvane {

namespace {

// The hub path needs the address itself: it bypasses the catalogue's session handling.
ApiRequest overviewRequest()
{
    ApiRequest request;
    request.method = QByteArrayLiteral("GET");
    request.path = QStringLiteral("/friends");
    return request;
}

} // namespace

QCoro::Task<QJsonObject> refreshFriendsOverview(FriendsStore &store, RestTransport &rest)
{
    const SessionTicket ticket = rest.sessionTicket();
    store.setOverviewLoading(true);
    const ApiReply reply = co_await friendsApi::getOverview(rest);
    if (!ticket.isCurrent())
        co_return QJsonObject(); // signed out meanwhile: the store was reset and stays so
    const QJsonObject overview = reply.ok() && reply.body.isObject() ? reply.body.toObject() : QJsonObject();
    store.applyOverview(overview); // also clears the loading flag
    co_return overview;
}

QCoro::Task<void> refreshFriendsOverviewFromHub(FriendsStore &store, RestClient &rest)
{
    const SessionTicket ticket = rest.sessionTicket();
    const auto result = co_await rest.authorizedFetch(rest.urlFor(overviewRequest()), FetchRequest{});
    if (!ticket.isCurrent() || !result || !result->ok())
        co_return;
    const QJsonValue body = parseJsonBody(result->body);
    if (body.isObject())
        store.applyOverview(body.toObject());
}

} // namespace mirvane
