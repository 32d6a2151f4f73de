// The tray icon and its presence menu inside a running host, on a virtual display with a
// tray host (XVFB_TRAY=1, trayer) and without one: the menu's items, the sync command,
// picks reaching the client as tray actions, and the icon's click.
#include "client/client_layer.h"
#include "client/host/host_bridge_client.h"
#include "client/host/host_protocol.h"
#include "host/bridge/host_event_bus.h"
#include "host/desktop_host_services.h"
#include "host/host.h"
#include "host/tray.h"
#include "host/window_operations.h"
#include "support/await_task.h"

#include <QAction>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace mirvane;
using namespace mirvane::host;
using mirvane::test::awaitTask;

namespace {

bool trayHostRunning()
{
    return qEnvironmentVariable("XVFB_TRAY") == QLatin1String("1");
}

// Every item of the menu: {identifier or submenu title, text, enabled, checkable, checked}.
struct MenuRow {
    QString id;
    QString text;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    friend bool operator==(const MenuRow &, const MenuRow &) = default;
};

QList<MenuRow> rowsOf(const QMenu *menu)
{
    QList<MenuRow> rows;
    const auto actions = menu->actions();
    for (const QAction *action : actions) {
        if (action->isSeparator())
            rows << MenuRow{QStringLiteral("-"), {}, true, false, false};
        else
            rows << MenuRow{action->menu() ? QStringLiteral("submenu") : action->objectName(), action->text(),
                            action->isEnabled(), action->isCheckable(), action->isChecked()};
    }
    return rows;
}

QStringList checkedPresenceItems(Tray &tray)
{
    QStringList ids;
    for (const QString &id : {trayitem::presenceOnline, trayitem::presenceIdle, trayitem::presenceDnd,
                              trayitem::presenceOffline}) {
        if (tray.item(id)->isChecked())
            ids << id;
    }
    return ids;
}

QString x11(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

QT_BEGIN_NAMESPACE
char *toString(const MenuRow &row)
{
    return qstrdup(QStringLiteral("{%1, \"%2\", enabled %3, checkable %4, checked %5}")
                       .arg(row.id, row.text)
                       .arg(row.enabled)
                       .arg(row.checkable)
                       .arg(row.checked)
                       .toUtf8());
}
QT_END_NAMESPACE

class TestTray : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_quits = 0;

    // trayAvailable: none asks the platform, as the program does.
    std::unique_ptr<Host> startHost(std::optional<bool> trayAvailable = true, bool ownQuit = false)
    {
        QString error;
        auto context = buildAppContext(&error);
        if (!context)
            qFatal("%s", qPrintable(error));
        Host::Options options;
        if (trayAvailable)
            options.trayAvailable = [available = *trayAvailable] { return available; };
        options.storagePath = m_dir.filePath(QStringLiteral("storage.json"));
        options.linkSocketName = m_dir.filePath(QStringLiteral("links"));
        if (!ownQuit)
            options.quit = [this] { ++m_quits; };
        auto host = std::make_unique<Host>(std::move(*context), options);
        if (!host->start({QStringLiteral("mirvane")}))
            qFatal("host did not start");
        return host;
    }

    static CommandResult sync(Host &host, bool isAuthenticated, const QString &presence)
    {
        // Through the client's own wrapper and the services the client layer was given.
        return awaitTask(syncTrayMenuState(host.services(), isAuthenticated, presence))
            .value_or(CommandResult::failure(QStringLiteral("no reply")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCOMPARE(QSystemTrayIcon::isSystemTrayAvailable(), trayHostRunning());
        // The host's warnings are off by default; they are part of what is checked here.
        QLoggingCategory::setFilterRules(QStringLiteral("app_lib.warning=true"));
    }

    void menuAtStart()
    {
        auto host = startHost();
        Tray *tray = host->tray();
        QVERIFY(tray);
        QMenu *menu = tray->menu();
        const QList<MenuRow> expected{
            {"show", "Mirvane'i Göster", true, false, false},
            {"submenu", "Durum değiştir", false, false, false},
            {"-", "", true, false, false},
            {"logout", "Çıkış yap", false, false, false},
            {"quit", "Uygulamayı kapat", true, false, false},
        };
        QCOMPARE(rowsOf(menu), expected);
        const QList<MenuRow> presence{
            {"presence_online", "Çevrim içi", true, true, true},
            {"presence_idle", "Dışarıda", true, true, false},
            {"presence_dnd", "Meşgul", true, true, false},
            {"presence_offline", "Çevrim dışı", true, true, false},
        };
        QCOMPARE(rowsOf(menu->actions().at(1)->menu()), presence);

        QSystemTrayIcon *icon = tray->icon();
        QCOMPARE(icon->objectName(), QStringLiteral("main"));
        QCOMPARE(icon->toolTip(), QStringLiteral("Mirvane"));
        QCOMPARE(icon->contextMenu(), menu);
        QVERIFY(!icon->icon().isNull());
        QVERIFY(icon->isVisible());
    }

    void syncSetsEnabledAndTick_data()
    {
        QTest::addColumn<bool>("isAuthenticated");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("ticked");
        QTest::newRow("signed in, dnd") << true << "dnd" << "presence_dnd";
        QTest::newRow("signed in, idle") << true << "idle" << "presence_idle";
        QTest::newRow("signed in, offline") << true << "offline" << "presence_offline";
        QTest::newRow("signed out keeps the tick") << false << "dnd" << "presence_dnd";
        QTest::newRow("signed out after reset") << false << "online" << "presence_online";
        QTest::newRow("unknown value ticks online") << true << "busy" << "presence_online";
        QTest::newRow("letter case counts") << true << "DND" << "presence_online";
        QTest::newRow("empty ticks online") << true << "" << "presence_online";
    }
    void syncSetsEnabledAndTick()
    {
        QFETCH(bool, isAuthenticated);
        QFETCH(QString, preference);
        QFETCH(QString, ticked);
        auto host = startHost();
        Tray &tray = *host->tray();
        // Start from the other sign-in state and another tick, so every change shows.
        QVERIFY(sync(*host, !isAuthenticated, QStringLiteral("idle")).ok());

        if (!QStringList{"online", "idle", "dnd", "offline"}.contains(preference)) {
            const QString warning = QStringLiteral("unknown presence preference received: \"%1\"").arg(preference);
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        }
        const CommandResult result = sync(*host, isAuthenticated, preference);
        QVERIFY(result.ok());
        QCOMPARE(result.value, QJsonValue(QJsonValue::Null));
        QCOMPARE(tray.menuState().presenceMenu->isEnabled(), isAuthenticated);
        QCOMPARE(tray.item(trayitem::logout)->isEnabled(), isAuthenticated);
        QCOMPARE(checkedPresenceItems(tray), QStringList{ticked});
        // The rest of the menu is not the client's to change.
        QVERIFY(tray.item(trayitem::show)->isEnabled());
        QVERIFY(tray.item(trayitem::quit)->isEnabled());
    }

    void syncRefusesBadArgumentsAndReportsFailures()
    {
        auto host = startHost();
        Tray &tray = *host->tray();
        const auto invoke = [&](const QJsonObject &args) {
            return awaitTask(host->services()->invoke(QString(hostproto::syncTrayMenuState), args)).value();
        };
        // Mistyped arguments are refused before the menu is touched.
        QVERIFY(!invoke({{"isAuthenticated", "yes"}, {"presencePreference", "dnd"}}).ok());
        QVERIFY(!invoke({{"isAuthenticated", true}}).ok());
        QVERIFY(!tray.menuState().presenceMenu->isEnabled());
        QCOMPARE(checkedPresenceItems(tray), QStringList{"presence_online"});

        // An item that cannot be changed fails the command; the steps before it stay done.
        delete tray.item(trayitem::logout);
        const CommandResult result = invoke({{"isAuthenticated", true}, {"presencePreference", "dnd"}});
        QCOMPARE(result.error, std::optional<QString>(QStringLiteral("Tray menüsü güncellenemedi.")));
        QVERIFY(tray.menuState().presenceMenu->isEnabled());
        QCOMPARE(checkedPresenceItems(tray), QStringList{"presence_online"});
    }

    void menuPicks_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("payload"); // as it crosses the bridge
        QTest::addColumn<QString>("ticked");     // right after the pick, before the client acts
        QTest::newRow("Çevrim içi") << "presence_online" << QByteArray(R"({"kind":"setPresence","presence":"online"})")
                                    << "presence_online";
        QTest::newRow("Dışarıda") << "presence_idle" << QByteArray(R"({"kind":"setPresence","presence":"idle"})")
                                  << "presence_idle";
        QTest::newRow("Meşgul") << "presence_dnd" << QByteArray(R"({"kind":"setPresence","presence":"dnd"})")
                                << "presence_dnd";
        QTest::newRow("Çevrim dışı") << "presence_offline"
                                     << QByteArray(R"({"kind":"setPresence","presence":"offline"})")
                                     << "presence_offline";
        QTest::newRow("Çıkış yap") << "logout" << QByteArray(R"({"kind":"logout","presence":null})")
                                   << "presence_idle";
    }
    void menuPicks()
    {
        QFETCH(QString, item);
        QFETCH(QByteArray, payload);
        QFETCH(QString, ticked);
        auto host = startHost();
        Tray &tray = *host->tray();
        QVERIFY(sync(*host, true, QStringLiteral("idle")).ok());
        QSignalSpy wire(host->events(), &HostEventBus::delivered);
        QList<QJsonObject> received;
        Unsubscribe stop = listenTrayActions(host->services(), [&](const QJsonObject &p) { received << p; });

        tray.item(item)->trigger();
        // The tick moved at once; the client hears of it from the event loop.
        QCOMPARE(checkedPresenceItems(tray), QStringList{ticked});
        QVERIFY(received.isEmpty());
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(wire.size(), 1);
        QCOMPARE(wire.first().at(0).toString(), QString(hostproto::trayActionEvent));
        QCOMPARE(wire.first().at(1).toByteArray(), payload);
        QCOMPARE(received.first(), QJsonDocument::fromJson(payload).object());
        QVERIFY(received.first().contains(QStringLiteral("presence")));
        stop();

        QTest::qWait(50);
        QCOMPARE(received.size(), 1);
    }

    void pickingTheTickedItemKeepsItTicked()
    {
        auto host = startHost();
        Tray &tray = *host->tray();
        QVERIFY(sync(*host, true, QStringLiteral("dnd")).ok());
        // A click on a check item flips it before the menu handler runs.
        tray.item(trayitem::presenceDnd)->trigger();
        QCOMPARE(checkedPresenceItems(tray), QStringList{"presence_dnd"});
    }

    void showAndQuitItems()
    {
        auto host = startHost();
        QWindow *window = host->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->hide();
        host->tray()->item(trayitem::show)->trigger();
        QTRY_VERIFY(window->isExposed());

        window->showMinimized();
        QTRY_VERIFY(isMinimised(window));
        host->tray()->item(trayitem::show)->trigger();
        QTRY_VERIFY(!isMinimised(window));

        m_quits = 0;
        host->tray()->item(trayitem::quit)->trigger();
        QCOMPARE(m_quits, 1);
        // Nothing reaches the client for show and quit.
        QSignalSpy wire(host->events(), &HostEventBus::delivered);
        QTest::qWait(50);
        QCOMPARE(wire.size(), 0);
    }

    void quitEndsTheEventLoopWithStatusZero()
    {
        auto host = startHost(true, true);
        QAction *quit = host->tray()->item(trayitem::quit);
        QTimer::singleShot(0, quit, &QAction::trigger);
        // Were the item to do nothing, this ends the loop with another status.
        QTimer guard; // stopped with this test, so it cannot end a later test's loops
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void withATrayHostTheIconTogglesTheWindow()
    {
        if (!trayHostRunning())
            QSKIP("no tray host on this display");
        auto host = startHost(std::nullopt);
        QWindow *window = host->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QSystemTrayIcon *icon = host->tray()->icon();
        // Embedded by the tray host: the icon has a place on the screen.
        QTRY_VERIFY(icon->geometry().isValid());
        const QPoint centre = icon->geometry().center();
        const auto clickIcon = [&] {
            x11(QStringLiteral("xdotool"), {"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                                            "click", "1"});
        };

        clickIcon();
        QTRY_VERIFY(!window->isVisible());
        clickIcon();
        QTRY_VERIFY(window->isExposed());

        // Closing hides the window: the tray brings it back.
        QVERIFY(!window->close());
        QTRY_VERIFY(!window->isVisible());
        clickIcon();
        QTRY_VERIFY(window->isExposed());
        QVERIFY(!isMinimised(window));
    }

    void withoutATrayHostTheWindowStaysReachable()
    {
        if (trayHostRunning())
            QSKIP("a tray host runs on this display");
        auto host = startHost(std::nullopt);
        QWindow *window = host->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The tray and its menu exist all the same; the menu still follows the client.
        QVERIFY(host->tray());
        QVERIFY(sync(*host, true, QStringLiteral("dnd")).ok());
        QCOMPARE(checkedPresenceItems(*host->tray()), QStringList{"presence_dnd"});

        // Closing minimises instead of hiding, so the task bar still holds the window.
        QVERIFY(!window->close());
        QTRY_VERIFY(isMinimised(window));
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(TestTray)
#include "test_tray.moc"
