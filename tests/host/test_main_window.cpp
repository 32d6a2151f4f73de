// The main window under a real X server and window manager: its shape, the title bar's
// buttons and drag area, close requests, hidden starts, the tray toggle and reloads.
#include "client/client_layer.h"
#include "host/host.h"
#include "host/tray.h"
#include "host/window_operations.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;
using namespace mirvane::host;

namespace {

// Stands in for the host's window controls and records what the title bar asks for.
class FakeControls : public QObject {
    Q_OBJECT
public:
    // `isMaximised` returns this flag, which tests change between reads; each counter goes up once
    // per call the title bar makes.
    bool maximised = false;
    int drags = 0, toggles = 0, minimises = 0, closes = 0;

    // These are Q_INVOKABLE so the QML title bar can call them through its `controls` property;
    // startResize ignores its argument.
    Q_INVOKABLE bool isMaximised() const { return maximised; }
    Q_INVOKABLE void startDrag() { ++drags; }
    Q_INVOKABLE void toggleMaximise() { ++toggles; }
    Q_INVOKABLE void minimise() { ++minimises; }
    Q_INVOKABLE void close() { ++closes; }
    Q_INVOKABLE void startResize(int) {}

signals:
    // Emitting it makes the title bar read `isMaximised` again and update the button label.
    void resized();
};

// The title bar alone in a window, driving the given controls.
struct TitleBarWindow {
    // `controls` is passed as an initial property, so it is already set when the bar's bindings
    // first run; if creation fails, `bar` stays null and show reports the component's error.
    explicit TitleBarWindow(QObject *controls)
        : component(&engine, QUrl(QStringLiteral("qrc:/Mirvane/Views/TitleBar.qml")))
    {
        object.reset(component.createWithInitialProperties(
            {{QStringLiteral("controls"), QVariant::fromValue(controls)}}));
        bar = qobject_cast<QQuickItem *>(object.get());
    }
    // Returns false if the QML failed to load or the window never became exposed.
    bool show()
    {
        if (!bar) {
            qWarning() << component.errorString();
            return false;
        }
        window.resize(600, 200);
        bar->setParentItem(window.contentItem());
        bar->setWidth(600);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Order matters: `engine` must come before `component`, which is built from `&engine` in the
    // initializer, and `object` comes after both, so the created bar is destroyed before the
    // engine.
    QQuickWindow window;
    QQmlEngine engine;
    QQmlComponent component;
    std::unique_ptr<QObject> object;
    QQuickItem *bar = nullptr;
};

// Maps the item's own centre into window coordinates, which QTest mouse calls on a QQuickWindow
// expect; an item 40x30 placed at scene (100, 0) gives (120, 15).
QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

// Each test builds its own Host through startHost and destroys it when its unique_ptr goes out of
// scope; m_dir, and so the storage file, lasts for the whole run.
class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Tray availability is injected as a callback, so each test picks tray or no-tray behaviour
    // without a tray host; a bad context or a failed start ends the run with qFatal. The default
    // arguments hold only the program name, so the start is not hidden.
    std::unique_ptr<Host> startHost(bool trayAvailable, const QStringList &arguments = {"mirvane"})
    {
        QString error;
        auto context = buildAppContext(&error);
        if (!context)
            qFatal("%s", qPrintable(error));
        Host::Options options;
        options.trayAvailable = [trayAvailable] { return trayAvailable; };
        options.storagePath = m_dir.filePath(QStringLiteral("storage.json"));
        auto host = std::make_unique<Host>(std::move(*context), options);
        if (!host->start(arguments))
            qFatal("host did not start");
        return host;
    }

    // Searches the whole item tree under the client layer's root; null means the item is not there
    // yet, and click turns that into a failure.
    static QQuickItem *item(Host &host, const char *name)
    {
        return host.clientLayer()->rootItem()->findChild<QQuickItem *>(QLatin1String(name));
    }

    static void click(QQuickWindow *window, const QQuickItem *target)
    {
        QVERIFY(target);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(target));
    }

private slots:
    void initTestCase()
    {
        // Checked once before any host writes its storage file into the directory.
        QVERIFY(m_dir.isValid());
    }

    // The minimum is 900x600, and the maximum (1 << 24) - 1 = 16777215 on each side is Qt's unset
    // maximum, so the window has no upper limit; the client root must exactly fill the content
    // item.
    void windowShape()
    {
        auto host = startHost(true);
        MainWindow *window = host->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The window must be found by the label "main", the label the context gives the window.
        QCOMPARE(findWindow(QStringLiteral("main")), window);
        QCOMPARE(window->title(), QStringLiteral("Mirvane"));
        QCOMPARE(window->size(), QSize(1280, 800));
        QCOMPARE(window->minimumSize(), QSize(900, 600));
        QCOMPARE(window->maximumSize(), QSize((1 << 24) - 1, (1 << 24) - 1));
        QVERIFY(window->flags() & Qt::FramelessWindowHint);
        QCOMPARE(host->clientLayer()->rootItem()->parentItem(), window->contentItem());
        QCOMPARE(host->clientLayer()->rootItem()->size(), QSizeF(window->size()));
        // The sign-in view comes once the stored session has been read (the first read of
        // the test's fresh secret service can take several seconds on a busy machine).
        QTRY_VERIFY_WITH_TIMEOUT(item(*host, "productVersion"), 20000);
        QCOMPARE(item(*host, "productVersion")->property("text").toString(), QStringLiteral("v0.1.4"));
    }

    void titleBarButtons()
    {
        auto host = startHost(true);
        MainWindow *window = host->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *maximise = item(*host, "maximiseButton");
        QCOMPARE(maximise->property("label").toString(), QStringLiteral("Büyüt"));

        click(window, maximise);
        QTRY_VERIFY(isMaximised(window));
        QTRY_COMPARE(maximise->property("label").toString(), QStringLiteral("Eski boyuta getir"));
        // A width above 1280 shows the window manager actually enlarged the window, not just that
        // the flag changed.
        QTRY_VERIFY(window->width() > 1280);

        click(window, maximise);
        QTRY_VERIFY(!isMaximised(window));
        QTRY_COMPARE(maximise->property("label").toString(), QStringLiteral("Büyüt"));
        // Restoring must return to exactly the start size of 1280x800.
        QTRY_COMPARE(window->size(), QSize(1280, 800));

        click(window, item(*host, "minimiseButton"));
        QTRY_VERIFY(isMinimised(window));
        // One showMainWindow call must both undo the minimise and expose the window again.
        showMainWindow();
        QTRY_VERIFY(!isMinimised(window));
        QVERIFY(window->isVisible());
        QTRY_VERIFY(window->isExposed());
    }

    void closeRequest_data()
    {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("viaButton");
        QTest::newRow("close button, tray") << true << true;
        QTest::newRow("system close, tray") << true << false;
        QTest::newRow("close button, no tray") << false << true;
        QTest::newRow("system close, no tray") << false << false;
    }
    // Both paths refuse the close: with a tray the window is hidden, without one it is minimised
    // but stays visible; the QPointer and the unchanged root item show the window and the client
    // layer survived.
    void closeRequest()
    {
        QFETCH(bool, trayAvailable);
        QFETCH(bool, viaButton);
        auto host = startHost(trayAvailable);
        QPointer<MainWindow> window = host->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *root = host->clientLayer()->rootItem();

        if (viaButton)
            click(window, item(*host, "closeButton"));
        else
            QVERIFY(!window->close()); // the close is refused

        if (trayAvailable) {
            QTRY_VERIFY(!window->isVisible());
        } else {
            // Nothing could bring a hidden window back: it is minimised instead.
            QTRY_VERIFY(isMinimised(window));
            QVERIFY(window->isVisible());
        }
        QVERIFY(window);
        QCOMPARE(host->clientLayer()->rootItem(), root);

        // From either state, showMainWindow must expose the window un-minimised.
        showMainWindow();
        QTRY_VERIFY(window->isExposed());
        QVERIFY(!isMinimised(window));
    }

    void hiddenStart_data()
    {
        QTest::addColumn<bool>("trayAvailable");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }
    // The 200 ms wait leaves time for a window that is wrongly shown to appear before the check;
    // with a tray, toggleWindow alternates between showing and hiding.
    void hiddenStart()
    {
        QFETCH(bool, trayAvailable);
        auto host = startHost(trayAvailable, {"mirvane", "--hidden"});
        MainWindow *window = host->window();
        QTest::qWait(200);
        if (trayAvailable) {
            QVERIFY(!window->isVisible());
        } else {
            QVERIFY(window->isVisible());
            QTRY_VERIFY(isMinimised(window));
        }

        // A tray click brings the window back, the next one hides it.
        host->tray()->toggleWindow();
        QTRY_VERIFY(window->isExposed());
        QVERIFY(!isMinimised(window));
        host->tray()->toggleWindow();
        QTRY_VERIFY(!window->isVisible());
        host->tray()->toggleWindow();
        QTRY_VERIFY(window->isExposed());
    }

    // The reload must destroy the old root and engine before it returns, since they are checked at
    // once with no event loop in between, while the window, the tray and the run storage values
    // carry over.
    void reloadRebuildsTheClientLayer()
    {
        auto host = startHost(true);
        QPointer<MainWindow> window = host->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QPointer<QQuickItem> oldRoot = host->clientLayer()->rootItem();
        QPointer<QQmlEngine> oldEngine = host->clientLayer()->engine();
        Tray *tray = host->tray();
        QVERIFY(host->runStorage().set(QStringLiteral("mirvane.voice.resume"), QStringLiteral("{\"channelId\":\"c1\"}")));

        host->reloadClientUi();

        QVERIFY(!oldRoot);
        QVERIFY(!oldEngine);
        QVERIFY(window);
        QCOMPARE(host->window(), window.data());
        QCOMPARE(host->tray(), tray);
        QQuickItem *root = host->clientLayer()->rootItem();
        QVERIFY(root);
        QCOMPARE(root->parentItem(), window->contentItem());
        QCOMPARE(host->runStorage().get(QStringLiteral("mirvane.voice.resume")),
                 std::optional<QString>(QStringLiteral("{\"channelId\":\"c1\"}")));

        // The new title bar drives the same window.
        click(window, item(*host, "maximiseButton"));
        QTRY_VERIFY(isMaximised(window));
    }

    // The drag area's rule, checked against recorded requests rather than a window manager.
    void titleBarDragArea_data()
    {
        // Every row keeps at least one move, since the release uses moves.last().
        QTest::addColumn<QList<QPoint>>("moves"); // relative to the press point
        QTest::addColumn<int>("drags");
        // The threshold is per axis, not by distance: (-3, -3) is about 4.24 px away yet drags
        // nothing, while 4 px on one axis is enough.
        QTest::newRow("below threshold") << QList<QPoint>{{3, 0}, {0, 3}, {-3, -3}} << 0;
        QTest::newRow("4 px across") << QList<QPoint>{{4, 0}} << 1;
        QTest::newRow("4 px down") << QList<QPoint>{{0, 4}} << 1;
        QTest::newRow("4 px back") << QList<QPoint>{{-4, 0}} << 1;
        // Only the first move past the threshold (5 px) asks for a drag; later moves in the same
        // press add none.
        QTest::newRow("once per press") << QList<QPoint>{{2, 0}, {5, 0}, {20, 0}, {40, 3}} << 1;
    }
    void titleBarDragArea()
    {
        QFETCH(QList<QPoint>, moves);
        QFETCH(int, drags);
        FakeControls controls;
        TitleBarWindow titleBar(&controls);
        QVERIFY(titleBar.show());
        QQuickWindow &window = titleBar.window;

        // Moving there before the press lets the bar see the pointer hover first; y = 18 lies
        // inside the bar.
        const QPoint start(200, 18);
        QTest::mouseMove(&window, start);
        QTest::mousePress(&window, Qt::LeftButton, {}, start);
        for (const QPoint &move : moves)
            QTest::mouseMove(&window, start + move);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, start + moves.last());
        QCOMPARE(controls.drags, drags);

        // A release clears the record: moving afterwards without pressing drags nothing.
        QTest::mouseMove(&window, start + QPoint(50, 0));
        QCOMPARE(controls.drags, drags);
    }

    void titleBarLeavingClearsAndDoubleClickToggles()
    {
        FakeControls controls;
        controls.maximised = true;
        TitleBarWindow titleBar(&controls);
        QVERIFY(titleBar.show());
        QQuickWindow &window = titleBar.window;
        QQuickItem *bar = titleBar.bar;
        auto *maximise = bar->findChild<QQuickItem *>(QStringLiteral("maximiseButton"));

        // The maximised flag is read at start and after every resize.
        QCOMPARE(maximise->property("label").toString(), QStringLiteral("Eski boyuta getir"));
        // The flag changes with no call from the bar, so the label only follows because resized is
        // emitted.
        controls.maximised = false;
        emit controls.resized();
        QCOMPARE(maximise->property("label").toString(), QStringLiteral("Büyüt"));

        // Leaving the bar while pressed clears the record.
        const int bottom = int(bar->height()) - 1;
        QTest::mouseMove(&window, QPoint(200, bottom));
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(200, bottom));
        QTest::mouseMove(&window, QPoint(200, bottom + 3));
        QTest::mouseMove(&window, QPoint(230, bottom - 10));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(230, bottom - 10));
        QCOMPARE(controls.drags, 0);

        // A double click without movement toggles maximise once and must not count as a drag.
        QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(300, 18));
        QCOMPARE(controls.toggles, 1);
        QCOMPARE(controls.drags, 0);

        // Outside the desktop host there are no window buttons.
        std::unique_ptr<QObject> plain(titleBar.component.create());
        QVERIFY(plain);
        QVERIFY(!plain->findChild<QQuickItem *>(QStringLiteral("maximiseButton"))->isVisible());
    }
};

// QTEST_MAIN creates a GUI application, which the QQuickWindows in these tests need.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
