#include "client/notifications/desktop_notifier.h"
#include "host/notifications/freedesktop_notification_service.h"
#include "host/notifications/test_notification_daemon.h"
#include "support/await_task.h"
#include "support/fake_notification_window.h"

#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

QJsonObject mention(const QString &body = QStringLiteral("hello"))
{
    return QJsonObject{{"id", "n1"},         {"type", "channelTag"}, {"serverId", "s1"}, {"serverName", "Lab"},
                       {"channelId", "c1"},  {"channelName", "general"}, {"actorDisplayName", "Ada"},
                       {"body", body}};
}

// The program's side: the D-Bus service, the notifier and a window closed to the tray.
struct Client {
    FakeNotificationWindow window;
    FreedesktopNotificationService service;
    DesktopNotifier notifier{window, service};
    QList<NotificationTarget> opened;

    Client()
    {
        window.hideToTray();
        notifier.setActivationHandler([this](const NotificationTarget &target) { opened << target; });
        QVERIFY(awaitTask(notifier.bootstrap()));
    }
    bool offer(const QJsonObject &item) { return awaitTask(notifier.offer(item)).value_or(false); }
};

} // namespace

class TestFreedesktopNotifications : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void noServiceMeansNoPermission()
    {
        Client client;
        QVERIFY(!client.notifier.actionsAvailable());
        QVERIFY(!awaitTask(client.notifier.ensurePermission()).value_or(true));
        QVERIFY(!client.offer(mention()));
    }

    void shownAndActivatedThroughTheDaemon()
    {
        TestNotificationDaemon daemon;
        QVERIFY(daemon.start());
        Client client;
        QVERIFY(client.notifier.actionsAvailable());
        QVERIFY(client.offer(mention("a\nb")));
        QCOMPARE(daemon.calls.size(), 1);
        const NotifyCall call = daemon.calls.first();
        QCOMPARE(call.appName, QString("Mirvane"));
        QCOMPARE(call.summary, QString("Ada · Lab"));
        QCOMPARE(call.body, QString("#general: a b"));
        QCOMPARE(call.actions, (QStringList{"open-notification", "Aç"}));
        QCOMPARE(call.expireTimeout, -1);

        daemon.invokeAction(call.id, "open-notification");
        QTRY_COMPARE(client.opened.size(), 1);
        QCOMPARE(client.opened.first().notificationId, QString("n1"));
        QCOMPARE(client.opened.first().channelId, std::optional<QString>("c1"));
        QCOMPARE(client.window.operations, (QStringList{"show", "setFocus", "requestUserAttention"}));
        // Dismissed once activated, and a second activation of it is no longer ours.
        QTRY_COMPARE(daemon.closed, QList<uint>{call.id});
        daemon.invokeAction(call.id, "open-notification");
        daemon.invokeAction(call.id + 100, "open-notification"); // another program's notification
        QTest::qWait(100);
        QCOMPARE(client.opened.size(), 1);
    }

    void nothingShownWhileTheWindowIsInUse()
    {
        TestNotificationDaemon daemon;
        QVERIFY(daemon.start());
        Client client;
        client.window.focused = true;
        client.window.visible = true;
        emit client.window.pageVisibilityChanged(true);
        QVERIFY(!client.offer(mention()));
        QVERIFY(daemon.calls.isEmpty());
    }

    void daemonWithoutActionsGetsNone()
    {
        TestNotificationDaemon daemon;
        daemon.capabilities = QStringList{"body"};
        QVERIFY(daemon.start());
        Client client;
        QVERIFY(!client.notifier.actionsAvailable());
        QVERIFY(client.offer(mention()));
        QVERIFY(daemon.calls.first().actions.isEmpty());
    }

    void markupIsEscapedForDaemonsThatRenderIt()
    {
        TestNotificationDaemon daemon;
        daemon.capabilities << "body-markup";
        QVERIFY(daemon.start());
        Client client;
        QVERIFY(client.offer(mention("<img src=\"http://x\"/> & <b>bold</b>")));
        QCOMPARE(daemon.calls.first().body,
                 QString("#general: &lt;img src=&quot;http://x&quot;/&gt; &amp; &lt;b&gt;bold&lt;/b&gt;"));
    }

    void actionsFromOtherPeersAreIgnored()
    {
        TestNotificationDaemon daemon;
        QVERIFY(daemon.start());
        Client client;
        QVERIFY(client.offer(mention()));
        // A peer that does not own the service name sends a matching signal.
        TestNotificationDaemon impostor(QStringLiteral("impostor"));
        impostor.invokeAction(daemon.calls.first().id, "open-notification");
        QTest::qWait(200);
        QVERIFY(client.opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotifications)
#include "test_freedesktop_notifications.moc"
