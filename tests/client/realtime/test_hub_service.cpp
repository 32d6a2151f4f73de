/*
 * Integration tests for HubService against a fake hub on loopback and a scripted REST server. They
 * cover joining and leaving servers, channels and conversations, rejoining after drops and
 * restarts, presence publishing, token refresh after a refused negotiate, latency probing, typing
 * and session hooks. Each slot builds a Rig, which wires the service to a signed-in session, a
 * RestClient and a HubStatusStore and records every status the store reaches and every own-member
 * status the service announces. Tests act through the service's public calls, then inspect the
 * invocations the hub recorded, the REST requests logged and the store's state, mostly through
 * QTRY macros because the service works on the event loop.
 */
#include "client/api/rest_client.h"
#include "client/realtime/hub_service.h"
#include "client/state/hub_status_store.h"
#include "support/await_task.h"
#include "support/fake_hub.h"
#include "support/session_fixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;
using namespace mirvane::test;
using namespace std::chrono_literals;

namespace {

// Server ids; calls() prints them as the single argument of each join or leave.
const QString S1 = QStringLiteral("server-1");
const QString S2 = QStringLiteral("server-2");
const QString S3 = QStringLiteral("server-3");

// The five reconnect delays add up to 0+50+100+150+200 = 500 ms, with the first attempt immediate,
// so drop tests finish fast.
HubServiceOptions optionsFor(const FakeHub &hub)
{
    HubServiceOptions options;
    options.connection.url = hub.url();
    options.connection.handshakeTimeout = 2000ms;
    options.connection.reconnectDelays = {0ms, 50ms, 100ms, 150ms, 200ms};
    options.latencyProbePeriod = 60s;  // probes beyond the first only where a test asks
    // typingEntriesExpireAfterTheLastEvent measures its timings against this 800 ms lifetime.
    options.typingLifetime = 800ms;
    return options;
}

// A signed-in session, a REST server that takes presence updates, a hub on loopback and
// the service under test, with the own member statuses it announced.
struct Rig {
    // Members are built in declaration order, and the constructor reads hub.url(), session.session
    // and rest while building rest and service, so those members must stay declared first.
    // Destruction runs in reverse, so the service goes before the hub and the session.
    FakeHub hub;
    SessionFixture session;
    RestClient rest;
    HubStatusStore store;
    HubService service;
    // Returned by the presence-preference callback; a test may change it before starting.
    QString preference = QStringLiteral("online");
    // HTTP statuses the scripted server answers for the presence PATCH and for the token refresh.
    int presenceStatus = 200;
    int refreshStatus = 200;
    // Runs inside the refresh handler, so a test can change the hub's negotiate behaviour between
    // the refused attempt and the retry.
    std::function<void()> onRefresh;
    // ownStatuses collects ownMemberStatusChanged values; statuses collects the store's status
    // after each statusChanged.
    QStringList ownStatuses;
    QStringList statuses;

    explicit Rig(const std::function<void(HubServiceOptions &)> &adjust = {})
        : rest(session.session, session.apiBase)
        , service(session.session, rest, store, adjusted(optionsFor(hub), adjust))
    {
        hub.answerInvocations = true;
        // Routing by path: the presence update answers presenceStatus with an empty object, the
        // refresh runs onRefresh and answers refreshStatus with a new token pair, and anything
        // else gets 404.
        session.server.setHandler([this](const RecordedRequest &request) -> std::optional<ScriptedResponse> {
            if (request.path == QStringLiteral("/api/users/me"))
                return ScriptedResponse::json(presenceStatus, QJsonObject{});
            if (request.path == QStringLiteral("/api/auth/refresh")) {
                if (onRefresh)
                    onRefresh();
                return ScriptedResponse::json(refreshStatus, makeAuthReply(jwtExpiringIn(3600, QStringLiteral("renewed")),
                                                                           QStringLiteral("refresh-2")));
            }
            return ScriptedResponse{404, {}};
        });
        // The callback reads preference at call time, so later changes to the field are seen.
        service.setPresencePreference([this] { return preference; });
        QObject::connect(&service, &HubService::ownMemberStatusChanged,
                         [this](const QString &status) { ownStatuses << status; });
        QObject::connect(&store, &HubStatusStore::statusChanged, [this] { statuses << store.status(); });
        // Signs in last, once the handler and both signal connections are in place.
        session.signIn(jwtExpiringIn(3600));
    }

    // Static so it can run in the member initializer list before the service exists; it applies
    // the test's tweak to a copy of the defaults.
    static HubServiceOptions adjusted(HubServiceOptions options, const std::function<void(HubServiceOptions &)> &adjust)
    {
        if (adjust)
            adjust(options);
        return options;
    }

    // Awaits the start task and returns its result.
    bool start() { return awaitTask(service.startSignalR()); }

    // The hub method calls (Ping aside) as "Method(argument)", in the order they arrived.
    QStringList calls(bool withPing = false) const
    {
        QStringList list;
        for (const QJsonObject &record : hub.records) {
            // Only type 1 records (invocations) are listed; other record types are skipped.
            if (record.value(QStringLiteral("type")).toInt() != 1)
                continue;
            const QString target = record.value(QStringLiteral("target")).toString();
            if (target == QStringLiteral("Ping") && !withPing)
                continue;
            const QJsonArray arguments = record.value(QStringLiteral("arguments")).toArray();
            // Only the first argument is shown, read as a string; an empty argument list gives
            // empty parentheses, as in Ping().
            list << target + QLatin1Char('(') + (arguments.isEmpty() ? QString() : arguments.at(0).toString()) +
                        QLatin1Char(')');
        }
        return list;
    }
    // Count the logged requests to each REST path.
    qsizetype presenceUpdates() const { return session.server.requestsTo(QStringLiteral("/api/users/me")).size(); }
    qsizetype refreshes() const { return session.server.requestsTo(QStringLiteral("/api/auth/refresh")).size(); }
};

// Used where the service does not fix the relative order, such as joins of several servers.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// displayName is the upper-cased id, so it differs from username.
QJsonObject typingEntry(const QString &scope, const QString &user)
{
    return QJsonObject{{QStringLiteral("channelId"), scope},
                       {QStringLiteral("userId"), user},
                       {QStringLiteral("username"), user},
                       {QStringLiteral("displayName"), user.toUpper()}};
}

// A scope missing from the store gives an empty array, so the result is false.
bool isTyping(const HubStatusStore &store, const QString &scope, const QString &user)
{
    for (const QJsonValue &entry : store.typing().value(scope).toArray()) {
        if (entry.toObject().value(QStringLiteral("userId")).toString() == user)
            return true;
    }
    return false;
}

} // namespace

class TestHubService : public QObject {
    Q_OBJECT
private slots:
    // A join made before any start opens a connection, and the explicit start then awaits that
    // same attempt, so only one socket exists. The slot checks the group join, the PATCH carrying
    // the bearer token and the chosen status, the announced own status, a first latency value and
    // the exact status sequence.
    void startJoinsDesiredGroupsAndPublishesPresence()
    {
        Rig rig;
        QVERIFY(rig.hub.listening());
        rig.preference = QStringLiteral("dnd");
        rig.service.joinServer(S1);  // no connection yet: starts one
        QVERIFY(rig.start());        // shares the start in progress
        QCOMPARE(rig.hub.socketCount(), 1);
        QCOMPARE(rig.store.status(), QStringLiteral("connected"));
        QCOMPARE(rig.calls(), QStringList{QStringLiteral("JoinServer(server-1)")});
        // Presence is published some time after connecting, hence QTRY.
        QTRY_COMPARE(rig.presenceUpdates(), 1);
        const RecordedRequest patch = rig.session.server.requestsTo(QStringLiteral("/api/users/me")).at(0);
        QCOMPARE(patch.method, QByteArray("PATCH"));
        QCOMPARE(patch.json().toObject(), QJsonObject({{QStringLiteral("status"), QStringLiteral("dnd")}}));
        QVERIFY(patch.header("Authorization").startsWith("Bearer "));
        QTRY_COMPARE(rig.ownStatuses, QStringList{QStringLiteral("dnd")});
        QTRY_VERIFY(rig.store.latencyMs().has_value());
        QVERIFY(*rig.store.latencyMs() >= 0);
        // Exactly connecting then connected, with no repeated or intermediate state.
        QCOMPARE(rig.statuses, (QStringList{QStringLiteral("connecting"), QStringLiteral("connected")}));

        // Starting again while connected only resyncs.
        QVERIFY(rig.start());
        // Still one socket: the second start opened no connection.
        QCOMPARE(rig.hub.socketCount(), 1);
    }

    // A join, a start whose task is ignored and a channel join all happen before the awaited
    // start, yet there is a single negotiate and a single socket. The server join is still sent
    // before the channel join.
    void concurrentStartsShareOneAttempt()
    {
        Rig rig;
        rig.service.joinServer(S1);
        rig.service.startSignalR();
        rig.service.joinChannel(QStringLiteral("channel-1"));
        QVERIFY(rig.start());
        QCOMPARE(rig.hub.negotiateUrls.size(), 1);
        QCOMPARE(rig.hub.socketCount(), 1);
        QTRY_COMPARE(rig.calls(), (QStringList{QStringLiteral("JoinServer(server-1)"),
                                               QStringLiteral("JoinChannel(channel-1)")}));
    }

    // Known preferences are published as they are; an unknown or empty one becomes online. A 500
    // reply to the PATCH still announces the chosen status and leaves the connection connected.
    void presencePreferencePublished_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<int>("replyStatus");
        QTest::addColumn<QString>("published");
        QTest::newRow("idle") << QStringLiteral("idle") << 200 << QStringLiteral("idle");
        QTest::newRow("unknown value counts as online") << QStringLiteral("away") << 200 << QStringLiteral("online");
        QTest::newRow("none counts as online") << QString() << 200 << QStringLiteral("online");
        QTest::newRow("refused update is ignored") << QStringLiteral("offline") << 500 << QStringLiteral("offline");
    }
    void presencePreferencePublished()
    {
        QFETCH(QString, preference);
        QFETCH(int, replyStatus);
        QFETCH(QString, published);
        Rig rig;
        rig.preference = preference;
        rig.presenceStatus = replyStatus;
        QVERIFY(rig.start());
        // One announcement only, equal to the published value.
        QTRY_COMPARE(rig.ownStatuses, QStringList{published});
        QCOMPARE(rig.session.server.requestsTo(QStringLiteral("/api/users/me")).at(0).json().toObject(),
                 QJsonObject({{QStringLiteral("status"), published}}));
        QCOMPARE(rig.store.status(), QStringLiteral("connected"));
    }

    // Every row expects join a, leave a, join b, leave b. Joining a second channel or conversation
    // leaves the current one first, and leaving an id that is no longer current sends nothing.
    void switchingLeavesBeforeJoining_data()
    {
        QTest::addColumn<bool>("conversation");
        QTest::addColumn<bool>("waitBetween");
        QTest::addColumn<QStringList>("expected");
        const auto rows = [](const QString &kind) {
            return QStringList{QStringLiteral("Join%1(a)").arg(kind), QStringLiteral("Leave%1(a)").arg(kind),
                               QStringLiteral("Join%1(b)").arg(kind), QStringLiteral("Leave%1(b)").arg(kind)};
        };
        QTest::newRow("channel") << false << true << rows(QStringLiteral("Channel"));
        QTest::newRow("conversation") << true << true << rows(QStringLiteral("Conversation"));
        // B is wanted while the hub has not yet answered for A: A is still left first.
        QTest::newRow("channel, before the hub answered") << false << false << rows(QStringLiteral("Channel"));
        QTest::newRow("conversation, before the hub answered") << true << false << rows(QStringLiteral("Conversation"));
    }
    void switchingLeavesBeforeJoining()
    {
        QFETCH(bool, conversation);
        QFETCH(bool, waitBetween);
        QFETCH(QStringList, expected);
        Rig rig;
        QVERIFY(rig.start());
        const auto join = [&](const QString &id) {
            conversation ? rig.service.joinConversation(id) : rig.service.joinChannel(id);
        };
        join(QStringLiteral("a"));
        // With waitBetween the hub has seen the join for a before b is asked for; without it, b
        // follows a at once.
        if (waitBetween)
            QTRY_COMPARE(rig.calls().size(), 1);
        join(QStringLiteral("b"));
        // Three calls: join a, leave a, join b.
        QTRY_COMPARE(rig.calls().size(), 3);
        // Leaving one that is not the current one changes nothing; leaving the current one leaves it.
        conversation ? rig.service.leaveConversation(QStringLiteral("a")) : rig.service.leaveChannel(QStringLiteral("a"));
        conversation ? rig.service.leaveConversation(QStringLiteral("b")) : rig.service.leaveChannel(QStringLiteral("b"));
        QTRY_COMPARE(rig.calls(), expected);
        // An extra wait shows that no late or duplicate call follows.
        QTest::qWait(50);
        QCOMPARE(rig.calls(), expected);
    }

    void leavingBeforeTheHubConfirmedTheJoin_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("channel") << QStringLiteral("Channel");
        QTest::newRow("conversation") << QStringLiteral("Conversation");
    }
    // holdMethods stops the hub answering the join, so the leave arrives while the join is still
    // unconfirmed. The test then sends the completion itself, and the service must leave only
    // after that.
    void leavingBeforeTheHubConfirmedTheJoin()
    {
        QFETCH(QString, kind);
        Rig rig;
        QVERIFY(rig.start());
        rig.hub.holdMethods = {QStringLiteral("Join") + kind};
        const QString id = QStringLiteral("a");
        kind == QStringLiteral("Channel") ? rig.service.joinChannel(id) : rig.service.joinConversation(id);
        QTRY_COMPARE(rig.calls(), QStringList{QStringLiteral("Join%1(a)").arg(kind)});
        kind == QStringLiteral("Channel") ? rig.service.leaveChannel(id) : rig.service.leaveConversation(id);
        // Gives the service time to handle the leave while the join is still pending.
        QTest::qWait(20);
        QJsonObject join;
        // Picks up the held join's invocation id so that the completion below answers it.
        for (const QJsonObject &record : rig.hub.records) {
            if (record.value(QStringLiteral("target")).toString() == QStringLiteral("Join") + kind)
                join = record;
        }
        // A type 3 completion with a null result, framed with the separator.
        rig.hub.sendText("{\"type\":3,\"invocationId\":\"" +
                         join.value(QStringLiteral("invocationId")).toString().toUtf8() + "\",\"result\":null}\x1e");
        // Once confirmed it is no longer wanted, so it is left.
        QTRY_COMPARE(rig.calls(), (QStringList{QStringLiteral("Join%1(a)").arg(kind),
                                               QStringLiteral("Leave%1(a)").arg(kind)}));
    }

    // Server joins may arrive in either order, hence sorted, but the leave comes last.
    void leavingServers()
    {
        Rig rig;
        rig.service.joinServer(S1);
        rig.service.joinServer(S2);
        QVERIFY(rig.start());
        rig.service.leaveServer(S1);
        QTRY_COMPARE(rig.calls().last(), QStringLiteral("LeaveServer(server-1)"));
        QCOMPARE(sorted(rig.calls()), (QStringList{QStringLiteral("JoinServer(server-1)"),
                                                   QStringLiteral("JoinServer(server-2)"),
                                                   QStringLiteral("LeaveServer(server-1)")}));
    }

    // After a drop the service reconnects and rejoins every wish: the servers first, in any order,
    // then the channel, then the conversation. Records and statuses are cleared beforehand, so
    // only what happens after the drop is counted.
    void reconnectRejoinsEveryDesiredGroup()
    {
        Rig rig;
        rig.service.joinServer(S1);
        rig.service.joinServer(S2);
        rig.service.joinChannel(QStringLiteral("channel-1"));
        rig.service.joinConversation(QStringLiteral("conversation-1"));
        QVERIFY(rig.start());
        QTRY_COMPARE(rig.calls().size(), 4);
        QTRY_COMPARE(rig.presenceUpdates(), 1);
        rig.hub.records.clear();
        rig.statuses.clear();

        rig.hub.drop();
        // A second socket means one reconnect.
        QTRY_COMPARE(rig.hub.socketCount(), 2);
        QTRY_COMPARE(rig.calls().size(), 4);
        const QStringList calls = rig.calls();
        QCOMPARE(sorted(calls.mid(0, 2)), (QStringList{QStringLiteral("JoinServer(server-1)"),
                                                       QStringLiteral("JoinServer(server-2)")}));
        QCOMPARE(calls.mid(2), (QStringList{QStringLiteral("JoinChannel(channel-1)"),
                                            QStringLiteral("JoinConversation(conversation-1)")}));
        QCOMPARE(rig.statuses, (QStringList{QStringLiteral("connecting"), QStringLiteral("connected")}));
        // The preference is shown while reconnecting, and published again afterwards.
        QTRY_COMPARE(rig.presenceUpdates(), 2);
        // Three online announcements: the first connect, during the reconnect, and after
        // publishing again.
        QTRY_COMPARE(rig.ownStatuses.size(), 3);
        QCOMPARE(rig.ownStatuses, QStringList(3, QStringLiteral("online")));
        QTRY_VERIFY(rig.store.latencyMs().has_value());
    }

    // Longer delays leave room to act while negotiate is broken. S2 becomes a wish and is joined
    // only once the service is connected again, and typing during the outage is dropped.
    void joinServerWhileReconnecting()
    {
        Rig rig([](HubServiceOptions &options) { options.connection.reconnectDelays = {0ms, 100ms, 200ms, 300ms, 400ms}; });
        rig.service.joinServer(S1);
        QVERIFY(rig.start());
        rig.hub.negotiate = FakeHub::Negotiate::Broken;
        rig.hub.records.clear();
        rig.hub.drop();
        QTRY_COMPARE(rig.store.status(), QStringLiteral("connecting"));
        // The latency is cleared as soon as the service is no longer connected.
        QVERIFY(!rig.store.latencyMs().has_value());
        rig.service.joinServer(S2);
        rig.service.sendTyping(QStringLiteral("channel-1"));  // never queued
        QTest::qWait(30);
        // No socket opened while negotiate was failing.
        QCOMPARE(rig.hub.socketCount(), 1);
        rig.hub.negotiate = FakeHub::Negotiate::Ok;
        QTRY_COMPARE(rig.store.status(), QStringLiteral("connected"));
        QTRY_COMPARE(rig.calls().size(), 2);
        QCOMPARE(sorted(rig.calls()), (QStringList{QStringLiteral("JoinServer(server-1)"),
                                                   QStringLiteral("JoinServer(server-2)")}));
        // No late typing call or duplicate join follows.
        QTest::qWait(30);
        QCOMPARE(rig.calls().size(), 2);
    }

    // stopSignalR forgets the wishes, so the next start joins nothing; restartSignalR reconnects
    // and rejoins all of them.
    void stopForgetsWishesRestartKeepsThem_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QStringList>("rejoined");
        QTest::newRow("stop then start") << false << QStringList{};
        QTest::newRow("restart") << true
                                 << QStringList{QStringLiteral("JoinChannel(channel-1)"),
                                                QStringLiteral("JoinServer(server-1)"),
                                                QStringLiteral("JoinServer(server-2)")};
    }
    void stopForgetsWishesRestartKeepsThem()
    {
        QFETCH(bool, restart);
        QFETCH(QStringList, rejoined);
        Rig rig;
        rig.service.joinServer(S1);
        rig.service.joinServer(S2);
        rig.service.joinChannel(QStringLiteral("channel-1"));
        QVERIFY(rig.start());
        QTRY_COMPARE(rig.calls().size(), 3);
        rig.hub.records.clear();
        if (restart) {
            QVERIFY(awaitTask(rig.service.restartSignalR()));
        } else {
            QVERIFY(awaitTask(rig.service.stopSignalR()));
            // After a stop the status is disconnected, the latency is cleared and the own status
            // is offline.
            QCOMPARE(rig.store.status(), QStringLiteral("disconnected"));
            QVERIFY(!rig.store.latencyMs().has_value());
            QCOMPARE(rig.ownStatuses.last(), QStringLiteral("offline"));
            QVERIFY(rig.start());
        }
        // Both paths open exactly one new socket and end connected.
        QCOMPARE(rig.hub.socketCount(), 2);
        QCOMPARE(rig.store.status(), QStringLiteral("connected"));
        QCOMPARE(sorted(rig.calls()), rejoined);

        // A server selected again is joined, and only that one.
        rig.hub.records.clear();
        rig.service.joinServer(S3);
        QTRY_COMPARE(rig.calls(), QStringList{QStringLiteral("JoinServer(server-3)")});
    }

    // Without a stored session, start still returns true but negotiates nothing, the status stays
    // disconnected and no presence is published. Wishes made meanwhile survive.
    void noStoredTokenStartsNothing()
    {
        Rig rig;
        rig.session.session.clearStoredSession();
        rig.service.joinChannel(QStringLiteral("channel-1"));
        rig.service.joinServer(S1);
        QVERIFY(rig.start());
        QTest::qWait(30);
        QCOMPARE(rig.hub.negotiateUrls.size(), 0);
        QCOMPARE(rig.store.status(), QStringLiteral("disconnected"));
        QVERIFY(!rig.store.latencyMs().has_value());
        QCOMPARE(rig.presenceUpdates(), 0);

        // The wishes were kept: the first start with a token follows them.
        rig.session.signIn(jwtExpiringIn(3600));
        QVERIFY(rig.start());
        // The start was awaited, so the joins are already recorded, server before channel.
        QCOMPARE(rig.calls(), (QStringList{QStringLiteral("JoinServer(server-1)"),
                                           QStringLiteral("JoinChannel(channel-1)")}));
    }

    void restartWithoutTokenStops()
    {
        Rig rig;
        rig.service.joinServer(S1);
        QVERIFY(rig.start());
        // No token any more: the restart stops the connection instead.
        rig.session.session.clearStoredSession();
        QVERIFY(awaitTask(rig.service.restartSignalR()));
        QCOMPARE(rig.store.status(), QStringLiteral("disconnected"));
        // No new socket, and the existing one is closed from the client side.
        QCOMPARE(rig.hub.socketCount(), 1);
        QTRY_COMPARE(rig.hub.client()->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(rig.ownStatuses.last(), QStringLiteral("offline"));
    }

    // Each row gives the first negotiate result, the refresh's HTTP status, the negotiate result
    // after the refresh, and the expected status and counts. A refusal causes one refresh and one
    // retry. A failed refresh ends disconnected with no retry, and a second refusal is also
    // disconnected. A non-auth failure is an error, and when it comes first there is no refresh at
    // all.
    void refusedTokenAtStart_data()
    {
        QTest::addColumn<FakeHub::Negotiate>("first");
        QTest::addColumn<int>("refreshStatus");
        QTest::addColumn<FakeHub::Negotiate>("second");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("negotiations");
        QTest::addColumn<int>("refreshes");
        using N = FakeHub::Negotiate;
        QTest::newRow("refresh, then accepted") << N::Unauthorized << 200 << N::Ok << "connected" << 2 << 1;
        QTest::newRow("refresh, refused again") << N::Unauthorized << 200 << N::Unauthorized << "disconnected" << 2 << 1;
        QTest::newRow("refresh, then another failure") << N::Unauthorized << 200 << N::Broken << "error" << 2 << 1;
        QTest::newRow("refresh impossible") << N::Unauthorized << 401 << N::Ok << "disconnected" << 1 << 1;
        QTest::newRow("other failure, no refresh") << N::Broken << 200 << N::Ok << "error" << 1 << 0;
    }
    void refusedTokenAtStart()
    {
        QFETCH(FakeHub::Negotiate, first);
        QFETCH(int, refreshStatus);
        QFETCH(FakeHub::Negotiate, second);
        QFETCH(QString, status);
        QFETCH(int, negotiations);
        QFETCH(int, refreshes);
        Rig rig;
        rig.service.joinServer(S1);
        rig.hub.negotiate = first;
        rig.refreshStatus = refreshStatus;
        // Switches the hub's behaviour at the moment of refresh, so only the retry sees second.
        rig.onRefresh = [&] { rig.hub.negotiate = second; };
        QVERIFY(rig.start());
        QCOMPARE(rig.store.status(), status);
        QCOMPARE(rig.hub.negotiateUrls.size(), negotiations);
        QCOMPARE(rig.refreshes(), refreshes);
        QCOMPARE(rig.session.restarts, 0);  // the refresh does not ask for a hub restart
        if (status == QStringLiteral("connected")) {
            // The retry must carry the renewed token, read back from the session.
            QCOMPARE(rig.hub.negotiateAuthorizations.last(),
                     "Bearer " + rig.session.session.readAccessToken().value_or(QString()).toUtf8());
            QCOMPARE(rig.calls(), QStringList{QStringLiteral("JoinServer(server-1)")});
        } else {
            // On every failure path there is no latency and nothing was published.
            QVERIFY(!rig.store.latencyMs().has_value());
            QCOMPARE(rig.presenceUpdates(), 0);
        }
    }

    // A failing JoinServer during the resync, at start or after a reconnect, or a failing Ping
    // after a reconnect, leaves the status at error rather than connecting or disconnected.
    void failuresAfterConnectingAreErrors_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("afterReconnect");
        QTest::newRow("resync at start") << QStringLiteral("JoinServer") << false;
        QTest::newRow("resync after reconnect") << QStringLiteral("JoinServer") << true;
        QTest::newRow("probe after reconnect") << QStringLiteral("Ping") << true;
    }
    void failuresAfterConnectingAreErrors()
    {
        QFETCH(QString, failing);
        QFETCH(bool, afterReconnect);
        Rig rig;
        rig.service.joinServer(S1);
        if (afterReconnect) {
            QVERIFY(rig.start());
            // Waits for the first probe, so the failure below hits only the reconnect.
            QTRY_VERIFY(rig.store.latencyMs().has_value());
            rig.hub.failMethods = {failing};
            rig.hub.drop();
            QTRY_COMPARE(rig.hub.socketCount(), 2);
        } else {
            rig.hub.failMethods = {failing};
            QVERIFY(rig.start());
        }
        QTRY_COMPARE(rig.store.status(), QStringLiteral("error"));
        // The error state clears the latency.
        QVERIFY(!rig.store.latencyMs().has_value());
        // A restart brings it back once the hub answers again.
        rig.hub.failMethods.clear();
        QVERIFY(awaitTask(rig.service.restartSignalR()));
        QCOMPARE(rig.store.status(), QStringLiteral("connected"));
    }

    // Probes every 40 ms. Probing while not connected succeeds but sets no value. A failed probe
    // clears the latency without touching the status, and a good one restores it. After a stop,
    // probes record nothing and the periodic timer ends.
    void latencyFollowsTheConnection()
    {
        Rig rig([](HubServiceOptions &options) { options.latencyProbePeriod = 40ms; });
        QVERIFY(awaitTask(rig.service.probeLatency()));
        QVERIFY(!rig.store.latencyMs().has_value());

        QVERIFY(rig.start());
        QTRY_VERIFY(rig.calls(true).count(QStringLiteral("Ping()")) >= 3);  // at once, then periodically
        QTRY_VERIFY(rig.store.latencyMs().has_value());

        rig.hub.failMethods = {QStringLiteral("Ping")};
        QVERIFY(awaitTask(rig.service.probeLatency()));
        QVERIFY(!rig.store.latencyMs().has_value());
        QCOMPARE(rig.store.status(), QStringLiteral("connected"));
        rig.hub.failMethods.clear();
        QVERIFY(awaitTask(rig.service.probeLatency()));
        QVERIFY(rig.store.latencyMs().has_value());

        QVERIFY(awaitTask(rig.service.stopSignalR()));
        QVERIFY(!rig.store.latencyMs().has_value());
        // Pings counted after the stop; any later growth would mean the timer outlived the
        // connection.
        const qsizetype pings = rig.calls(true).count(QStringLiteral("Ping()"));
        QVERIFY(awaitTask(rig.service.probeLatency()));
        QVERIFY(!rig.store.latencyMs().has_value());
        QTest::qWait(100);  // the periodic probe ended with the connection
        QCOMPARE(rig.calls(true).count(QStringLiteral("Ping()")), pings);
    }

    // Typing before connecting and after stopping is dropped rather than queued, so only the two
    // calls made while connected reach the hub, both without an invocationId.
    void typingCallsOnlyWhileConnected()
    {
        Rig rig;
        rig.service.sendTyping(QStringLiteral("early"));
        QVERIFY(rig.start());
        rig.service.sendTyping(QStringLiteral("channel-1"));
        rig.service.sendConversationTyping(QStringLiteral("conversation-1"));
        QTRY_COMPARE(rig.calls(), (QStringList{QStringLiteral("StartTyping(channel-1)"),
                                               QStringLiteral("StartConversationTyping(conversation-1)")}));
        for (const QJsonObject &record : rig.hub.records) {
            if (record.value(QStringLiteral("target")).toString().contains(QStringLiteral("Typing")))
                QVERIFY(!record.contains(QStringLiteral("invocationId")));  // no answer awaited
        }
        QVERIFY(awaitTask(rig.service.stopSignalR()));
        rig.service.sendTyping(QStringLiteral("late"));
        QVERIFY(rig.start());
        QTest::qWait(30);
        // Still two: the late typing was not sent after reconnecting.
        QCOMPARE(rig.calls().size(), 2);
    }

    void typingEntriesExpireAfterTheLastEvent()
    {
        Rig rig;  // typing lifetime 800 ms
        const QString scope = QStringLiteral("channel-1");
        QElapsedTimer sinceLast;
        // Five refreshes 200 ms apart span 1000 ms, beyond the 800 ms lifetime, so the entry
        // survives only if each event restarts its timer.
        for (int i = 0; i < 5; ++i) {
            rig.service.showTyping(scope, typingEntry(scope, QStringLiteral("ada")));
            sinceLast.start();
            QTest::qWait(200);
            QVERIFY(isTyping(rig.store, scope, QStringLiteral("ada")));
        }
        rig.service.showTyping(scope, typingEntry(scope, QStringLiteral("bob")));
        QCOMPARE(rig.store.typing().value(scope).toArray().size(), 2);  // one entry per user
        QTRY_VERIFY_WITH_TIMEOUT(!isTyping(rig.store, scope, QStringLiteral("ada")), 2000);
        QVERIFY(sinceLast.elapsed() >= 750);  // timers may fire a little early
        // Bob's entry expires too, and the empty scope is removed from the store.
        QTRY_VERIFY_WITH_TIMEOUT(rig.store.typing().isEmpty(), 2000);
    }

    // The handler setter runs for each new connection, so after a restart attached is 2 and events
    // on the second connection still reach showTyping.
    void eventHandlersAttachToEveryConnection()
    {
        Rig rig;
        int attached = 0;
        rig.service.setEventHandlers([&](HubConnection &connection) {
            ++attached;
            connection.on(QStringLiteral("TypingStarted"), [&](const QJsonArray &arguments) {
                const QJsonObject entry = arguments.at(0).toObject();
                rig.service.showTyping(entry.value(QStringLiteral("channelId")).toString(), entry);
            });
        });
        // Builds a framed TypingStarted invocation for channel c and the given user.
        const auto typingEvent = [](const QString &user) {
            return "{\"type\":1,\"target\":\"TypingStarted\",\"arguments\":[{\"channelId\":\"c\",\"userId\":\"" +
                   user.toUtf8() + "\"}]}\x1e";
        };
        QVERIFY(rig.start());
        rig.hub.sendText(typingEvent(QStringLiteral("ada")));
        QTRY_VERIFY(isTyping(rig.store, QStringLiteral("c"), QStringLiteral("ada")));
        QVERIFY(awaitTask(rig.service.restartSignalR()));
        rig.hub.sendText(typingEvent(QStringLiteral("bob")));
        QTRY_VERIFY(isTyping(rig.store, QStringLiteral("c"), QStringLiteral("bob")));
        QCOMPARE(attached, 2);
    }

    // After connectSessionHooks, the session's restartRealtime hook reopens the connection and
    // rejoins S1, and stopRealtime disconnects it.
    void sessionHooksRestartAndStop()
    {
        Rig rig;
        rig.service.connectSessionHooks();
        rig.service.joinServer(S1);
        QVERIFY(rig.start());
        rig.hub.records.clear();
        QVERIFY(awaitTask(rig.session.session.hooks().restartRealtime()));
        QCOMPARE(rig.hub.socketCount(), 2);
        QCOMPARE(rig.calls(), QStringList{QStringLiteral("JoinServer(server-1)")});
        QVERIFY(awaitTask(rig.session.session.hooks().stopRealtime()));
        QCOMPARE(rig.store.status(), QStringLiteral("disconnected"));
        QVERIFY(rig.session.session.hooks().reloadClientUi);  // left as it was
    }

    void serviceKilledAndRestarted_data()
    {
        QTest::addColumn<bool>("backInTime");
        QTest::newRow("back before the attempts run out") << true;
        QTest::newRow("gone for good") << false;
    }
    void serviceKilledAndRestarted()
    {
        QFETCH(bool, backInTime);
        // These delays add up to 0+100+200+300+400 = 1000 ms, the minimum that the gone-for-good
        // row checks for.
        Rig rig([](HubServiceOptions &options) { options.connection.reconnectDelays = {0ms, 100ms, 200ms, 300ms, 400ms}; });
        rig.service.joinServer(S1);
        QVERIFY(rig.start());
        rig.hub.records.clear();
        rig.statuses.clear();

        QElapsedTimer down;
        down.start();
        rig.hub.kill();
        QTRY_COMPARE(rig.store.status(), QStringLiteral("connecting"));
        // Reviving after 150 ms falls within the retries; otherwise every attempt fails, the own
        // status turns offline and only an explicit restart reconnects.
        if (backInTime) {
            QTest::qWait(150);
            QVERIFY(rig.hub.revive());
            QTRY_COMPARE(rig.store.status(), QStringLiteral("connected"));
            // No extra state between connecting and connected.
            QCOMPARE(rig.statuses, (QStringList{QStringLiteral("connecting"), QStringLiteral("connected")}));
        } else {
            QTRY_COMPARE(rig.store.status(), QStringLiteral("disconnected"));
            QVERIFY(down.elapsed() >= 1000);  // all five delays were waited for
            QCOMPARE(rig.statuses, (QStringList{QStringLiteral("connecting"), QStringLiteral("disconnected")}));
            QCOMPARE(rig.ownStatuses.last(), QStringLiteral("offline"));
            // The banner's reconnect.
            QVERIFY(rig.hub.revive());
            QVERIFY(awaitTask(rig.service.restartSignalR()));
            QCOMPARE(rig.store.status(), QStringLiteral("connected"));
        }
        // In both rows S1 is rejoined exactly once.
        QTRY_COMPARE(rig.calls(), QStringList{QStringLiteral("JoinServer(server-1)")});
    }
};

// Runs the slots without a GUI application object; the moc include supplies meta-object code for
// the class defined here.
QTEST_GUILESS_MAIN(TestHubService)
#include "test_hub_service.moc"
