// Deep links through a running host: the links it started with, and a second launch of
// the real program that hands its links over and ends, raising the deep-link event once.
#include "client/host/host_protocol.h"
#include "host/bridge/host_event_bus.h"
#include "host/desktop_host_services.h"
#include "host/links/deep_link_service.h"
#include "host/host.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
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

    // Two copies would overwrite each other's storage: a second launch without links
    // shows the running copy's window and ends; a hidden one (as at login) only ends.
    void secondLaunchWithoutLinksLeavesOneCopy_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("shows");
        QTest::newRow("plain") << QStringList{} << true;
        QTest::newRow("hidden") << QStringList{"--hidden"} << false;
    }
    void secondLaunchWithoutLinksLeavesOneCopy()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, shows);
        auto host = startHost({QStringLiteral("mirvane"), QStringLiteral("--hidden")});
        QVERIFY(!host->window()->isVisible());
        QList<QStringList> opened;
        Unsubscribe stop = host->services()->onDeepLinksOpened([&](const QStringList &l) { opened << l; });

        QCOMPARE(launchSecond(arguments), 0);
        if (shows) {
            QTRY_VERIFY(host->window()->isVisible());
        } else {
            QTest::qWait(200);
            QVERIFY(!host->window()->isVisible());
        }
        QVERIFY(opened.isEmpty());
        stop();
    }

    // The client UI subscribes only after its own start, so launches may come first. A whole
    // host cannot stage that gap (its client layer subscribes on its own), so the service
    // that holds the links is driven directly.
    void linksBeforeTheClientListensAreKept()
    {
        HostEventBus events;
        DeepLinkService links({}, events);
        QSignalSpy wire(&events, &HostEventBus::delivered);
        links.holdLinksUntilReleased();
        links.linksOpened({QStringLiteral("mirvane://invite/early1")});
        links.linksOpened({QStringLiteral("mirvane://invite/early2")});
        QTest::qWait(50);
        QCOMPARE(wire.size(), 0);

        QList<QStringList> opened;
        Unsubscribe stop = events.listen(QString(hostproto::deepLinkOpenedEvent), [&](const QJsonObject &message) {
            QStringList received;
            for (const QJsonValue &link : message.value(QStringLiteral("payload")).toArray())
                received << link.toString();
            opened << received;
        });
        links.releaseHeldLinks();
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), (QStringList{"mirvane://invite/early1", "mirvane://invite/early2"}));

        // From then on each launch is its own event.
        links.linksOpened({QStringLiteral("mirvane://invite/late")});
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened.last(), QStringList{"mirvane://invite/late"});
        links.releaseHeldLinks(); // nothing held: no empty event
        QTest::qWait(50);
        QCOMPARE(opened.size(), 2);
        stop();
    }
};

QTEST_MAIN(TestDeepLinkHandoff)
#include "test_deep_link_handoff.moc"
