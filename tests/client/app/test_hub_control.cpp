// The connection banner's reconnect against a scripted hub on loopback: a stopped hub is
// started, a lost one restarted, and the busy flag follows the attempt.
#include "client/api/rest_client.h"
#include "client/app/hub_control.h"
#include "client/realtime/hub_service.h"
#include "client/state/hub_status_store.h"
#include "support/await_task.h"
#include "support/fake_hub.h"
#include "support/session_fixture.h"

#include <QTest>

using namespace mirvane;
using namespace std::chrono_literals;

namespace {

// Everything the reconnect needs. busy logs each value of the reconnecting flag as it changes,
// e.g. {true, false} for one attempt.
struct Rig {
    FakeHub hub;
    test::SessionFixture session;
    RestClient rest{session.session, session.apiBase};
    HubStatusStore status;
    HubService service;
    HubControl control{service, status};
    QList<bool> busy;

    // service is built in the init list from options(hub). hub, session, rest and status are
    // declared before it, so they already exist at that point.
    Rig() : service(session.session, rest, status, options(hub))
    {
        hub.answerInvocations = true;
        // Every REST request made while starting is answered with an empty 200 object.
        session.server.setHandler([](const test::RecordedRequest &) -> std::optional<test::ScriptedResponse> {
            return test::ScriptedResponse::json(200, QJsonObject{});
        });
        QObject::connect(&control, &HubControl::reconnectingChanged, [this] { busy << control.reconnecting(); });
        session.signIn(test::jwtExpiringIn(3600));
    }

    static HubServiceOptions options(const FakeHub &hub)
    {
        HubServiceOptions options;
        options.connection.url = hub.url();
        // The two-second handshake timeout bounds how long the never-handshaking test waits for
        // its attempt to fail.
        options.connection.handshakeTimeout = 2000ms;
        options.connection.reconnectDelays = {};
        // A one-minute probe period keeps latency probes out of these short tests.
        options.latencyProbePeriod = 60s;
        return options;
    }
};

} // namespace

class TestHubControl : public QObject {
    Q_OBJECT
private slots:
    void reconnectStartsAStoppedHub()
    {
        Rig rig;
        // No connection exists before the first reconnect, so reconnectNow has to start the hub
        // rather than restart it.
        QVERIFY(!rig.service.connection());
        QVERIFY(test::awaitTask(rig.control.reconnectNow()));
        QCOMPARE(rig.status.status(), QStringLiteral("connected"));
        QCOMPARE(rig.hub.socketCount(), 1);
        QCOMPARE(rig.busy, (QList<bool>{true, false}));
        QVERIFY(!rig.control.reconnecting());
    }

    void reconnectRestartsALostConnection()
    {
        Rig rig;
        QVERIFY(test::awaitTask(rig.service.startSignalR()));
        QCOMPARE(rig.hub.socketCount(), 1);
        rig.hub.drop();
        QTRY_VERIFY(rig.status.status() != QLatin1String("connected"));
        QVERIFY(test::awaitTask(rig.control.reconnectNow()));
        QCOMPARE(rig.status.status(), QStringLiteral("connected"));
        // A second socket: the lost connection was replaced by a fresh one.
        QCOMPARE(rig.hub.socketCount(), 2);
        QVERIFY(!rig.control.reconnecting());
    }

    void pressesWhileBusyAreIgnored()
    {
        Rig rig;
        rig.hub.handshake = FakeHub::Handshake::Never;
        // Not awaited; the attempt stays pending because the hub never completes the handshake.
        rig.control.reconnect();
        QVERIFY(rig.control.reconnecting());
        rig.control.reconnect();
        rig.control.reconnect();
        QTRY_COMPARE(rig.hub.negotiateUrls.size(), 1);
        // The attempt fails on the handshake timeout; the flag clears with it.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.control.reconnecting(), 10000);
        // Still one negotiation after the flag cleared, so the ignored presses were not queued for
        // later.
        QCOMPARE(rig.hub.negotiateUrls.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHubControl)
#include "test_hub_control.moc"
