// The hub service against the real development service on loopback: what the service sees of
// the groups the client joins and leaves (its connection list and the methods each
// connection called), reconnects after cut sockets and a restarted service, tokens refused
// and expiring, latency and typing.
#include "live_rig.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;
using namespace mirvane::test;
using namespace std::chrono_literals;
using livehub::sorted;
using livehub::text;

// Holds one LiveService for the whole run while every test builds its own LiveRig on it. The
// service's request log and state therefore carry over between tests, so checks on logged requests
// compare against counts taken before the test acts, not against absolute numbers.
class TestHubServiceLive : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveService> live;

private slots:
    void initTestCase()
    {
        // Started once for all tests. The rig built next exists only to confirm that the seed data
        // has the two servers, two channels and conversation the tests join, and it is destroyed
        // when this slot returns.
        live = std::make_unique<LiveService>();
        LiveRig rig(*live);
        QVERIFY(!rig.server1.isEmpty() && !rig.server2.isEmpty());
        QVERIFY(!rig.channelA.isEmpty() && !rig.channelB.isEmpty());
        QVERIFY(!rig.conversation.isEmpty());
    }

    // A port of zero, or no answer from the admin connection list, is taken to mean the service is
    // down, for example after a test that killed it. start() then brings it back before the test
    // runs.
    void init()
    {
        // Every test starts with a running service and no connection left from the last one.
        if (live->port() == 0 || live->request("GET", QStringLiteral("/dev/admin/hub/connections")).isNull())
            QVERIFY(live->start());
        // Polled until the service lists no connection at all, so the rig torn down by the
        // previous test has finished closing before this test counts groups or reads connection
        // ids.
        QTRY_COMPARE(live->connections().size(), 0);
    }

    // Switching channels replaces the single wanted channel. The service drops channel A and gains
    // channel B while the server group stays. The unsorted call log proves LeaveChannel(A) is sent
    // before JoinChannel(B), and shows the server joined before start() was sent first once
    // connected.
    void switchingChannelsLeavesBeforeJoining()
    {
        LiveRig rig(*live);
        rig.hub.joinServer(rig.server1);
        QVERIFY(rig.start());
        rig.hub.joinChannel(rig.channelA);
        // groups() is compared against a sorted list so the service's own listing order does not
        // matter. calls() stays unsorted below because its order is what this test checks.
        QTRY_COMPARE(rig.groups(), sorted({"channel:" + rig.channelA, "server:" + rig.server1}));
        rig.hub.joinChannel(rig.channelB);
        QTRY_COMPARE(rig.groups(), sorted({"channel:" + rig.channelB, "server:" + rig.server1}));
        QCOMPARE(rig.calls(), (QStringList{"JoinServer(" + rig.server1 + ")", "JoinChannel(" + rig.channelA + ")",
                                           "LeaveChannel(" + rig.channelA + ")", "JoinChannel(" + rig.channelB + ")"}));
    }

    // Two ways to lose the connection: only this user's sockets are cut while the service keeps
    // running, or the whole service is killed and started again.
    void forcedReconnectRejoinsEveryDesiredGroup_data()
    {
        QTest::addColumn<bool>("restartService");
        QTest::newRow("sockets cut") << false;
        QTest::newRow("service restarted") << true;
    }
    void forcedReconnectRejoinsEveryDesiredGroup()
    {
        QFETCH(bool, restartService);
        LiveRig rig(*live);
        rig.hub.joinServer(rig.server1);
        rig.hub.joinServer(rig.server2);
        rig.hub.joinChannel(rig.channelA);
        rig.hub.joinConversation(rig.conversation);
        QVERIFY(rig.start());
        const QStringList all = sorted({"server:" + rig.server1, "server:" + rig.server2, "channel:" + rig.channelA,
                                        "conversation:" + rig.conversation});
        QTRY_COMPARE(rig.groups(), all);
        // The connection id from before the loss later proves that a new connection was made
        // rather than the old one surviving.
        const QString before = text(live->connections(rig.me).at(0), "connectionId");
        // Cleared so the status log holds only the transitions caused by the loss below.
        rig.statuses.clear();

        if (restartService) {
            live->kill();
            // Waiting for connecting before restarting makes sure the client noticed the loss
            // before the service is back.
            QTRY_COMPARE(rig.store.status(), QStringLiteral("connecting"));
            QVERIFY(live->start());
        } else {
            live->cutSockets(rig.me);
        }
        // The timeout is raised to 10 s, above the default QTRY wait of 5 s, because reconnecting
        // can take longer.
        QTRY_COMPARE_WITH_TIMEOUT(rig.store.status(), QStringLiteral("connected"), 10000);
        QTRY_COMPARE(rig.groups(), all);
        QVERIFY(text(live->connections(rig.me).at(0), "connectionId") != before);
        // Exactly connecting then connected, with no disconnected in between, so the client
        // recovered without giving up.
        QCOMPARE(rig.statuses, (QStringList{QStringLiteral("connecting"), QStringLiteral("connected")}));
        // Four entries, not eight, even when the service stayed up. The log therefore reflects the
        // new connection, which rejoined every wanted group once. It is sorted because the order
        // of a rejoin is not checked.
        QCOMPARE(sorted(rig.calls()), sorted({"JoinServer(" + rig.server1 + ")", "JoinServer(" + rig.server2 + ")",
                                              "JoinChannel(" + rig.channelA + ")", "JoinConversation(" + rig.conversation + ")"}));
    }

    // stopSignalR forgets the wanted groups. A later start() connects but joins nothing and calls
    // nothing until joinServer asks for a server again.
    void stopThenStartJoinsNothingUntilAServerIsSelected()
    {
        LiveRig rig(*live);
        rig.hub.joinServer(rig.server1);
        rig.hub.joinChannel(rig.channelA);
        QVERIFY(rig.start());
        QTRY_COMPARE(rig.groups().size(), 2);
        QVERIFY(awaitTask(rig.hub.stopSignalR()));
        QTRY_COMPARE(live->connections(rig.me).size(), 0);
        QVERIFY(rig.start());
        // Checked without polling because start() has already finished connecting when it returns.
        QCOMPARE(rig.store.status(), QStringLiteral("connected"));
        // Gives any rejoin 200 ms to arrive before asserting that none did.
        QTest::qWait(200);
        QCOMPARE(rig.groups(), QStringList{});
        QCOMPARE(rig.calls(), QStringList{});
        rig.hub.joinServer(rig.server2);
        QTRY_COMPARE(rig.groups(), QStringList{"server:" + rig.server2});
    }

    // Unlike stop followed by start, restartSignalR keeps the wanted groups. The new connection,
    // with a different id, rejoins both servers and the conversation.
    void restartRejoinsOnANewConnection()
    {
        LiveRig rig(*live);
        rig.hub.joinServer(rig.server1);
        rig.hub.joinServer(rig.server2);
        rig.hub.joinConversation(rig.conversation);
        QVERIFY(rig.start());
        const QStringList all = sorted({"server:" + rig.server1, "server:" + rig.server2, "conversation:" + rig.conversation});
        QTRY_COMPARE(rig.groups(), all);
        const QString before = text(live->connections(rig.me).at(0), "connectionId");
        QVERIFY(awaitTask(rig.hub.restartSignalR(), 10000));
        QCOMPARE(rig.store.status(), QStringLiteral("connected"));
        // Polled until exactly one connection is listed for this user.
        QTRY_COMPARE(live->connections(rig.me).size(), 1);
        QVERIFY(text(live->connections(rig.me).at(0), "connectionId") != before);
        QTRY_COMPARE(rig.groups(), all);
    }

    void joinServerWhileReconnectingIsSentAfterIt()
    {
        // A first retry at once and then one every second keeps the client retrying while the
        // service is down, so it reconnects soon after start().
        LiveRig rig(*live, true, [](HubServiceOptions &options) {
            options.connection.reconnectDelays = {0ms, 1000ms, 1000ms, 1000ms, 1000ms};
        });
        rig.hub.joinServer(rig.server1);
        QVERIFY(rig.start());
        QTRY_COMPARE(rig.groups(), QStringList{"server:" + rig.server1});
        live->kill();
        QTRY_COMPARE(rig.store.status(), QStringLiteral("connecting"));
        rig.hub.joinServer(rig.server2);  // nothing to send it on
        // The wait lets the join be recorded while no connection exists, before the service
        // returns.
        QTest::qWait(100);
        QVERIFY(live->start());
        QTRY_COMPARE_WITH_TIMEOUT(rig.store.status(), QStringLiteral("connected"), 10000);
        QTRY_COMPARE(rig.groups(), sorted({"server:" + rig.server1, "server:" + rig.server2}));
        // Each server is joined exactly once on the new connection, so the join made while
        // connecting was kept, sent afterwards, and not doubled.
        QCOMPARE(sorted(rig.calls()), sorted({"JoinServer(" + rig.server1 + ")", "JoinServer(" + rig.server2 + ")"}));
    }

    void noTokenStartsNothing()
    {
        LiveRig rig(*live, false);
        // Counted before acting because the shared service keeps a request log across tests. The
        // last check expects no new negotiate request.
        const qsizetype negotiations = live->requestLines(QStringLiteral("POST /hubs/chat/negotiate")).size();
        rig.hub.joinChannel(rig.channelA);
        rig.hub.joinServer(rig.server1);
        // start() still reports success even though the checks below show it connected to nothing.
        QVERIFY(rig.start());
        QTest::qWait(300);
        QCOMPARE(rig.store.status(), QStringLiteral("disconnected"));
        QVERIFY(!rig.store.latencyMs().has_value());
        QCOMPARE(live->connections().size(), 0);
        QCOMPARE(live->requestLines(QStringLiteral("POST /hubs/chat/negotiate")).size(), negotiations);
    }

    void latencyOnlyWhileConnected()
    {
        LiveRig rig(*live);
        // Probing without a connection completes but stores no latency.
        QVERIFY(awaitTask(rig.hub.probeLatency()));
        QVERIFY(!rig.store.latencyMs().has_value());
        QVERIFY(rig.start());
        QTRY_VERIFY(rig.store.latencyMs().has_value());
        QVERIFY(*rig.store.latencyMs() >= 0);
        // The measurement is backed by a Ping() call that the service recorded for this
        // connection.
        QVERIFY(live->connections(rig.me).at(0).toObject().value(QStringLiteral("calls")).toArray().contains(QStringLiteral("Ping()")));

        live->cutSockets(rig.me);  // reconnecting: no latency until measured again
        QTRY_VERIFY(rig.statuses.contains(QStringLiteral("connecting")));
        QTRY_COMPARE(rig.store.status(), QStringLiteral("connected"));
        QTRY_VERIFY(rig.store.latencyMs().has_value());

        QVERIFY(awaitTask(rig.hub.stopSignalR()));
        // Stopping clears the stored latency at once, and probing afterwards does not bring it
        // back.
        QVERIFY(!rig.store.latencyMs().has_value());
        QVERIFY(awaitTask(rig.hub.probeLatency()));
        QVERIFY(!rig.store.latencyMs().has_value());
    }

    void typingEntriesLiveThreeSecondsAfterTheLastEvent()
    {
        // The typing lifetime is set to 3000 ms explicitly so the timing checks below match it.
        LiveRig rig(*live, true, [](HubServiceOptions &options) { options.typingLifetime = 3000ms; });
        HubService *hub = &rig.hub;
        // The registered handler forwards each TypingStarted event to showTyping, keyed by the
        // channelId in the event's first argument.
        rig.hub.setEventHandlers([hub](HubConnection &connection) {
            connection.on(QStringLiteral("TypingStarted"), [hub](const QJsonArray &arguments) {
                const QJsonObject entry = arguments.at(0).toObject();
                hub->showTyping(entry.value(QStringLiteral("channelId")).toString(), entry);
            });
        });
        rig.hub.joinServer(rig.server1);
        rig.hub.joinChannel(rig.channelA);
        QVERIFY(rig.start());
        QTRY_COMPARE(rig.groups().size(), 2);

        // Deniz types in the same channel every second, through his own hub connection.
        const QJsonObject deniz = live->signIn(QStringLiteral("deniz"));
        HubConnectionOptions options;
        options.url = QUrl(live->hubUrl());
        const QString token = deniz.value(QStringLiteral("accessToken")).toString();
        options.accessTokenFactory = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
        // A bare HubConnection with the second user's token acts as the other typist. The test
        // expects start() to give nullopt and the channel join to succeed.
        HubConnection typist(options);
        QCOMPARE(QCoro::waitFor(typist.start()), std::nullopt);
        QVERIFY(QCoro::waitFor(typist.invoke(QStringLiteral("JoinChannel"), {rig.channelA})).ok());

        // True while the store's typing list for channel A holds an entry with the typist's
        // username. Other users' entries are ignored.
        const auto denizTyping = [&] {
            for (const QJsonValue &entry : rig.store.typing().value(rig.channelA).toArray())
                if (text(entry, "username") == QLatin1String("deniz"))
                    return true;
            return false;
        };
        QElapsedTimer sinceLast;
        // Four notices one second apart, each still shown a second later. Every event therefore
        // extends the entry's life rather than the entry expiring at its first deadline.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(QCoro::waitFor(typist.invoke(QStringLiteral("StartTyping"), {rig.channelA})).ok());
            // Restarted after every notice, so after the loop it measures the time since the last
            // one.
            sinceLast.start();
            QTRY_VERIFY(denizTyping());
            QTest::qWait(1000);
            QVERIFY(denizTyping());
        }
        // About 1 s has already passed since the last notice, so with a 3 s lifetime the entry
        // should clear well inside 5 s. The next check requires at least 2950 ms, allowing 50 ms
        // under 3000.
        QTRY_VERIFY_WITH_TIMEOUT(!denizTyping(), 5000);
        QVERIFY2(sinceLast.elapsed() >= 2950, qPrintable(QString::number(sinceLast.elapsed())));  // not before its time
        // Nothing else remains listed as typing in the channel once the entry is gone.
        QCOMPARE(rig.store.typing().value(rig.channelA).toArray().size(), 0);
        QCoro::waitFor(typist.stop());
    }

    void expiredTokenClosesAndTheClientComesBackWithAFreshOne()
    {
        // Tokens live 4 s: the service closes each connection when its token expires (a close
        // the client may reconnect after), and the client refreshes before connecting again.
        LiveService shortLived({QStringLiteral("--token-lifetime"), QStringLiteral("4")});
        LiveRig rig(shortLived);
        rig.hub.joinServer(rig.server1);
        QVERIFY(rig.start());
        QTRY_COMPARE(rig.groups(), QStringList{"server:" + rig.server1});
        const QString first = text(shortLived.connections(rig.me).at(0), "connectionId");
        // Only successful refreshes are counted, matched by the status 200 in the logged request
        // line.
        const qsizetype refreshes = shortLived.requestLines(QStringLiteral("POST /api/auth/refresh 200")).size();
        rig.statuses.clear();

        // Allows up to 10 s for the token to expire and the service to close the connection.
        QTRY_VERIFY_WITH_TIMEOUT(rig.statuses.contains(QStringLiteral("connecting")), 10000);
        QTRY_COMPARE(rig.store.status(), QStringLiteral("connected"));
        QTRY_COMPARE(rig.groups(), QStringList{"server:" + rig.server1});
        QVERIFY(text(shortLived.connections(rig.me).at(0), "connectionId") != first);
        QVERIFY(shortLived.requestLines(QStringLiteral("POST /api/auth/refresh 200")).size() > refreshes);
        // No disconnected status, so the client went from connecting straight back to connected.
        QVERIFY(!rig.statuses.contains(QStringLiteral("disconnected")));
    }

    void tokenRefusedAtStart_data()
    {
        QTest::addColumn<bool>("refreshWorks");
        QTest::newRow("refresh gives a token: one more start") << true;
        QTest::newRow("refresh refused: disconnected") << false;
    }
    void tokenRefusedAtStart()
    {
        QFETCH(bool, refreshWorks);
        LiveRig rig(*live, false);
        // A token the service did not sign (valid for an hour by its own claim) and a refresh
        // token that is real or made up.
        QJsonObject auth = rig.auth;
        // jwtExpiringIn builds a token for this user that claims an hour of life. The service
        // refuses it at negotiate with 401.
        auth.insert(QStringLiteral("accessToken"), jwtExpiringIn(3600, rig.me));
        if (!refreshWorks)
            auth.insert(QStringLiteral("refreshToken"), QStringLiteral("not-a-refresh-token"));
        // The forged token, and in the refused case a made-up refresh token, are stored in the
        // rig's session before start().
        rig.session.session.storeSession(auth);
        const qsizetype refusedBefore = live->requestLines(QStringLiteral("POST /hubs/chat/negotiate 401")).size();
        const qsizetype refreshesBefore = live->requestLines(QStringLiteral("POST /api/auth/refresh")).size();
        rig.hub.joinServer(rig.server1);
        QVERIFY(rig.start());
        // Exactly one refused negotiate and exactly one refresh attempt. After refreshing the
        // client starts once more, and when refresh fails it stops rather than looping.
        QCOMPARE(live->requestLines(QStringLiteral("POST /hubs/chat/negotiate 401")).size() - refusedBefore, 1);
        QCOMPARE(live->requestLines(QStringLiteral("POST /api/auth/refresh")).size() - refreshesBefore, 1);
        if (refreshWorks) {
            QCOMPARE(rig.store.status(), QStringLiteral("connected"));
            QTRY_COMPARE(rig.groups(), QStringList{"server:" + rig.server1});
        } else {
            QCOMPARE(rig.store.status(), QStringLiteral("disconnected"));
            QCOMPARE(live->connections().size(), 0);
        }
        // In both cases the first status the client reports is connecting.
        QCOMPARE(rig.statuses.first(), QStringLiteral("connecting"));
    }
};

QTEST_GUILESS_MAIN(TestHubServiceLive)
#include "test_hub_service_live.moc"
