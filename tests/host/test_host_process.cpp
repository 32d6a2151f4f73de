// The real program on a virtual display with a window manager, with and without a tray
// host: hidden starts, close requests and the tray click, observed through the X server.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString x11(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QStringList windowsOf(qint64 pid, const QStringList &filter = {})
{
    QStringList arguments{"search", "--pid", QString::number(pid)};
    arguments += filter;
    return x11("xdotool", arguments).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct WindowInfo {
    bool viewable = false;
    int width = 0;
};

WindowInfo windowInfo(const QString &window)
{
    const QString info = x11("xwininfo", {"-id", window});
    const auto width = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
    return {info.contains(QLatin1String("Map State: IsViewable")), width.captured(1).toInt()};
}

// "shown", "minimised" or "hidden", as the X server and the window manager see the main window.
QString mainWindowState(qint64 pid)
{
    QString state = QStringLiteral("hidden");
    for (const QString &window : windowsOf(pid, {"--name", "^Mirvane$"})) {
        const WindowInfo info = windowInfo(window);
        if (info.width < 200)
            continue; // the tray icon carries the same name
        if (info.viewable)
            return QStringLiteral("shown");
        if (x11("xprop", {"-id", window, "WM_STATE"}).contains(QLatin1String("window state: Iconic")))
            state = QStringLiteral("minimised");
    }
    return state;
}

} // namespace

class TestHostProcess : public QObject {
    Q_OBJECT

    QProcess m_tray;
    QProcess m_app;
    // The program's per-user data (its desktop entry), away from the real home.
    QTemporaryDir m_dataHome;

    void setTray(bool on)
    {
        if (!on) {
            if (m_tray.state() != QProcess::NotRunning) {
                m_tray.terminate();
                QVERIFY(m_tray.waitForFinished(3000));
            }
            return;
        }
        if (m_tray.state() == QProcess::Running)
            return;
        m_tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "24"});
        QVERIFY(m_tray.waitForStarted());
        QTRY_VERIFY(x11("xwininfo", {"-root", "-tree"}).contains(QLatin1String("\"panel\"")));
    }

    void startApp(const QStringList &arguments, const QMap<QString, QString> &extraEnv = {})
    {
        const QString program = QDir(qEnvironmentVariable("MIRVANE_BUILD_DIR")).filePath("mirvane");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it) {
            if (it.value().isEmpty())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        env.insert("MIRVANE_TRACE_STARTUP", "1");
        env.insert("XDG_DATA_HOME", m_dataHome.path());
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::SeparateChannels);
        m_app.start(program, arguments);
        QVERIFY2(m_app.waitForStarted(), qPrintable(program));
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += m_app.readAllStandardError()).contains("mirvane: started"),
                                  output.constData(), 10000);
    }

private slots:
    void cleanup()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished(3000);
        }
    }
    void cleanupTestCase()
    {
        setTray(false);
    }

    void startState_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("state");
        // Rows without a tray host first: the tray host is started once and then kept.
        QTest::newRow("no tray, no arguments") << false << QStringList{} << "shown";
        QTest::newRow("no tray, --hidden") << false << QStringList{"--hidden"} << "minimised";
        QTest::newRow("tray, no arguments") << true << QStringList{} << "shown";
        QTest::newRow("tray, --hidden") << true << QStringList{"--hidden"} << "hidden";
        QTest::newRow("tray, --hidden among others") << true << QStringList{"mirvane://invite/abc", "--hidden", "--Hidden"} << "hidden";
        QTest::newRow("tray, letter case") << true << QStringList{"--Hidden"} << "shown";
        QTest::newRow("tray, with a value") << true << QStringList{"--hidden=1"} << "shown";
    }
    void startState()
    {
        QFETCH(bool, tray);
        QFETCH(QStringList, arguments);
        QFETCH(QString, state);
        setTray(tray);
        startApp(arguments);
        if (state == QLatin1String("hidden")) {
            QTest::qWait(500); // give a wrongly shown window time to appear
            QCOMPARE(mainWindowState(m_app.processId()), state);
        } else {
            QTRY_COMPARE(mainWindowState(m_app.processId()), state);
        }
        QCOMPARE(m_app.state(), QProcess::Running);
    }

    // The start-up trace reports the first frame once, also when frames are rendered on the
    // render thread (several can be queued before the report runs).
    void firstFrameTracedOnce_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("renderLoop");
        QTest::newRow("software") << "software" << "";
        QTest::newRow("opengl, threaded") << "" << "threaded";
    }
    void firstFrameTracedOnce()
    {
        QFETCH(QString, backend);
        QFETCH(QString, renderLoop);
        setTray(false);
        startApp({}, {{"QT_QUICK_BACKEND", backend}, {"QSG_RENDER_LOOP", renderLoop}});
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += m_app.readAllStandardError()).contains("mirvane: first frame"),
                                  output.constData(), 15000);
        QTest::qWait(1000); // later frames must not report again
        output += m_app.readAllStandardError();
        QCOMPARE(output.count("mirvane: first frame"), 1);
        QCOMPARE(m_app.state(), QProcess::Running);
    }

    void closeKeepsRunning_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("state");
        QTest::newRow("tray") << true << "hidden";
        QTest::newRow("no tray") << false << "minimised";
    }
    void closeKeepsRunning()
    {
        QFETCH(bool, tray);
        QFETCH(QString, state);
        setTray(tray);
        startApp({});
        const qint64 pid = m_app.processId();
        QTRY_COMPARE(mainWindowState(pid), QStringLiteral("shown"));
        const QString window = windowsOf(pid, {"--onlyvisible", "--name", "^Mirvane$"}).value(0);
        QVERIFY(!window.isEmpty());

        // The window manager's close (Alt+F4 in openbox) sends the close request.
        x11("xdotool", {"windowactivate", "--sync", window});
        x11("xdotool", {"key", "--clearmodifiers", "alt+F4"});
        QTRY_COMPARE(mainWindowState(pid), state);
        QTest::qWait(300);
        QCOMPARE(m_app.state(), QProcess::Running);

        if (!tray)
            return;
        // The icon is the only visible window left; a click on it brings the window back.
        const QStringList visible = windowsOf(pid, {"--onlyvisible"});
        QCOMPARE(visible.size(), 1);
        x11("xdotool", {"mousemove", "--window", visible.first(), "4", "4", "click", "1"});
        QTRY_COMPARE(mainWindowState(pid), QStringLiteral("shown"));
    }

    void desktopEntryAtFirstStart()
    {
        const QString entry = QDir(m_dataHome.path()).filePath("applications/mirvane.desktop");
        QFile::remove(entry);
        startApp({});
        QVERIFY(QFileInfo::exists(entry));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QLatin1String("\nMimeType=x-scheme-handler/mirvane;\n")));
        const QString program = QDir(qEnvironmentVariable("MIRVANE_BUILD_DIR")).filePath("mirvane");
        QVERIFY2(text.contains(QStringLiteral("\nExec=\"%1\" %u\n").arg(QFileInfo(program).canonicalFilePath())) ||
                     text.contains(QStringLiteral("\nExec=\"%1\" %u\n").arg(program)),
                 qPrintable(text));
        const QDateTime written = QFileInfo(entry).lastModified();
        cleanup();

        // A later start finds the entry as it should be and leaves it alone.
        QTest::qWait(20);
        startApp({});
        QCOMPARE(QFileInfo(entry).lastModified(), written);
    }
};

QTEST_GUILESS_MAIN(TestHostProcess)
#include "test_host_process.moc"
