// The automatic reconnect delays (0, 1000, 3000, 5000, 10000 ms, then close) with the real
// development service killed under a connected client, and the service coming back either
// between attempts or only after the connection closed. Slow by nature (about 30 s): its own test.
#include "live_rig.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace mirvane;
using namespace mirvane::test;
using namespace std::chrono_literals;
using livehub::sorted;

namespace {

void realDelays(HubServiceOptions &options)
{
    options.connection.reconnectDelays = HubConnectionOptions{}.reconnectDelays;
}

// Counts the warnings of failed reconnect attempts the hub client logs.
QAtomicInt failedAttempts;
QtMessageHandler previousHandler = nullptr;

void countFailedAttempts(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("reconnect attempt")))
        failedAttempts.fetchAndAddOrdered(1);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TestHubServiceReconnectLive : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveService> live;

private slots:
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(countFailedAttempts);
        live = std::make_unique<LiveService>();
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void init()
    {
        // A test that failed half-way may leave the service down.
        if (live->request("GET", QStringLiteral("/dev/admin/hub/connections")).isNull())
            QVERIFY(live->start());
    }

    void givesUpAfterTheFifthAttempt()
    {
        LiveRig rig(*live, true, realDelays);
        rig.hub.joinServer(rig.server1);
        QVERIFY(rig.start());
        QTRY_COMPARE(rig.groups(), QStringList{"server:" + rig.server1});
        rig.statuses.clear();

        // Something else takes the port at once and hangs up on every connection: each attempt
        // reaches it and fails, and its arrival time shows the delay before it.
        const quint16 port = live->port();
        live->kill();
        QTcpServer catcher;
        QVERIFY(catcher.listen(QHostAddress::LocalHost, port));
        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        QObject::connect(&catcher, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *socket = catcher.nextPendingConnection()) {
                arrivals << clock.elapsed();
                socket->abort();
                socket->deleteLater();
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(rig.store.status(), QStringLiteral("disconnected"), 30000);
        const qint64 closedAt = clock.elapsed();

        // One attempt may open more than one connection (a retried request): group by time.
        QList<qint64> attempts;
        for (qint64 at : std::as_const(arrivals))
            if (attempts.isEmpty() || at - attempts.last() > 500)
                attempts << at;
        QCOMPARE(attempts.size(), 5);
        const QList<qint64> delays{0, 1000, 3000, 5000, 10000};
        QVERIFY2(attempts[0] < 500, qPrintable(QString::number(attempts[0])));
        for (int i = 1; i < 5; ++i) {
            const qint64 gap = attempts[i] - attempts[i - 1];
            QVERIFY2(gap >= delays[i] - 100 && gap < delays[i] + 1500,
                     qPrintable(QStringLiteral("gap %1: %2 ms").arg(i).arg(gap)));
        }
        QVERIFY(closedAt - attempts.last() < 1500);  // closed right after the fifth failure
        QCOMPARE(rig.statuses, (QStringList{QStringLiteral("connecting"), QStringLiteral("disconnected")}));
        QVERIFY(!rig.store.latencyMs().has_value());

        // The service comes back; the banner's reconnect rejoins what was wanted.
        catcher.close();
        QVERIFY(live->start());
        QVERIFY(awaitTask(rig.hub.restartSignalR(), 10000));
        QCOMPARE(rig.store.status(), QStringLiteral("connected"));
        QTRY_COMPARE(rig.groups(), QStringList{"server:" + rig.server1});
    }

    void serviceBackBetweenAttempts()
    {
        LiveRig rig(*live, true, realDelays);
        rig.hub.joinServer(rig.server1);
        rig.hub.joinChannel(rig.channelA);
        QVERIFY(rig.start());
        QTRY_COMPARE(rig.groups().size(), 2);
        rig.statuses.clear();
        QSignalSpy closed(rig.hub.connection(), &HubConnection::closed);
        failedAttempts = 0;

        live->kill();
        // Back after the third attempt failed (about 4 s in): the fourth, 5 s later, gets through.
        QTRY_COMPARE_WITH_TIMEOUT(failedAttempts.loadAcquire(), 3, 10000);
        QVERIFY(live->start());
        QTRY_COMPARE_WITH_TIMEOUT(rig.store.status(), QStringLiteral("connected"), 10000);
        QCOMPARE(failedAttempts.loadAcquire(), 3);
        QCOMPARE(closed.size(), 0);
        QCOMPARE(rig.statuses, (QStringList{QStringLiteral("connecting"), QStringLiteral("connected")}));
        QTRY_COMPARE(rig.groups(), sorted({"server:" + rig.server1, "channel:" + rig.channelA}));
        QTRY_VERIFY(rig.store.latencyMs().has_value());
    }
};

QTEST_GUILESS_MAIN(TestHubServiceReconnectLive)
#include "test_hub_service_reconnect_live.moc"
