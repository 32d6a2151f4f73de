/*
 * Tests the host event bus and the JSON payload builders that feed it. The data-driven case
 * compares each builder's compact JSON byte for byte, so key order and explicit null keys are part
 * of what is checked. The other cases drive HostEventBus. listen registers a callback for one
 * event name and returns an Unsubscribe callable. send queues delivery, so listeners run later
 * from the event loop, and the delivered signal carries the event name and payload bytes. They
 * also cover subscriptions ended during delivery, sends from a worker thread, and unsubscribing
 * after the bus is destroyed.
 */
#include "client/host/host_protocol.h"
#include "host/bridge/host_event_bus.h"
#include "host/bridge/host_event_payloads.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace mirvane;

class TestHostEvents : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs the bytes a builder writes with the exact expected text. The comparison is on
    // bytes, so reordering keys or omitting a null key fails the row.
    void payloadsKeepTheirKeyOrder_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("expected");
        const QString version = QStringLiteral("0.2.0");

        QTest::newRow("tray logout") << logoutTrayAction().toJson() << QByteArray(R"({"kind":"logout","presence":null})");
        QTest::newRow("tray presence") << setPresenceTrayAction(QStringLiteral("dnd")).toJson()
                                       << QByteArray(R"({"kind":"setPresence","presence":"dnd"})");
        // 5000000000 is beyond the 32-bit range, so this row checks that the content length is
        // written as a full 64-bit integer.
        QTest::newRow("started, length known")
            << updateStartedPayload(version, 5000000000LL).toJson()
            << QByteArray(R"({"kind":"started","version":"0.2.0","contentLength":5000000000,"chunkLength":null,"downloadedBytes":0})");
        QTest::newRow("started, length unknown")
            << updateStartedPayload(version, std::nullopt).toJson()
            << QByteArray(R"({"kind":"started","version":"0.2.0","contentLength":null,"chunkLength":null,"downloadedBytes":0})");
        QTest::newRow("progress, length known")
            << updateProgressPayload(version, 1048576, 4096, 12288).toJson()
            << QByteArray(R"({"kind":"progress","version":"0.2.0","contentLength":1048576,"chunkLength":4096,"downloadedBytes":12288})");
        QTest::newRow("progress, length unknown")
            << updateProgressPayload(version, std::nullopt, 4096, 4096).toJson()
            << QByteArray(R"({"kind":"progress","version":"0.2.0","contentLength":null,"chunkLength":4096,"downloadedBytes":4096})");
        // Finished and error payloads still carry all five keys, with nulls. This is why the
        // worker-thread listener always sees size 5 and reads the finished event's downloadedBytes
        // as -1 through toInteger(-1).
        QTest::newRow("finished")
            << updateFinishedPayload(version).toJson()
            << QByteArray(R"({"kind":"finished","version":"0.2.0","contentLength":null,"chunkLength":null,"downloadedBytes":null})");
        QTest::newRow("error without version")
            << updateErrorPayload(std::nullopt).toJson()
            << QByteArray(R"({"kind":"error","version":null,"contentLength":null,"chunkLength":null,"downloadedBytes":null})");
        // The notes hold a double quote and a newline, which must appear in the JSON text as the
        // escapes \" and \n.
        QTest::newRow("update info")
            << appUpdateInfo(version, QStringLiteral("0.1.4"), QStringLiteral("Fixes \"tray\"\n"), QStringLiteral("2026-01-02T03:04:05Z")).toJson()
            << QByteArray("{\"version\":\"0.2.0\",\"currentVersion\":\"0.1.4\",\"notes\":\"Fixes \\\"tray\\\"\\n\",\"pubDate\":\"2026-01-02T03:04:05Z\"}");
        QTest::newRow("update info, no notes or date")
            << appUpdateInfo(version, QStringLiteral("0.1.4"), std::nullopt, std::nullopt).toJson()
            << QByteArray(R"({"version":"0.2.0","currentVersion":"0.1.4","notes":null,"pubDate":null})");
        // The deep-link payload is an array rather than an object, so it is serialized with
        // compactJson instead of a toJson member.
        QTest::newRow("deep links") << compactJson(deepLinksPayload({QStringLiteral("mirvane://invite/abc"), QStringLiteral("mirvane://auth?code=1")}))
                                    << QByteArray("[\"mirvane://invite/abc\",\"mirvane://auth?code=1\"]");
    }
    void payloadsKeepTheirKeyOrder()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, expected);
        QCOMPARE(written, expected);
    }

    void listenersGetTheEventWithItsPayload()
    {
        HostEventBus bus;
        // Argument 1 of each recorded emission is the payload bytes, which are compared below.
        QSignalSpy wire(&bus, &HostEventBus::delivered);
        QList<QJsonObject> first, second, otherEvent;
        // Two listeners on the same event must both receive it, while the listener on another
        // event must stay untouched.
        const Unsubscribe a = bus.listen(hostproto::trayActionEvent, [&](const QJsonObject &m) { first.append(m); });
        const Unsubscribe b = bus.listen(hostproto::trayActionEvent, [&](const QJsonObject &m) { second.append(m); });
        const Unsubscribe c = bus.listen(hostproto::updaterProgressEvent, [&](const QJsonObject &m) { otherEvent.append(m); });

        bus.send(hostproto::trayActionEvent, logoutTrayAction());
        // Checked right after send: delivery is queued, so the list is still empty here.
        // QTRY_COMPARE then runs the event loop until the event arrives.
        QVERIFY(first.isEmpty()); // delivered from the event loop, never inside send
        QTRY_COMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        QVERIFY(otherEvent.isEmpty());

        // Listeners receive an envelope with "event" and "payload" keys, not the bare payload.
        QCOMPARE(first[0].value(QStringLiteral("event")).toString(), QString(hostproto::trayActionEvent));
        const QJsonObject payload = first[0].value(QStringLiteral("payload")).toObject();
        QCOMPARE(payload.value(QStringLiteral("kind")).toString(), QStringLiteral("logout"));
        QVERIFY(payload.contains(QStringLiteral("presence")));
        QVERIFY(payload.value(QStringLiteral("presence")).isNull());
        QCOMPARE(wire.size(), 1);
        QCOMPARE(wire[0][1].toByteArray(), QByteArray(R"({"kind":"logout","presence":null})"));

        // After first unsubscribes, only second sees the next send, so the counts end at first 1
        // and second 2.
        a();
        a(); // a second call is harmless
        bus.send(hostproto::trayActionEvent, setPresenceTrayAction(QStringLiteral("idle")));
        QTRY_COMPARE(second.size(), 2);
        QCOMPARE(first.size(), 1);
        b();
        c();
    }

    // A list payload must reach listeners as a JSON array under "payload", not wrapped in an
    // object.
    void arrayPayloadsArriveAsArrays()
    {
        HostEventBus bus;
        QJsonValue payload;
        const Unsubscribe stop = bus.listen(hostproto::deepLinkOpenedEvent, [&](const QJsonObject &m) { payload = m.value(QStringLiteral("payload")); });
        bus.send(hostproto::deepLinkOpenedEvent, deepLinksPayload({QStringLiteral("mirvane://invite/x")}));
        QTRY_VERIFY(payload.isArray());
        QCOMPARE(payload.toArray(), QJsonArray({QStringLiteral("mirvane://invite/x")}));
        stop();
    }

    // earlier is registered first and ends later's subscription during the first delivery. later
    // is then skipped for that delivery and the next one, so laterCalls stays 0.
    void aListenerEndedDuringDeliveryIsSkipped()
    {
        HostEventBus bus;
        int laterCalls = 0;
        Unsubscribe later;
        const Unsubscribe earlier = bus.listen(hostproto::trayActionEvent, [&](const QJsonObject &) { later(); });
        later = bus.listen(hostproto::trayActionEvent, [&](const QJsonObject &) { ++laterCalls; });
        // The listener may also end its own subscription while being called.
        int selfEnding = 0;
        Unsubscribe self;
        // self is assigned only after listen returns, so the lambda captures it by reference. The
        // listener runs on the first send, unsubscribes itself, and misses the second, leaving
        // selfEnding at 1.
        self = bus.listen(hostproto::trayActionEvent, [&](const QJsonObject &) { ++selfEnding; self(); });

        bus.send(hostproto::trayActionEvent, logoutTrayAction());
        bus.send(hostproto::trayActionEvent, logoutTrayAction());
        // The spy is created after both sends and still records two emissions, which confirms that
        // delivery waits for the event loop that QTRY_COMPARE runs.
        QSignalSpy wire(&bus, &HostEventBus::delivered);
        QTRY_COMPARE(wire.size(), 2);
        QCOMPARE(laterCalls, 0);
        QCOMPARE(selfEnding, 1);
        earlier();
    }

    void eventsFromWorkerThreadsArriveInOrderOnTheBusThread()
    {
        HostEventBus bus;
        QList<qint64> downloaded;
        bool onBusThread = true;
        const Unsubscribe stop = bus.listen(hostproto::updaterProgressEvent, [&](const QJsonObject &m) {
            onBusThread = onBusThread && QThread::currentThread() == bus.thread();
            const QJsonObject p = m.value(QStringLiteral("payload")).toObject();
            // If this QCOMPARE fails inside the lambda, the failure is recorded and only the
            // lambda returns.
            QCOMPARE(p.size(), 5);
            downloaded.append(p.value(QStringLiteral("downloadedBytes")).toInteger(-1));
        });
        // The worker sends seven events: started with downloadedBytes 0, five progress events with
        // totals 100 to 500, and finished, whose null downloadedBytes reads as -1. The expected
        // list pins both the order and the thread hop.
        QThread *worker = QThread::create([&bus] {
            bus.send(hostproto::updaterProgressEvent, updateStartedPayload(QStringLiteral("0.2.0"), std::nullopt));
            for (qint64 total = 100; total <= 500; total += 100)
                bus.send(hostproto::updaterProgressEvent, updateProgressPayload(QStringLiteral("0.2.0"), std::nullopt, 100, total));
            bus.send(hostproto::updaterProgressEvent, updateFinishedPayload(QStringLiteral("0.2.0")));
        });
        worker->start();
        // wait only ensures the sends have returned. The deliveries are still queued for the bus
        // thread until QTRY_COMPARE runs its event loop.
        QVERIFY(worker->wait(5000));
        delete worker;
        QTRY_COMPARE(downloaded, QList<qint64>({0, 100, 200, 300, 400, 500, -1}));
        QVERIFY(onBusThread);
        stop();
    }

    // The Unsubscribe callable outlives the bus that issued it, and calling it afterwards must do
    // nothing.
    void unsubscribingAfterTheBusIsGoneIsHarmless()
    {
        Unsubscribe stop;
        {
            HostEventBus bus;
            stop = bus.listen(hostproto::trayActionEvent, [](const QJsonObject &) {});
        }
        stop();
    }
};

// QTEST_GUILESS_MAIN creates the QCoreApplication whose event loop performs the queued deliveries.
QTEST_GUILESS_MAIN(TestHostEvents)
#include "test_host_events.moc"
