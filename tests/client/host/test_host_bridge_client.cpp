/*
 * Tests the client wrappers over the host bridge against an in-memory host: the tray-action and
 * update-progress listeners, the tray menu sync command, and the host's deep-link subscription.
 * Each test builds an InMemoryHostServices, sends payloads through its eventBus under a hostproto
 * event name, and checks what the subscriber callback collected. Delivery may happen after send
 * returns, so results are awaited with QTRY_COMPARE instead of being compared at once. Each
 * listener returns an unsubscribe callable, and one test checks that nothing arrives after calling
 * it.
 */
#include "client/host/host_bridge_client.h"
#include "client/host/host_protocol.h"
#include "host/bridge/host_event_payloads.h"
#include "support/in_memory_host_services.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;
using mirvane::testing::InMemoryHostServices;

class TestHostBridgeClient : public QObject {
    Q_OBJECT
private slots:
    // With a null host, the wrappers must still return callable, non-empty unsubscribers and an
    // already finished sync task whose result is ok, so callers need no null check of their own.
    // The callbacks never run.
    void withoutHostTheWrappersDoNothing()
    {
        int calls = 0;
        const Unsubscribe tray = listenTrayActions(nullptr, [&](const QJsonObject &) { ++calls; });
        const Unsubscribe progress = listenUpdateProgress(nullptr, [&](const QJsonObject &) { ++calls; });
        QVERIFY(tray);
        QVERIFY(progress);
        tray();
        progress();
        auto sync = syncTrayMenuState(nullptr, true, QStringLiteral("dnd"));
        // isReady shows the task completed without an event loop turn, so waitFor returns at once.
        QVERIFY(sync.isReady());
        QVERIFY(QCoro::waitFor(std::move(sync)).ok());
        QCOMPARE(calls, 0);
    }

    void trayActionsArePassedOnInOrder()
    {
        InMemoryHostServices host;
        QList<QJsonObject> payloads;
        const Unsubscribe stop = listenTrayActions(&host, [&](const QJsonObject &p) { payloads.append(p); });

        // Two tray events and one updater event are sent. The updater event uses another event
        // name and must not reach the tray listener, which is why exactly two payloads are
        // expected.
        host.eventBus.send(hostproto::trayActionEvent, setPresenceTrayAction(QStringLiteral("dnd")));
        host.eventBus.send(hostproto::trayActionEvent, logoutTrayAction());
        host.eventBus.send(hostproto::updaterProgressEvent, updateFinishedPayload(QStringLiteral("0.2.0")));
        // QTRY_COMPARE polls while spinning the event loop, so it also covers a bus that delivers
        // after send returns.
        QTRY_COMPARE(payloads.size(), 2);

        QCOMPARE(payloads[0].value(QStringLiteral("kind")).toString(), QStringLiteral("setPresence"));
        QCOMPARE(payloads[0].value(QStringLiteral("presence")).toString(), QStringLiteral("dnd"));
        QCOMPARE(payloads[1].value(QStringLiteral("kind")).toString(), QStringLiteral("logout"));
        // The logout payload sets presence explicitly to null rather than leaving the key out.
        QVERIFY(payloads[1].contains(QStringLiteral("presence")));
        QVERIFY(payloads[1].value(QStringLiteral("presence")).isNull());

        // After stop, one more logout event is sent and the loop runs for 20 ms. The count staying
        // at two shows the subscription is gone.
        stop();
        host.eventBus.send(hostproto::trayActionEvent, logoutTrayAction());
        QTest::qWait(20);
        QCOMPARE(payloads.size(), 2);
    }

    // Two rows where the tray sink succeeds, signed in and signed out, and one where the sink
    // returns false to act as a menu item that could not be updated.
    void trayStateReachesTheTray_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<bool>("trayWorks");
        QTest::newRow("signed in, dnd") << true << "dnd" << true;
        QTest::newRow("signed out, online") << false << "online" << true;
        QTest::newRow("menu item fails") << true << "idle" << false;
    }
    void trayStateReachesTheTray()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, preference);
        QFETCH(bool, trayWorks);
        InMemoryHostServices host;
        std::optional<std::pair<bool, QString>> applied;
        // The sink records the arguments it received and returns the row's trayWorks flag, which
        // becomes the command result.
        host.commandBridge.setTrayMenuStateSink([&](bool isAuthenticated, const QString &presence) {
            applied = std::pair(isAuthenticated, presence);
            return trayWorks;
        });
        const CommandResult result = QCoro::waitFor(syncTrayMenuState(&host, signedIn, preference));
        // The exact pair is checked in the failing row as well, so the state reaches the tray even
        // when applying it fails.
        QCOMPARE(applied, std::optional(std::pair(signedIn, preference)));
        // On failure the result carries the bridge's Turkish error text, compared as an optional
        // string.
        if (trayWorks)
            QVERIFY(result.ok());
        else
            QCOMPARE(result.error, std::optional<QString>(QStringLiteral("Tray menüsü güncellenemedi.")));
    }

    // Each of the four update phases must produce an object with the same five keys, with unused
    // fields present as null instead of missing, so consumers can read any key without checking
    // for it first.
    void updateProgressArrivesWithAllFiveKeys()
    {
        InMemoryHostServices host;
        QList<QJsonObject> payloads;
        const Unsubscribe stop = listenUpdateProgress(&host, [&](const QJsonObject &p) { payloads.append(p); });
        const QString version = QStringLiteral("0.2.0");
        host.eventBus.send(hostproto::updaterProgressEvent, updateStartedPayload(version, std::nullopt));
        host.eventBus.send(hostproto::updaterProgressEvent, updateProgressPayload(version, std::nullopt, 512, 512));
        host.eventBus.send(hostproto::updaterProgressEvent, updateFinishedPayload(version));
        host.eventBus.send(hostproto::updaterProgressEvent, updateErrorPayload(version));
        QTRY_COMPARE(payloads.size(), 4);

        // QJsonObject::keys returns keys in sorted order, so this list is alphabetical.
        const QStringList keys{"chunkLength", "contentLength", "downloadedBytes", "kind", "version"};
        const QStringList kinds{"started", "progress", "finished", "error"};
        for (int i = 0; i < payloads.size(); ++i) {
            QCOMPARE(payloads[i].keys(), keys);
            QCOMPARE(payloads[i].value(QStringLiteral("kind")).toString(), kinds[i]);
            QCOMPARE(payloads[i].value(QStringLiteral("version")).toString(), version);
            // contentLength is null in every payload because each builder got std::nullopt or no
            // length at all.
            QVERIFY(payloads[i].value(QStringLiteral("contentLength")).isNull());
        }
        // toInteger(-1) would return -1 for a null value, so getting 0 proves the started payload
        // sets downloadedBytes to 0 rather than null.
        QCOMPARE(payloads[0].value(QStringLiteral("downloadedBytes")).toInteger(-1), 0);
        QCOMPARE(payloads[1].value(QStringLiteral("chunkLength")).toInteger(), 512);
        QCOMPARE(payloads[1].value(QStringLiteral("downloadedBytes")).toInteger(), 512);
        // Unlike started, finished leaves downloadedBytes null.
        QVERIFY(payloads[2].value(QStringLiteral("downloadedBytes")).isNull());
        stop();
    }

    // Each deep-link event sent after subscribing reaches onDeepLinksOpened as one string list.
    void deepLinksOpenedLaterReachSubscribers()
    {
        InMemoryHostServices host;
        QList<QStringList> lists;
        const Unsubscribe stop = host.onDeepLinksOpened([&](const QStringList &links) { lists.append(links); });
        host.eventBus.send(hostproto::deepLinkOpenedEvent,
                           deepLinksPayload({QStringLiteral("mirvane://invite/a"), QStringLiteral("mirvane://auth?code=c")}));
        // Anything that is not a link text is dropped rather than passed on.
        host.eventBus.send(hostproto::deepLinkOpenedEvent, QJsonArray{QStringLiteral("mirvane://invite/b"), 7, QJsonValue()});
        // The second event mixed a number and a null in with one link, so lists[1] holds only that
        // link.
        QTRY_COMPARE(lists.size(), 2);
        QCOMPARE(lists[0], QStringList({"mirvane://invite/a", "mirvane://auth?code=c"}));
        QCOMPARE(lists[1], QStringList({"mirvane://invite/b"}));
        stop();
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, which gives the event loop that
// QTRY_COMPARE and qWait need without a GUI.
QTEST_GUILESS_MAIN(TestHostBridgeClient)
#include "test_host_bridge_client.moc"
