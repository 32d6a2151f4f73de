// Hub events end to end: the real hub service, stores and HubEvents signed in as mira
// against build/mirvane-devservice with the demo data, while other demo users act
// through REST. Each case is one action and the store change the event must bring.
#include "client/api/conversation_api.h"
#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/realtime/hub_connection.h"
#include "client/state/friends_refresh.h"
#include "client/state/workspace_loading.h"
#include "support/await_task.h"
#include "support/devservice_process.h"
#include "support/session_fixture.h"
#include "hub_events_rig.h"

#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

// Returns the first record whose key holds value as a string, or an empty object when none
// matches. Callers treat isEmpty() as "not found", and value("id") on a miss gives an empty
// string, so the QVERIFY after each lookup fails at once instead of in a later case.
QJsonObject findBy(const QList<QJsonObject> &records, const QString &key, const QString &value)
{
    for (const QJsonObject &record : records) {
        if (record.value(key).toString() == value)
            return record;
    }
    return {};
}

// Same search over a JSON array. It goes through json::objects first, so both overloads match by
// the same rule.
QJsonObject findBy(const QJsonArray &records, const QString &key, const QString &value)
{
    return findBy(json::objects(records), key, value);
}

} // namespace

// Qt runs these slots in declaration order against one service process and one signed-in rig, so
// the cases depend on each other. The rename, presence and ban all use Study Group, and the ban
// comes last because it takes that server away from mira.
class TestHubEventsLive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.running(), "build/mirvane-devservice did not start");
        RestActor mira(m_service.baseUrl());
        // The REST login returns the auth payload that the rig's session is seeded with below; an
        // empty object means the demo user could not sign in.
        const QJsonObject auth = mira.login("mira");
        QVERIFY(!auth.isEmpty());
        // m_me is mira's user id. Later cases use it for the mention, the friend request lookup
        // and the ban target.
        m_me = mira.userId();

        m_session = std::make_unique<SessionFixture>(m_service.baseUrl() + "/api");
        // Handing the REST auth to the fixture's session makes the rig's REST calls and hub token
        // act as mira, without a second login.
        m_session->session.storeSession(auth);
        HubServiceOptions options;
        options.connection.url = QUrl(m_service.baseUrl() + "/hubs/chat");
        // The rig gets the fixture's session, storage and API base, so its stores, REST client and
        // hub all share that one sign-in.
        m_rig = std::make_unique<HubEventsRig>(m_session->session, m_session->storage, m_session->apiBase, options);
        HubEventsRig &r = *m_rig;

        // What the workspace page would have loaded: servers, both structures, friends, conversations.
        const auto servers = awaitTask(serverApi::getAll(r.rest));
        QVERIFY(servers && servers->ok());
        r.workspace.setServers(json::objects(servers->body));
        // Servers are found by their demo names because ids are issued by the service.
        m_hq = findBy(r.workspace.servers(), "name", "Mirvane HQ").value("id").toString();
        m_study = findBy(r.workspace.servers(), "name", "Study Group").value("id").toString();
        QVERIFY(!m_hq.isEmpty() && !m_study.isEmpty());
        for (const QString &server : {m_hq, m_study}) {
            // Each server's structure is loaded into the workspace, unread and voice stores, so
            // later events find existing channels and members to change.
            const auto loaded = awaitTask(loadServerWorkspace(r.rest, {r.workspace, r.unread, r.voice}, server));
            QVERIFY(loaded && loaded->ok());
        }
        // Friends must be loaded before memberPresenceChanged and friendshipAccepted can look for
        // deniz and kaan in the friends list.
        QVERIFY(awaitTask(refreshFriendsOverviewFromHub(r.friends, r.rest)));
        const auto conversations = awaitTask(conversationApi::getAll(r.rest));
        QVERIFY(conversations && conversations->ok());
        r.conversations.setConversationSummaries(json::objects(conversations->body));

        // Mira reads #general of Mirvane HQ.
        r.workspace.setActiveServer(m_hq);
        // channels() maps a server id to its channel list.
        m_general = findBy(r.workspace.channels().value(m_hq), "name", "general").value("id").toString();
        QVERIFY(!m_general.isEmpty());
        r.workspace.setActiveChannel(m_general);
        r.workspace.setActiveTextChannel(m_general);

        // The wishes first; the start ends by joining them.
        r.hub.joinServer(m_hq);
        r.hub.joinServer(m_study);
        r.hub.joinChannel(m_general);
        // The connection gets up to 15000 ms, and the joins queued above are sent as part of this
        // start.
        QVERIFY(awaitTask(r.hub.startSignalR(), 15000));
        QCOMPARE(r.hubStatus.status(), QStringLiteral("connected"));
    }

    void serverRenamed()
    {
        RestActor deniz(m_service.baseUrl());
        QVERIFY(!deniz.login("deniz").isEmpty());
        // The rename is made by deniz through REST. Only the hub event can carry it into mira's
        // workspace store, which is polled for up to 10000 ms.
        QCOMPARE(deniz.call("PATCH", "/servers/" + m_study, QJsonObject{{"name", "Study Group II"}}).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(findBy(m_rig->workspace.servers(), "id", m_study).value("name").toString(),
                                  QStringLiteral("Study Group II"), 10000);
        // The event may change only the server entry: the selection made in initTestCase must not
        // move.
        QCOMPARE(m_rig->workspace.activeServerId(), m_hq);
        QCOMPARE(m_rig->workspace.activeChannelId(), m_general);
    }

    void memberPresenceChanged()
    {
        RestActor deniz(m_service.baseUrl());
        QVERIFY(!deniz.login("deniz").isEmpty());
        const QString denizId = deniz.userId();
        // Reads deniz's status from one server's member list; the result is empty while deniz is
        // not listed there.
        const auto statusIn = [&](const QString &server) {
            return findBy(m_rig->workspace.members().value(server), "userId", denizId).value("status").toString();
        };
        // Presence is shown only for people connected to the hub: deniz comes online first.
        HubConnectionOptions options;
        options.url = QUrl(m_service.baseUrl() + "/hubs/chat");
        const QString token = deniz.token();
        // The factory returns deniz's REST token on every call, so this second hub connection is
        // signed in as deniz.
        options.accessTokenFactory = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
        HubConnection denizHub(options);
        const auto started = awaitTask(denizHub.start(), 10000);
        // The start must finish within 10000 ms, and its result must test false, which this check
        // takes as a start without error.
        QVERIFY(started && !*started);
        QTRY_COMPARE_WITH_TIMEOUT(statusIn(m_hq), QStringLiteral("online"), 10000);

        // One status change over REST must reach both servers' member lists and mira's friends
        // list, since deniz appears in all three.
        QCOMPARE(deniz.call("PATCH", "/users/me", QJsonObject{{"status", "dnd"}}).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(statusIn(m_hq), QStringLiteral("dnd"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(statusIn(m_study), QStringLiteral("dnd"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(findBy(m_rig->friends.friends(), "userId", denizId).value("status").toString(),
                                  QStringLiteral("dnd"), 10000);
        // Stopped here so deniz's connection does not outlast this case.
        awaitTask(denizHub.stop());
    }

    void notificationForTheViewedChannelIsReadAtOnce()
    {
        RestActor arda(m_service.baseUrl());
        QVERIFY(!arda.login("arda").isEmpty());
        const RestResult sent = arda.call("POST", "/channels/" + m_general + "/messages",
                                          QJsonObject{{"content", "<@" + m_me + "> can you look at this?"}});
        // Any 2xx status is accepted.
        QCOMPARE(sent.status / 100, 2);
        const QString messageId = sent.object().value("id").toString();
        QVERIFY(!messageId.isEmpty());

        // The message arrives; the mention is read on the service without ever being listed.
        QTRY_VERIFY_WITH_TIMEOUT(!findBy(m_rig->channelMessages.messagesOf(m_general), "id", messageId).isEmpty(), 10000);
        // A separate REST login as mira reads the service's notification list, which the rig's
        // stores do not expose.
        RestActor mira(m_service.baseUrl());
        QVERIFY(!mira.login("mira").isEmpty());
        const auto serviceCopy = [&] {
            return findBy(mira.call("GET", "/notifications").array(), "messageId", messageId);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!serviceCopy().isEmpty(), 10000);
        // Because mira is viewing the channel, the service copy must turn read, while the local
        // notification store never lists it and nothing is offered.
        QTRY_VERIFY_WITH_TIMEOUT(serviceCopy().value("isRead").toBool(), 10000);
        QVERIFY(findBy(m_rig->notifications.notifications(), "messageId", messageId).isEmpty());
        QVERIFY(m_rig->offered.isEmpty());
    }

    void friendshipAccepted()
    {
        RestActor kaan(m_service.baseUrl());
        QVERIFY(!kaan.login("kaan").isEmpty());
        QVERIFY(findBy(m_rig->friends.friends(), "userId", kaan.userId()).isEmpty());
        const QJsonArray incoming = kaan.call("GET", "/friends").object().value("incomingRequests").toArray();
        QString friendshipId;
        // Looks through kaan's incoming requests for the one sent by mira. If the demo data held
        // none, friendshipId stays empty and the next check fails.
        for (const QJsonObject &request : json::objects(incoming)) {
            if (request.value("user").toObject().value("userId").toString() == m_me)
                friendshipId = request.value("friendshipId").toString();
        }
        QVERIFY(!friendshipId.isEmpty());
        QCOMPARE(kaan.call("POST", "/friends/requests/" + friendshipId + "/accept").status / 100, 2);
        // Accepting must add kaan to the friends list and drop the matching outgoing request.
        QTRY_VERIFY_WITH_TIMEOUT(!findBy(m_rig->friends.friends(), "userId", kaan.userId()).isEmpty(), 10000);
        QVERIFY(findBy(m_rig->friends.outgoingRequests(), "friendshipId", friendshipId).isEmpty());
    }

    void conversationUpdated()
    {
        QJsonObject group;
        // summaries() is keyed by conversation id. The loop keeps the last group conversation it
        // reaches.
        for (const QJsonObject &summary : m_rig->conversations.summaries()) {
            if (summary.value("type").toString() == "group")
                group = summary;
        }
        const QString groupId = group.value("id").toString();
        QVERIFY(!groupId.isEmpty());
        RestActor arda(m_service.baseUrl());
        QVERIFY(!arda.login("arda").isEmpty());
        QCOMPARE(arda.call("PATCH", "/conversations/" + groupId, QJsonObject{{"name", "Long weekend"}}).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(m_rig->conversations.summaries().value(groupId).value("name").toString(),
                                  QStringLiteral("Long weekend"), 10000);
    }

    void bannedFromAServer()
    {
        RestActor deniz(m_service.baseUrl());
        QVERIFY(!deniz.login("deniz").isEmpty());
        // Deniz bans mira from Study Group with an empty body; any 2xx is accepted.
        QCOMPARE(deniz.call("PUT", "/servers/" + m_study + "/members/" + m_me + "/ban", QJsonObject{}).status / 100, 2);
        // The ban must remove the server from the list and drop its entries in the channel and
        // member maps.
        QTRY_VERIFY_WITH_TIMEOUT(findBy(m_rig->workspace.servers(), "id", m_study).isEmpty(), 10000);
        QVERIFY(!m_rig->workspace.channels().contains(m_study));
        QVERIFY(!m_rig->workspace.members().contains(m_study));
        // The server shown stays.
        QCOMPARE(m_rig->workspace.activeServerId(), m_hq);
        QCOMPARE(m_rig->workspace.activeChannelId(), m_general);
        // No voice action may run, since mira was not in a Study Group voice channel.
        QCOMPARE(m_rig->voiceActions.calls, QStringList{});
    }

    void cleanupTestCase()
    {
        // The hub is stopped while the rig still exists. The rig is destroyed before the session
        // fixture it was built from.
        if (m_rig)
            awaitTask(m_rig->hub.stopSignalR());
        m_rig.reset();
        m_session.reset();
    }

private:
    // The dev service child process; initTestCase fails early if it is not running().
    DevserviceProcess m_service;
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<HubEventsRig> m_rig;
    QString m_me;
    // Ids of the two demo servers, filled in initTestCase and read by the later cases.
    QString m_hq;
    QString m_study;
    QString m_general;
};

// Runs without a GUI application; the event loop comes from QCoreApplication.
QTEST_GUILESS_MAIN(TestHubEventsLive)
#include "test_hub_events_live.moc"
