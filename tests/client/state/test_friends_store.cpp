/*
 * Tests FriendsStore, the contacts helpers and the two friends-overview refresh functions.
 * Builders at the top produce JSON records shaped like friend, person and request entries, and
 * workspaceSharing builds a server list plus per-server member lists for the shared-server
 * lookups. Store tests feed overviews and patches straight into FriendsStore. Refresh tests use
 * RefreshFixture, which seeds one friend u1 and answers each request from the scripted server with
 * whatever reply currently holds. Together they contrast the views refresh, which empties the
 * lists on an error status, with the hub refresh, which leaves them unchanged on any failure.
 */
#include "client/api/rest_client.h"
#include "client/state/contacts.h"
#include "client/state/friends_refresh.h"
#include "client/state/friends_store.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

// The username is the lowercased display name, so person("u1", "Ada") carries username "ada"; the
// profile test relies on that value staying put when a patch brings an empty username.
QJsonObject person(const QString &userId, const QString &displayName, const QString &status = "online")
{
    return QJsonObject{{"userId", userId},       {"username", displayName.toLower()}, {"displayName", displayName},
                       {"avatarUrl", QJsonValue::Null}, {"status", status}};
}

// Adds the fields only friends carry: a direct conversation id of "dm-" plus the user id, e.g.
// "dm-u1", and a fixed friendsSince timestamp.
QJsonObject friendRecord(const QString &userId, const QString &displayName, const QString &status = "online")
{
    QJsonObject record = person(userId, displayName, status);
    record.insert("directConversationId", "dm-" + userId);
    record.insert("friendsSince", "2025-05-01T00:00:00Z");
    return record;
}

QJsonObject request(const QString &friendshipId, const QJsonObject &user)
{
    return QJsonObject{{"friendshipId", friendshipId}, {"createdAt", "2026-01-01T00:00:00Z"}, {"user", user}};
}

// Every overview built here carries one outgoing request and one blocked user, which is where the
// counts of 1 for those lists come from; blockedByUsers is always empty.
QJsonObject overview(const QJsonArray &friends, const QJsonArray &incoming = {})
{
    return QJsonObject{{"friends", friends},
                       {"incomingRequests", incoming},
                       {"outgoingRequests", QJsonArray{request("f-out", person("u-out", "Out"))}},
                       {"blockedUsers", QJsonArray{person("u-blocked", "Blocked")}},
                       {"blockedByUsers", QJsonArray{}}};
}

// Collects one string field per record, in list order; a record without the key contributes an
// empty string.
QStringList field(const QList<QJsonObject> &list, const QString &key)
{
    QStringList values;
    for (const auto &entry : list)
        values << entry.value(key).toString();
    return values;
}

QJsonObject server(const QString &id, const QString &name)
{
    return QJsonObject{{"id", id}, {"name", name}};
}

// members maps a server id to that server's member records; a server with no entry counts as not
// loaded.
struct Workspace {
    QList<QJsonObject> servers;
    QHash<QString, QList<QJsonObject>> members;
    contacts::ServerMembership membership() const { return {servers, members}; }
};

// Servers "Beta", "alpha", "Çay", "Delta" and "Unloaded"; `userId` is a member of the
// first `count` loaded ones (in that order).
Workspace workspaceSharing(const QString &userId, int count)
{
    // Servers get ids s0 to s3 in the order of names, which is deliberately unsorted so the tests
    // can check the helpers sort by name.
    Workspace w;
    const QStringList names{"Beta", "alpha", "Çay", "Delta"};
    for (int i = 0; i < names.size(); ++i) {
        const QString id = QString("s%1").arg(i);
        w.servers << server(id, names[i]);
        // Each loaded server has another member, so a server the user does not share still has a
        // non-empty member list.
        QList<QJsonObject> members{QJsonObject{{"userId", "someone-else"}}};
        if (i < count)
            members << QJsonObject{{"userId", userId}};
        w.members.insert(id, members);
    }
    // Its member list is not loaded, so it never counts.
    w.servers << server("s-unloaded", "Unloaded");
    return w;
}

// The handler reads reply when each request arrives, so a test can set it after construction;
// while it is empty the handler returns std::nullopt.
struct RefreshFixture : SessionFixture {
    RestClient client{session, apiBase};
    FriendsStore store;
    std::optional<ScriptedResponse> reply;

    // The override is forwarded to SessionFixture; one test passes deadApiBase() so no reply ever
    // comes back.
    explicit RefreshFixture(const QString &apiBaseOverride = {}) : SessionFixture(apiBaseOverride)
    {
        server.setHandler([this](const RecordedRequest &) { return reply; });
        // Seeding friend u1 lets each refresh case tell lists that were kept apart from lists that
        // were replaced or emptied.
        store.applyOverview(overview(QJsonArray{friendRecord("u1", "Old friend")}));
    }
};

} // namespace

class TestFriendsStore : public QObject {
    Q_OBJECT
private slots:
    void applyOverviewReplacesTheLists()
    {
        FriendsStore store;
        // Loading is set first so the test can see applyOverview clear it and mark the overview as
        // loaded.
        store.setOverviewLoading(true);
        QSignalSpy friends(&store, &FriendsStore::friendsChanged);
        // The entries 7 and "junk" are not objects and must be dropped rather than turned into
        // empty friends.
        store.applyOverview(overview(QJsonArray{friendRecord("u1", "Ada"), 7, "junk"},
                                     QJsonArray{request("f1", person("u2", "Bob"))}));
        QCOMPARE(field(store.friends(), "userId"), QStringList{"u1"}); // non-records dropped
        QCOMPARE(store.incomingRequests().size(), 1);
        QCOMPARE(store.outgoingRequests().size(), 1);
        QCOMPARE(store.blockedUsers().size(), 1);
        QVERIFY(store.overviewLoaded());
        QVERIFY(!store.overviewLoading());
        // Replacing all the lists at once emits friendsChanged a single time.
        QCOMPARE(friends.count(), 1);

        // A malformed overview reads as empty lists.
        store.applyOverview(QJsonObject{{"friends", "nope"}});
        QVERIFY(store.friends().isEmpty());
        QVERIFY(store.outgoingRequests().isEmpty());
    }

    void statusRemovalAndReset()
    {
        FriendsStore store;
        store.applyOverview(overview(QJsonArray{friendRecord("u1", "Ada"), friendRecord("u2", "Bob")}));
        // Only u2's status changes; the order of the list is kept.
        store.updateFriendStatus("u2", "dnd");
        QCOMPARE(field(store.friends(), "status"), (QStringList{"online", "dnd"}));
        store.removeFriend("u1");
        QCOMPARE(field(store.friends(), "userId"), QStringList{"u2"});
        store.setSearchQuery("bo");
        store.setSearchResults({person("u9", "Bobby")});
        store.setSearchLoading(true);
        store.clearSearch();
        QVERIFY(store.searchQuery().isEmpty() && store.searchResults().isEmpty() && !store.searchLoading());
        // A query set after clearSearch must still be cleared by reset, which also clears the
        // search state along with the lists.
        store.setSearchQuery("kept");
        store.reset();
        QVERIFY(store.friends().isEmpty() && store.outgoingRequests().isEmpty() && store.blockedUsers().isEmpty());
        QVERIFY(!store.overviewLoaded() && store.searchQuery().isEmpty());
    }

    void profileUpdateReachesEveryList()
    {
        FriendsStore store;
        store.applyOverview(QJsonObject{{"friends", QJsonArray{friendRecord("u1", "Ada")}},
                                        {"incomingRequests", QJsonArray{request("f1", person("u1", "Ada"))}},
                                        {"blockedUsers", QJsonArray{person("u1", "Ada")}},
                                        {"blockedByUsers", QJsonArray{person("u2", "Bob")}}});
        store.setSearchResults({person("u1", "Ada")});
        // The patch mixes a new displayName, a null avatarUrl, an empty username and an extra bio
        // key, so each list's merge rule shows up separately.
        const QJsonObject patch{{"displayName", "Ada L."}, {"avatarUrl", QJsonValue::Null}, {"username", ""}, {"bio", "x"}};
        store.updateUserProfile("u1", patch);

        const QJsonObject friendEntry = store.friends().first();
        QCOMPARE(friendEntry.value("displayName").toString(), QString("Ada L."));
        QCOMPARE(friendEntry.value("bio").toString(), QString("x")); // friends take the whole patch
        QVERIFY(friendEntry.value("username").toString().isEmpty());
        // The request's nested user takes the new displayName but neither the empty username nor
        // the bio key.
        const QJsonObject requestUser = store.incomingRequests().first().value("user").toObject();
        QCOMPARE(requestUser.value("displayName").toString(), QString("Ada L."));
        QCOMPARE(requestUser.value("username").toString(), QString("ada")); // empty values do not replace
        QVERIFY(!requestUser.contains("bio"));
        QCOMPARE(store.blockedUsers().first().value("displayName").toString(), QString("Ada L."));
        QCOMPARE(store.searchResults().first().value("displayName").toString(), QString("Ada L."));
        // blockedByUsers holds only u2, so the patch is matched by user id and never applied to
        // other users.
        QCOMPARE(store.blockedByUsers().first().value("displayName").toString(), QString("Bob"));
    }

    // Shared servers come back sorted by name without regard to case, e.g. "alpha" before "Beta".
    // The label shows one or two names in full; with three or more it shows the first two and "+N"
    // for the rest, so four shared servers give "alpha, Beta +2". The empty case has its own fixed
    // text.
    void sharedServerLabel_data()
    {
        QTest::addColumn<int>("shared");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << 0 << QStringList{} << "Ortak sunucu yok";
        QTest::newRow("one") << 1 << QStringList{"Beta"} << "Beta";
        QTest::newRow("two") << 2 << QStringList{"alpha", "Beta"} << "alpha ve Beta";
        QTest::newRow("three") << 3 << QStringList{"alpha", "Beta", "Çay"} << "alpha, Beta +1";
        QTest::newRow("four") << 4 << QStringList{"alpha", "Beta", "Çay", "Delta"} << "alpha, Beta +2";
    }
    void sharedServerLabel()
    {
        QFETCH(int, shared);
        QFETCH(QStringList, names);
        QFETCH(QString, label);
        Workspace w = workspaceSharing("u1", shared);
        w.members["s-unloaded-but-listed"] = {QJsonObject{{"userId", "u1"}}}; // no such server: ignored
        // sharedServers walks the server list, so a member entry keyed by an id missing from that
        // list is never reached.
        const QList<QJsonObject> servers = contacts::sharedServers("u1", w.membership());
        QCOMPARE(field(servers, "name"), names);
        QCOMPARE(contacts::sharedServerLabel(servers), label);
    }

    // The expected order ranks online, then idle, then dnd, then offline; "busy" is unknown and
    // ends up as offline. Within a rank, names compare without accents ("ÁBC" before "zed"), by
    // number ("item2" before "item10"), and "Ömer" after "Ada".
    void friendContactsSortByPresenceThenName()
    {
        const QList<QJsonObject> friends{
            friendRecord("1", "zed", "online"),    friendRecord("2", "item10", "idle"),
            friendRecord("3", "Ömer", "busy"),     friendRecord("4", "item2", "idle"),
            friendRecord("5", "Ada", "offline"),   friendRecord("6", "ÁBC", "online"),
            friendRecord("7", "Dora", "dnd"),
        };
        const Workspace w = workspaceSharing("1", 2);
        const QList<QJsonObject> list = contacts::friendContacts(friends, w.membership());
        QCOMPARE(field(list, "displayName"), (QStringList{"ÁBC", "zed", "item2", "item10", "Dora", "Ada", "Ömer"}));
        QCOMPARE(list.last().value("status").toString(), QString("offline")); // unknown status
        // zed has user id "1", which shares s0 ("Beta") and s1 ("alpha"), so its label lists both
        // in sorted order.
        const QJsonObject zed = list.at(1);
        QVERIFY(zed.value("isFriend").toBool());
        QCOMPARE(zed.value("directConversationId").toString(), QString("dm-1"));
        QCOMPARE(zed.value("sharedServerLabel").toString(), QString("alpha ve Beta"));
        QCOMPARE(zed.value("sharedServers").toArray().size(), 2);
    }

    void contactForAnyone()
    {
        const QList<QJsonObject> friends{friendRecord("f", "Friend")};
        const Workspace w = workspaceSharing("x", 1);
        // The stranger's unknown status becomes offline, the given direct conversation id is used
        // as is, and sharing only s0 gives the single name "Beta".
        const QJsonObject stranger = contacts::contactFor(person("x", "Stranger", "weird"), friends,
                                                          std::optional<QString>("dm-x"), w.membership());
        QVERIFY(!stranger.value("isFriend").toBool());
        QVERIFY(stranger.value("friendsSince").isNull());
        QCOMPARE(stranger.value("directConversationId").toString(), QString("dm-x"));
        QCOMPARE(stranger.value("status").toString(), QString("offline"));
        QCOMPARE(stranger.value("sharedServerLabel").toString(), QString("Beta"));
        // Without a conversation id the field is present but null.
        QVERIFY(contacts::contactFor(person("x", "Stranger"), friends, std::nullopt, w.membership())
                    .value("directConversationId")
                    .isNull());
        // When the user id matches a friend record, isFriend is set and friendsSince is copied
        // from that record.
        const QJsonObject known = contacts::contactFor(person("f", "Friend"), friends, std::nullopt, w.membership());
        QVERIFY(known.value("isFriend").toBool());
        QCOMPARE(known.value("friendsSince").toString(), QString("2025-05-01T00:00:00Z"));
    }

    void viewsRefreshAppliesOrEmpties_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("friends");
        QTest::newRow("success") << 200 << QStringList{"u2"};
        QTest::newRow("server error") << 500 << QStringList{};
        QTest::newRow("not found") << 404 << QStringList{};
    }
    void viewsRefreshAppliesOrEmpties()
    {
        QFETCH(int, status);
        QFETCH(QStringList, friends);
        RefreshFixture f;
        f.signIn(makeJwt(4102444800));
        // The same overview body goes with every status, so the rows show that the views refresh
        // applies the body only on success.
        f.reply = ScriptedResponse::json(status, overview(QJsonArray{friendRecord("u2", "New")}));
        QSignalSpy loading(&f.store, &FriendsStore::overviewLoadingChanged);
        // The refresh still yields a result for the error statuses; its friends array has the same
        // length as the list that was applied.
        const auto applied = awaitTask(refreshFriendsOverview(f.store, f.client));
        QVERIFY(applied);
        QCOMPARE(field(f.store.friends(), "userId"), friends);
        QCOMPARE(applied->value("friends").toArray().size(), friends.size());
        QVERIFY(!f.store.overviewLoading());
        // Loading is raised when the refresh starts and cleared when it ends, giving exactly two
        // change signals.
        QCOMPARE(loading.count(), 2); // set, then cleared
        QCOMPARE(f.server.requests().first().path, QString("/api/friends"));
    }

    void hubRefreshKeepsListsOnFailure_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("friends");
        // The valid body is serialized once and reused by every row, so only status, body and
        // session differ between rows.
        const QByteArray good = QJsonDocument(overview(QJsonArray{friendRecord("u2", "New")})).toJson();
        QTest::newRow("success") << true << 200 << good << QStringList{"u2"};
        QTest::newRow("server error") << true << 500 << good << QStringList{"u1"};
        // A 200 status with a body that is not JSON must be treated like a failure.
        QTest::newRow("unreadable reply") << true << 200 << QByteArray("<html>") << QStringList{"u1"};
        // Without a session the hub refresh sends no request at all, as the request count in the
        // test confirms.
        QTest::newRow("no session") << false << 200 << good << QStringList{"u1"};
    }
    void hubRefreshKeepsListsOnFailure()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, friends);
        RefreshFixture f;
        if (signedIn)
            f.signIn(makeJwt(4102444800));
        // Raw bytes are sent here rather than a JSON helper, so the unreadable body can be
        // scripted.
        f.reply = ScriptedResponse{status, body};
        QVERIFY(awaitTask(refreshFriendsOverviewFromHub(f.store, f.client)));
        QCOMPARE(field(f.store.friends(), "userId"), friends);
        QCOMPARE(f.server.requests().size(), signedIn ? 1 : 0);
    }

    void hubRefreshWithoutReplyKeepsLists()
    {
        // With the dead API base no reply ever arrives, and the hub refresh must still finish and
        // keep u1.
        RefreshFixture f(deadApiBase());
        f.signIn(makeJwt(4102444800));
        QVERIFY(awaitTask(refreshFriendsOverviewFromHub(f.store, f.client)));
        QCOMPARE(field(f.store.friends(), "userId"), QStringList{"u1"});
    }
};

QTEST_GUILESS_MAIN(TestFriendsStore)
#include "test_friends_store.moc"
