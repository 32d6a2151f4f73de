// A Wayland screen share through the room, end to end without a compositor: a fake
// ScreenCast portal (private session bus) hands out a real PipeWire connection and the node
// of a solid-colour source; the media server's participant receives the share at its size
// and colour; the portal closing the session ends it; a cancel in the portal's picker is
// the silent cancel.
#include "client/voice/audio/remote_audio_mixer.h"
#include "client/voice/ffi/ffi_room.h"
#include "client/voice/media_peer.h"
#include "client/voice/screen_share_peer.h"
#include "client/voice/wayland/fake_screen_cast_portal.h"
#include "client/voice/wayland/pipewire_daemon.h"
#include "client/voice/wayland/solid_colour_producer.h"
#include "support/await_task.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace mirvane;
using namespace mirvane::testing;

class TestWaylandScreenShare : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "needs a private session bus (with-dbus.sh)");
        qputenv("XDG_SESSION_TYPE", "wayland");
        QVERIFY2(m_daemon.start(), "the pipewire daemon does not start");
        m_portal = std::make_unique<FakeScreenCastPortal>(QStringLiteral("fake-portal"));
        m_portal->pipeWireSocket = m_daemon.socketPath();
        QVERIFY(m_portal->publish());
    }

    void shareArrivesAndEndsWithThePortalSession()
    {
        SolidColourProducer producer(QSize(640, 480), 0xe0, 0x80, 0x20);
        QVERIFY(producer.start());
        QTRY_VERIFY_WITH_TIMEOUT(producer.nodeId() != SPA_ID_INVALID, 10000);
        m_portal->startCode = 0;
        m_portal->node = producer.nodeId();

        MediaPeer peer;
        QVERIFY2(!peer.url().isEmpty(), "the media server did not start");
        RemoteAudioMixer mixer;
        std::unique_ptr<FfiRoom> room = joinedRoom(peer, mixer);
        QVERIFY(room);
        QVERIFY(room->picksOwnSource());
        QVERIFY(room->canCaptureDisplay());
        QSignalSpy unpublished(room.get(), &MediaRoom::localTrackUnpublished);

        // No session manager: the source is linked to our stream once it shows up.
        QTimer linker;
        connect(&linker, &QTimer::timeout, [] {
            QProcess::startDetached(QStringLiteral("pw-link"),
                                    {QStringLiteral("test-solid-colour:out_0"), QStringLiteral("mirvane-screen-share:in_0")});
        });
        linker.start(200);
        ScreenShareCapture capture; // no source: the portal chooses
        capture.width = 1280;
        capture.height = 720;
        capture.frameRate = 15;
        capture.contentHint = QStringLiteral("detail");
        ScreenSharePublish publish;
        publish.maxBitrate = 2500000;
        publish.maxFramerate = 15;
        const auto started = test::awaitTask(room->setScreenShareEnabled(true, capture, publish), 20000);
        QVERIFY(started.has_value());
        QCOMPARE(*started, QString());
        QCOMPARE(room->localScreenShareSurface(), QStringLiteral("window"));

        QTRY_VERIFY_WITH_TIMEOUT(peerSeesScreenShare(peer, true), 10000);
        const QJsonObject watched = peer.command({{QStringLiteral("cmd"), QStringLiteral("watch")},
                                                  {QStringLiteral("from"), QStringLiteral("client")},
                                                  {QStringLiteral("frames"), 10}},
                                                 15000);
        linker.stop();
        const QByteArray said = QJsonDocument(watched).toJson(QJsonDocument::Compact);
        QVERIFY2(watched.value(QStringLiteral("frames")).toInt() >= 10, said.constData());
        // The source's own size (never upscaled to the asked 1280x720), in its colour.
        QCOMPARE(QSize(watched.value(QStringLiteral("width")).toInt(), watched.value(QStringLiteral("height")).toInt()), QSize(640, 480));
        const QJsonArray rgb = watched.value(QStringLiteral("centre")).toArray();
        QVERIFY2(qAbs(rgb.at(0).toInt() - 0xe0) <= 20 && qAbs(rgb.at(1).toInt() - 0x80) <= 20 && qAbs(rgb.at(2).toInt() - 0x20) <= 20,
                 said.constData());

        // The desktop ends the cast: the share ends as with a closed window.
        m_portal->closeSession();
        QTRY_VERIFY_WITH_TIMEOUT(!room->isScreenShareEnabled(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!unpublished.isEmpty(), 5000);
        QCOMPARE(unpublished.first().first().value<TrackSource>(), TrackSource::ScreenShare);
        QTRY_VERIFY_WITH_TIMEOUT(!peerSeesScreenShare(peer), 10000);
    }

    void cancelInThePortalPickerIsSilent()
    {
        MediaPeer peer;
        RemoteAudioMixer mixer;
        std::unique_ptr<FfiRoom> room = joinedRoom(peer, mixer);
        QVERIFY(room);
        m_portal->startCode = 1;
        m_portal->session.closes = 0;
        const auto started = test::awaitTask(room->setScreenShareEnabled(true, ScreenShareCapture{}, ScreenSharePublish{}), 10000);
        QVERIFY(started.has_value());
        QCOMPARE(*started, screenShareCancelled());
        QVERIFY(!room->isScreenShareEnabled());
        QTRY_COMPARE(m_portal->session.closes, 1);
    }

private:
    PipeWireDaemon m_daemon;
    std::unique_ptr<FakeScreenCastPortal> m_portal;
};

QTEST_MAIN(TestWaylandScreenShare)
#include "test_wayland_screen_share.moc"
