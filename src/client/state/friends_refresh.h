#pragma once
#include <QJsonObject>

#include <QCoroTask>

namespace mirvane {

class FriendsStore;
class RestClient;
class RestTransport;

// Views path: loads the overview and applies it; a failure applies an empty overview
// so that no stale friends are shown. Yields what was applied; a reply that arrives after
// the session ended changes nothing.
QCoro::Task<QJsonObject> refreshFriendsOverview(FriendsStore &store, RestTransport &rest);

// Hub path: loads the overview with the plain authorised request; without a session,
// on a failed call or an unreadable reply the lists stay as they were.
QCoro::Task<void> refreshFriendsOverviewFromHub(FriendsStore &store, RestClient &rest);

} // namespace mirvane
