// The desktop portal's screen cast against a fake portal on a private session bus: the
// steps and their options, the picker's outcomes, and the portal ending the session.
#include "client/voice/capture/wayland/portal_screen_cast.h"
#include "client/voice/capture/wayland/wayland_screen_share.h"
#include "client/voice/screen_share_media.h"
#include "client/voice/wayland/fake_screen_cast_portal.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace mirvane;
using Outcome = ScreenCastStart::Outcome;

class TestPortalScreenCast : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The fake portal is published on the session bus, so a private bus address must be set;
        // it is published once and shared by all cases.
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "needs a private session bus (with-dbus.sh)");
        m_portal = std::make_unique<testing::FakeScreenCastPortal>(QStringLiteral("fake-portal"));
        QVERIFY(m_portal->publish());
    }

    // Resets the fake portal's settings before each case; sourceType is not among them, so the
    // case that changes it puts it back.
    void init()
    {
        m_portal->startCode = 0;
        m_portal->malformedStreams = false;
        m_portal->session.closes = 0;
    }

    void chosenSourceGivesItsNodeSizeAndRemote()
    {
        PortalScreenCast cast(QDBusConnection::sessionBus());
        // The version the fake portal reports.
        QCOMPARE(QCoro::waitFor(cast.version()), 4u);
        const ScreenCastStart started = QCoro::waitFor(cast.start());
        QCOMPARE(started.outcome, Outcome::Started);
        // Node, size and surface are what the fake portal hands out by default.
        QCOMPARE(started.stream.node, 42u);
        QCOMPARE(started.stream.size, QSize(1280, 720));
        QCOMPARE(started.stream.surface, QStringLiteral("window"));
        // The PipeWire connection fd belongs to the caller and is closed here.
        QVERIFY(started.fd >= 0);
        ::close(started.fd);
        // Screens and windows (not virtual outputs), the cursor drawn in, nothing remembered.
        QCOMPARE(m_portal->selected.value(QStringLiteral("types")).toUInt(), 3u);
        QCOMPARE(m_portal->selected.value(QStringLiteral("cursor_mode")).toUInt(), 2u);
        QCOMPARE(m_portal->selected.value(QStringLiteral("persist_mode")).toUInt(), 0u);
        QCOMPARE(m_portal->selected.value(QStringLiteral("multiple")).toBool(), false);
        QCOMPARE(m_portal->session.closes, 0);
        // Closing goes over the bus, so the close count is polled.
        cast.close();
        QTRY_COMPARE(m_portal->session.closes, 1);
    }

    void pickerOutcomes_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("shareError");
        // Portal response 1 is the user cancelling and 2 any other failure.
        QTest::newRow("user cancelled") << 1u << false << int(Outcome::Cancelled) << screenShareCancelled();
        QTest::newRow("portal failed") << 2u << false << int(Outcome::Failed) << QStringLiteral("the screen cast did not start");
        // Code 0 with streams that are not a list is a start without a usable stream.
        QTest::newRow("streams not a list") << 0u << true << int(Outcome::Failed)
                                            << QStringLiteral("the screen cast started without a stream");
    }

    void pickerOutcomes()
    {
        QFETCH(uint, code);
        QFETCH(bool, malformed);
        QFETCH(int, outcome);
        QFETCH(QString, shareError);
        m_portal->startCode = code;
        m_portal->malformedStreams = malformed;
        PortalScreenCast cast(QDBusConnection::sessionBus());
        const ScreenCastStart started = QCoro::waitFor(cast.start());
        QCOMPARE(int(started.outcome), outcome);
        // No fd is handed over on any outcome but Started.
        QCOMPARE(started.fd, -1);
        QTRY_COMPARE(m_portal->session.closes, 1); // a start that did not happen leaves no session

        // What the share start sees: a cancel is the silent text, anything else an error.
        m_portal->session.closes = 0;
        // WaylandScreenShare reaches the same fake portal; choose returns an empty string on
        // success, screenShareCancelled() on a cancel, or an error message.
        WaylandScreenShare share;
        QCOMPARE(QCoro::waitFor(share.choose()), shareError);
        QTRY_COMPARE(m_portal->session.closes, 1);
    }

    void portalClosingTheSessionIsReported()
    {
        PortalScreenCast cast(QDBusConnection::sessionBus());
        // The spy exists before start, so the portal's close cannot be missed.
        QSignalSpy closed(&cast, &PortalScreenCast::closed);
        QCOMPARE(QCoro::waitFor(cast.start()).outcome, Outcome::Started);
        m_portal->closeSession();
        QTRY_COMPARE(closed.count(), 1);
        cast.close(); // already gone: not closed again
        // Gives a stray close call time to reach the fake portal before the count is checked.
        QTest::qWait(50);
        QCOMPARE(m_portal->session.closes, 0);
    }

    void shareChoosesThroughThePortal()
    {
        // Source type 1 comes back as the monitor surface; 2, restored at the end, gives the
        // window surface the other cases expect.
        m_portal->sourceType = 1;
        WaylandScreenShare share;
        QCOMPARE(QCoro::waitFor(share.choose()), QString());
        QCOMPARE(share.surface(), QStringLiteral("monitor"));
        // Stopping the share closes the portal session.
        share.stop();
        QTRY_COMPARE(m_portal->session.closes, 1);
        m_portal->sourceType = 2;
    }

private:
    std::unique_ptr<testing::FakeScreenCastPortal> m_portal;
};

QTEST_GUILESS_MAIN(TestPortalScreenCast)
#include "test_portal_screen_cast.moc"
