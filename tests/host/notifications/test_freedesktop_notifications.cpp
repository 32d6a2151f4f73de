/*
 * Tests the freedesktop notification service against a test daemon on the session bus. Client
 * builds the service, registers one action type and records every activation; its show asks for
 * permission before showing. With no daemon, permission is false and a request yields "denied".
 * With the daemon, the service sends Notify, turns ActionInvoked into activation callbacks and
 * closes the activated notification. It also ignores repeats, unknown ids and signals from peers
 * that do not own the service name. Other cases cover daemons without action support and daemons
 * that render body markup.
 */
#include "host/notifications/freedesktop_notification_service.h"
#include "host/notifications/test_notification_daemon.h"
#include "support/await_task.h"

#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

// The program's side of the bus: the service with the action type registered and
// every activation recorded.
struct Client {
    FreedesktopNotificationService service;
    QList<QJsonObject> activated;
    Unsubscribe unsubscribe;
    bool actionsAvailable = false;

    Client()
    {
        // The single action's id and label reach the daemon as the flat key-and-label pair checked
        // in the Notify call.
        const NotificationActionType type{"mirvane-notification-actions", {NotificationAction{"open-notification", "Aç", true}}};
        // The cases show this is false both with no daemon and with a daemon lacking the "actions"
        // capability. A task that yields no value also counts as false.
        actionsAvailable = awaitTask(service.registerActionTypes({type})).value_or(false);
        unsubscribe = service.onAction([this](const QJsonObject &notification) { activated << notification; });
    }
    bool show(const QString &body = QStringLiteral("hello"), bool withActions = true)
    {
        DesktopNotification notification;
        notification.title = "Ada · Lab";
        notification.body = body;
        notification.autoCancel = true;
        notification.extra = QJsonObject{{"kind", "notification"}, {"notificationId", "n1"}};
        if (withActions)
            notification.actionTypeId = "mirvane-notification-actions";
        // Permission first, as the notifier asks for it before showing.
        const bool granted = awaitTask(service.isPermissionGranted()).value_or(std::nullopt).value_or(false);
        return granted && awaitTask(service.show(notification)).value_or(false);
    }
};

} // namespace

class TestFreedesktopNotifications : public QObject {
    Q_OBJECT
private slots:
    // Every case needs a session bus, since both the client and the daemon connect to it.
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void noServiceMeansNoPermission()
    {
        Client client;
        QVERIFY(!client.actionsAvailable);
        QCOMPARE(awaitTask(client.service.isPermissionGranted()).value_or(std::nullopt), std::optional<bool>(false));
        QCOMPARE(awaitTask(client.service.requestPermission()).value_or(std::nullopt), std::optional<QString>("denied"));
        QVERIFY(!client.show());
    }

    void shownAndActivatedThroughTheDaemon()
    {
        TestNotificationDaemon daemon;
        QVERIFY(daemon.start());
        Client client;
        QVERIFY(client.actionsAvailable);
        QCOMPARE(awaitTask(client.service.requestPermission()).value_or(std::nullopt), std::optional<QString>("granted"));
        QVERIFY(client.show());
        QCOMPARE(daemon.calls.size(), 1);
        const NotifyCall call = daemon.calls.first();
        QCOMPARE(call.appName, QString("Mirvane"));
        QCOMPARE(call.summary, QString("Ada · Lab"));
        QCOMPARE(call.body, QString("hello"));
        QCOMPARE(call.actions, (QStringList{"open-notification", "Aç"}));
        // -1 asks the daemon to use its default expiry, as the notification specification defines.
        QCOMPARE(call.expireTimeout, -1);

        daemon.invokeAction(call.id, "open-notification");
        QTRY_COMPARE(client.activated.size(), 1);
        const QJsonObject activated = client.activated.first();
        QCOMPARE(activated.value("extra").toObject().value("notificationId").toString(), QString("n1"));
        QCOMPARE(activated.value("actionId").toString(), QString("open-notification"));
        // Dismissed once activated; a second activation of it is no longer ours.
        QTRY_COMPARE(daemon.closed, QList<uint>{call.id});
        daemon.invokeAction(call.id, "open-notification");
        // This id was never issued by this daemon, whose ids count up from 1.
        daemon.invokeAction(call.id + 100, "open-notification"); // another program's notification
        QTest::qWait(100);
        QCOMPARE(client.activated.size(), 1);

        // After unsubscribing nothing more arrives.
        QVERIFY(client.show());
        client.unsubscribe();
        daemon.invokeAction(daemon.calls.last().id, "open-notification");
        QTest::qWait(100);
        QCOMPARE(client.activated.size(), 1);
    }

    void daemonWithoutActionsGetsNone()
    {
        TestNotificationDaemon daemon;
        // The default capabilities are replaced by "body" alone, so actions are reported
        // unavailable and Notify receives an empty action list, while show still succeeds.
        daemon.capabilities = QStringList{"body"};
        QVERIFY(daemon.start());
        Client client;
        QVERIFY(!client.actionsAvailable);
        QVERIFY(client.show());
        QVERIFY(daemon.calls.first().actions.isEmpty());
    }

    void markupIsEscapedForDaemonsThatRenderIt()
    {
        TestNotificationDaemon daemon;
        // "body-markup" is appended to the default capabilities. The service then escapes &, <, >
        // and the double quote in the body.
        daemon.capabilities << "body-markup";
        QVERIFY(daemon.start());
        Client client;
        QVERIFY(client.show("<img src=\"http://x\"/> & <b>bold</b>"));
        QCOMPARE(daemon.calls.first().body, QString("&lt;img src=&quot;http://x&quot;/&gt; &amp; &lt;b&gt;bold&lt;/b&gt;"));
    }

    void actionsFromOtherPeersAreIgnored()
    {
        TestNotificationDaemon daemon;
        QVERIFY(daemon.start());
        Client client;
        QVERIFY(client.show());
        // A peer that does not own the service name sends a matching signal.
        TestNotificationDaemon impostor(QStringLiteral("impostor"));
        impostor.invokeAction(daemon.calls.first().id, "open-notification");
        QTest::qWait(200);
        QVERIFY(client.activated.isEmpty());
    }
};

// QTEST_GUILESS_MAIN creates the QCoreApplication that the QTRY waits and qWait calls run their
// events on.
QTEST_GUILESS_MAIN(TestFreedesktopNotifications)
#include "test_freedesktop_notifications.moc"
