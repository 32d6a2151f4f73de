// Deep links through a running host: the links it started with, and a second launch of
// the real program that hands its links over and ends, raising the deep-link event once.
#include "client/host/host_protocol.h"
#include "host/bridge/host_event_bus.h"
#include "host/desktop_host_services.h"
#include "host/host.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;
using namespace mirvane::host;
using mirvane::test::awaitTask;

class TestDeepLinkHandoff : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("runtime")); }

    std::unique_ptr<Host> startHost(const QStringList &arguments)
    {
        QString error;
        auto context = buildAppContext(&error);
        if (!context)
            qFatal("%s", qPrintable(error));
        Host::Options options;
        options.trayAvailable = [] { return true; };
        options.storagePath = m_dir.filePath(QStringLiteral("storage.json"));
        // Where the real program looks for a running instance with this runtime directory.
        options.linkSocketName = QDir(runtimeDir()).filePath(QStringLiteral("mirvane-links"));
        auto host = std::make_unique<Host>(std::move(*context), options);
        if (!host->start(arguments))
            qFatal("host did not start");
        return host;
    }

    // Runs the program as a second launch; its exit code, or -1 when it did not end in time.
    int launchSecond(const QStringList &arguments)
    {
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(qEnvironmentVariable("MIRVANE_BUILD_DIR") + QStringLiteral("/mirvane"), arguments);
        // The running instance answers from this event loop.
        for (int i = 0; i < 1000 && second.state() != QProcess::NotRunning; ++i)
            QTest::qWait(10);
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(runtimeDir()));
        QVERIFY(QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void startLinks_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("none") << QStringList{"mirvane"} << QStringList{};
        QTest::newRow("handoff") << QStringList{"mirvane", "mirvane://auth?code=abc&invite=x1"}
                                 << QStringList{"mirvane://auth?code=abc&invite=x1"};
        QTest::newRow("among other arguments")
            << QStringList{"mirvane", "--hidden", "mirvane://invite/x1", "https://example.com", "MIRVANE://invite/x2"}
            << QStringList{"mirvane://invite/x1", "MIRVANE://invite/x2"};
        // The program path itself is never a link.
        QTest::newRow("program path") << QStringList{"mirvane://invite/x1"} << QStringList{};
    }
    void startLinks()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        auto host = startHost(arguments);
        const auto current = awaitTask(host->services()->currentDeepLinks());
        QCOMPARE(current, std::optional<std::optional<QStringList>>(links));
    }

    void secondLaunchHandsItsLinksOver_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("invite") << QStringList{"mirvane://invite/abc123"} << QStringList{"mirvane://invite/abc123"};
        QTest::newRow("two links and an option")
            << QStringList{"--hidden", "mirvane://auth?code=c1", "mirvane://invite/i1"}
            << QStringList{"mirvane://auth?code=c1", "mirvane://invite/i1"};
    }
    void secondLaunchHandsItsLinksOver()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        auto host = startHost({QStringLiteral("mirvane")});
        QList<QStringList> opened;
        Unsubscribe stop = host->services()->onDeepLinksOpened([&](const QStringList &l) { opened << l; });
        QSignalSpy wire(host->events(), &HostEventBus::delivered);

        QCOMPARE(launchSecond(arguments), 0);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), links);
        QTest::qWait(100);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(wire.size(), 1);
        QCOMPARE(wire.first().at(0).toString(), QString(hostproto::deepLinkOpenedEvent));
        // Links opened later are not start links.
        QCOMPARE(awaitTask(host->services()->currentDeepLinks()).value(), std::optional<QStringList>(QStringList{}));
        stop();
    }

    void linksBeforeTheClientListensAreKept()
    {
        auto host = startHost({QStringLiteral("mirvane")});
        // The client UI subscribes only after its own start; a launch may come first.
        QCOMPARE(launchSecond({QStringLiteral("mirvane://invite/early1")}), 0);
        QCOMPARE(launchSecond({QStringLiteral("mirvane://invite/early2")}), 0);
        QList<QStringList> opened;
        Unsubscribe stop = host->services()->onDeepLinksOpened([&](const QStringList &l) { opened << l; });
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), (QStringList{"mirvane://invite/early1", "mirvane://invite/early2"}));

        // From then on each launch is its own event, also for a later subscriber.
        QList<QStringList> later;
        Unsubscribe stopLater = host->services()->onDeepLinksOpened([&](const QStringList &l) { later << l; });
        QCOMPARE(launchSecond({QStringLiteral("mirvane://invite/late")}), 0);
        QTRY_COMPARE(later.size(), 1);
        QCOMPARE(later.first(), QStringList{"mirvane://invite/late"});
        QCOMPARE(opened.size(), 2);
        stop();
        stopLater();
    }
};

QTEST_MAIN(TestDeepLinkHandoff)
#include "test_deep_link_handoff.moc"
