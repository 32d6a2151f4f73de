// The desktop host's services as the client uses them: desktop notifications through a
// test notification daemon on a private session bus (the client's notifier on top), and
// the main window's queries, actions and events.
#include "client/notifications/desktop_notifier.h"
#include "host/bridge/command_bridge.h"
#include "host/bridge/host_event_bus.h"
#include "host/desktop_host_services.h"
#include "host/links/deep_link_service.h"
#include "host/main_window.h"
#include "host/notifications/freedesktop_notification_service.h"
#include "host/notifications/test_notification_daemon.h"
#include "host/window_operations.h"
#include "mirvane/build_settings.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;
using namespace mirvane::host;
using namespace mirvane::test;

namespace {

// The host side as the Host assembles it, around a main window that hides on close.
struct Rig {
    // Declared first: services holds a pointer to it and notifier uses services, so declaration
    // order is the construction order they need.
    MainWindow window{MainWindowConfig{}, [] { return true; }};
    HostEventBus events;
    CommandBridge commands;
    DeepLinkService deepLinks{{}, events};
    FreedesktopNotificationService notifications;
    DesktopHostServices services{commands, events, deepLinks, notifications, &window};
    DesktopNotifier notifier{&services};
    // Every target the activation handler received, in order.
    QList<NotificationTarget> opened;

    Rig()
    {
        window.resize(400, 300);
        // Records targets instead of navigating, so tests can compare what activation delivered.
        notifier.setActivationHandler([this](const NotificationTarget &target) { opened << target; });
    }
    bool bootstrap() { return awaitTask(notifier.bootstrap()); }
    std::optional<bool> offer(const QJsonObject &item) { return awaitTask(notifier.offer(item)); }
    // Calls value() on the awaited result, so the task must finish; the inner optional is the
    // query's own answer.
    std::optional<bool> ask(WindowQuery query) { return awaitTask(services.queryMainWindow(query)).value(); }
    // A task that gave no result counts as false.
    bool act(WindowAction action) { return awaitTask(services.actOnMainWindow(action)).value_or(false); }
};

// Builds a mention with fixed ids n1/s1/c1/m1. The display name has spaces around it, which must
// be trimmed in the summary "Ada · Lab".
QJsonObject mentionItem(const QString &body)
{
    return QJsonObject{{"id", "n1"},           {"actorDisplayName", " Ada "}, {"serverName", "Lab"},
                       {"channelName", "genel"}, {"serverId", "s1"},          {"channelId", "c1"},
                       {"messageId", "m1"},    {"body", body}};
}

} // namespace

class TestDesktopHostServices : public QObject {
    Q_OBJECT
private slots:
    // The notification tests need a session bus to reach the test daemon.
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void hiddenWindowIsNotifiedAndActivationBringsItBack()
    {
        // The daemon is started before the Rig, so bootstrap finds it and actions are available.
        TestNotificationDaemon daemon;
        QVERIFY(daemon.start());
        Rig rig;
        rig.window.show();
        rig.window.hide(); // closed to the tray
        QVERIFY(rig.bootstrap());
        QVERIFY(rig.notifier.actionsAvailable());

        // Builds 30 entries, each followed by a newline, a tab and a space; the notifier must fold
        // this whitespace into single spaces on one line.
        QString longBody;
        for (int i = 0; i < 30; ++i)
            longBody += QStringLiteral("satır %1\n\t ").arg(i, 2, 10, QLatin1Char('0'));
        QCOMPARE(rig.offer(mentionItem(longBody)), std::optional<bool>(true));
        QCOMPARE(daemon.calls.size(), 1);
        const NotifyCall call = daemon.calls.first();
        QCOMPARE(call.appName, QStringLiteral("Mirvane"));
        QCOMPARE(call.summary, QStringLiteral("Ada · Lab"));
        // One line; cut at 179 characters, where a space falls and is dropped, then "…".
        QString expectedBody = QStringLiteral("#genel:");
        for (int i = 0; i < 19; ++i)
            expectedBody += QStringLiteral(" satır %1").arg(i, 2, 10, QLatin1Char('0'));
        expectedBody += QStringLiteral("…");
        QCOMPARE(call.body, expectedBody);
        // The 7 characters of "#genel:", plus 19 entries of 9 characters each, make 178; the
        // ellipsis brings the total to 179.
        QCOMPARE(call.body.size(), 179);
        // The action list pairs the key "open-notification" with its label.
        QCOMPARE(call.actions, (QStringList{"open-notification", "Aç"}));
        // By the freedesktop convention, -1 leaves the expiry to the notification server.
        QCOMPARE(call.expireTimeout, -1);

        // Acts as a click on the action. Activation comes back over the bus asynchronously, so the
        // result is polled.
        daemon.invokeAction(call.id, QStringLiteral("open-notification"));
        QTRY_COMPARE(rig.opened.size(), 1);
        NotificationTarget expected;
        expected.notificationId = QStringLiteral("n1");
        expected.serverId = QStringLiteral("s1");
        expected.channelId = QStringLiteral("c1");
        expected.messageId = QStringLiteral("m1");
        // The target must carry all four ids from the item.
        QVERIFY(rig.opened.first() == expected);
        // The window was brought forward before the target opened.
        QVERIFY(rig.window.isVisible());
        QVERIFY(!isMinimised(&rig.window));
        // Dismissed on activation.
        QTRY_COMPARE(daemon.closed, QList<uint>{call.id});
    }

    void minimisedWindowIsRestoredOnActivation()
    {
        TestNotificationDaemon daemon;
        QVERIFY(daemon.start());
        Rig rig;
        rig.window.show();
        // Shown, then minimised, so the window is visible but iconified when the notification
        // arrives.
        rig.window.showMinimized();
        QVERIFY(rig.bootstrap());
        QCOMPARE(rig.offer(mentionItem(QStringLiteral("merhaba"))), std::optional<bool>(true));
        // A short body is sent whole, with no ellipsis.
        QCOMPARE(daemon.calls.first().body, QStringLiteral("#genel: merhaba"));

        daemon.invokeAction(daemon.calls.first().id, QStringLiteral("open-notification"));
        QTRY_COMPARE(rig.opened.size(), 1);
        QVERIFY(!isMinimised(&rig.window));
        QVERIFY(rig.window.isVisible());
    }

    void focusedWindowIsNotNotified()
    {
        TestNotificationDaemon daemon;
        QVERIFY(daemon.start());
        Rig rig;
        rig.window.show();
        // With the main window active, offer() reports false and no Notify call is made.
        rig.window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        QVERIFY(rig.bootstrap());
        QCOMPARE(rig.offer(mentionItem(QStringLiteral("merhaba"))), std::optional<bool>(false));
        QVERIFY(daemon.calls.isEmpty());
    }

    void activationWhileSignedOutDoesNothing()
    {
        TestNotificationDaemon daemon;
        QVERIFY(daemon.start());
        // The window is never shown. Once the handler is cleared, activation still dismisses the
        // notification but must not show the window.
        Rig rig;
        QVERIFY(rig.bootstrap());
        QCOMPARE(rig.offer(mentionItem(QStringLiteral("merhaba"))), std::optional<bool>(true));
        rig.notifier.setActivationHandler({});
        daemon.invokeAction(daemon.calls.first().id, QStringLiteral("open-notification"));
        QTRY_COMPARE(daemon.closed.size(), 1); // the activation did arrive
        // The wait lets a delayed show appear before the check.
        QTest::qWait(50);
        QVERIFY(!rig.window.isVisible());
    }

    void withoutANotificationServiceNothingIsShown()
    {
        Rig rig; // nobody owns org.freedesktop.Notifications
        // Bootstrap still succeeds without a daemon. After it, actions are unavailable, permission
        // reads as not granted, and requesting permission answers "denied".
        QVERIFY(rig.bootstrap());
        QVERIFY(!rig.notifier.actionsAvailable());
        QCOMPARE(awaitTask(rig.services.isNotificationPermissionGranted()).value(), std::optional<bool>(false));
        QCOMPARE(awaitTask(rig.services.requestNotificationPermission()).value(), std::optional<QString>("denied"));
        QCOMPARE(rig.offer(mentionItem(QStringLiteral("merhaba"))), std::optional<bool>(false));
    }

    void windowQueriesAndActions()
    {
        Rig rig;
        // The window starts hidden.
        QCOMPARE(rig.ask(WindowQuery::Visible), std::optional<bool>(false));
        int focusEvents = 0, resizes = 0;
        std::optional<bool> lastFocus;
        // Each subscription returns an Unsubscribe callable; a non-empty one means the
        // subscription took.
        Unsubscribe stopFocus = rig.services.onMainWindowFocusChanged([&](bool focused) {
            ++focusEvents;
            lastFocus = focused;
        });
        Unsubscribe stopResize = rig.services.onMainWindowResized([&] { ++resizes; });
        QVERIFY(stopFocus && stopResize);

        QVERIFY(rig.act(WindowAction::Show));
        QVERIFY(rig.act(WindowAction::SetFocus));
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        QCOMPARE(rig.ask(WindowQuery::Visible), std::optional<bool>(true));
        QCOMPARE(rig.ask(WindowQuery::Focused), std::optional<bool>(true));
        // The focus event may arrive after the query already answers true, so it is polled.
        QTRY_COMPARE(lastFocus, std::optional<bool>(true));
        QVERIFY(rig.act(WindowAction::RequestUserAttention));

        // Toggling maximise reaches its state asynchronously, so each result is polled; maximising
        // also has to fire at least one resize event.
        QVERIFY(rig.act(WindowAction::ToggleMaximize));
        QTRY_COMPARE(rig.ask(WindowQuery::Maximized), std::optional<bool>(true));
        QTRY_VERIFY(resizes > 0);
        QVERIFY(rig.act(WindowAction::ToggleMaximize));
        QTRY_COMPARE(rig.ask(WindowQuery::Maximized), std::optional<bool>(false));

        QVERIFY(rig.act(WindowAction::Minimize));
        QTRY_COMPARE(rig.ask(WindowQuery::Minimized), std::optional<bool>(true));
        QVERIFY(rig.act(WindowAction::Unminimize));
        QTRY_COMPARE(rig.ask(WindowQuery::Minimized), std::optional<bool>(false));

        // Close is the main window's own: hidden, not destroyed.
        QVERIFY(rig.act(WindowAction::Close));
        QTRY_COMPARE(rig.ask(WindowQuery::Visible), std::optional<bool>(false));

        // Ended subscriptions hear nothing more.
        stopFocus();
        stopResize();
        // A second unsubscribe of the same subscription must be harmless.
        stopFocus();
        // Counts are taken here so that only events after both unsubscribes would show.
        const int focusBefore = focusEvents, resizesBefore = resizes;
        rig.window.show();
        rig.window.resize(500, 400);
        rig.window.requestActivate();
        QTest::qWait(50);
        QCOMPARE(focusEvents, focusBefore);
        QCOMPARE(resizes, resizesBefore);
    }

    // This Rig's services were given no shortcut service, so both register and unregister answer
    // false.
    void laterServicesAnswerWithTheirFailureValues()
    {
        Rig rig;
        QCOMPARE(awaitTask(rig.services.registerGlobalShortcuts({"Ctrl+Shift+M"}, [](const ShortcutEvent &) {})),
                 std::optional<bool>(false));
        QCOMPARE(awaitTask(rig.services.unregisterGlobalShortcuts({"Ctrl+Shift+M"})), std::optional<bool>(false));
    }

    // The host's operations follow XDG_CONFIG_HOME and name the entry after the program's id.
    void desktopHostFollowsXdgConfigHome()
    {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        HostEventBus events;
        CommandBridge commands;
        DeepLinkService deepLinks{{}, events};
        FreedesktopNotificationService notifications;
        DesktopHostServices services{commands, events, deepLinks, notifications, nullptr};
        // The entry path is autostart/<bundle id>.desktop under the temporary config home.
        const QString path =
            config.filePath(QStringLiteral("autostart/%1.desktop").arg(QString::fromUtf8(build::bundleIdentifier)));

        QCOMPARE(awaitTask(services.isAutostartEnabled()).value(), std::optional<bool>(false));
        QCOMPARE(awaitTask(services.enableAutostart()), std::optional<bool>(true));
        QCOMPARE(awaitTask(services.isAutostartEnabled()).value(), std::optional<bool>(true));
        // The entry must launch this very binary, quoted, with --hidden.
        const QString exec = QStringLiteral("Exec=\"%1\" --hidden").arg(QCoreApplication::applicationFilePath());
        QFile entry(path);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(entry.readAll()).contains(exec));
        QCOMPARE(awaitTask(services.disableAutostart()), std::optional<bool>(true));
        // Disabling removes the file rather than editing it.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(awaitTask(services.isAutostartEnabled()).value(), std::optional<bool>(false));
        // Unset so that later tests stop using the temporary directory.
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The services hold a QWindow that is destroyed under them. Afterwards queries give no answer,
    // actions give false, and new subscriptions return an empty Unsubscribe.
    void withoutTheWindowQueriesFail()
    {
        HostEventBus events;
        CommandBridge commands;
        DeepLinkService deepLinks{{}, events};
        FreedesktopNotificationService notifications;
        auto window = std::make_unique<QWindow>();
        DesktopHostServices services{commands, events, deepLinks, notifications, window.get()};
        Unsubscribe stop = services.onMainWindowResized([] {});
        window.reset();
        stop(); // after the window is gone
        // An empty optional, not false: no answer at all, rather than "not visible".
        QCOMPARE(awaitTask(services.queryMainWindow(WindowQuery::Visible)).value(), std::optional<bool>());
        QCOMPARE(awaitTask(services.actOnMainWindow(WindowAction::Show)), std::optional<bool>(false));
        QVERIFY(!services.onMainWindowFocusChanged([](bool) {}));
    }
};

QTEST_MAIN(TestDesktopHostServices)
#include "test_desktop_host_services.moc"
