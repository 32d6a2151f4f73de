// The screen share on the media library against the local media server under Xvfb, with a
// LiveKit Node SDK participant: what the room captures and publishes arrives at the asked
// size and with the screen's colour, ends with a disable, with its window or with leaving
// the room; one's own share comes back as a preview; a share the participant publishes
// reaches an attached sink.
#include "frame_collector.h"
#include "client/voice/audio/remote_audio_mixer.h"
#include "client/voice/capture/capture_size.h"
#include "client/voice/ffi/ffi_room.h"
#include "media_peer.h"
#include "screen_share_peer.h"
#include "support/await_task.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;
using namespace mirvane::testing;

namespace {

// The colour the solid window paints, checked against what the peer watches and what the preview
// sink receives.
const QColor shown(40, 160, 220);

// Paints its whole area in one colour, so any sampled pixel, such as the centre, should match
// wherever the capture crops or however it scales.
class SolidWindow final : public QRasterWindow {
public:
    explicit SolidWindow(QColor colour) : m_colour(colour) {}

protected:
    // Fills the full current size on every repaint, so after a resize or expose the capture never
    // meets unpainted content.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), m_colour);
    }

private:
    QColor m_colour;
};

using CollectingSink = FrameCollector<VideoFrameSink, QImage>;

// Codec and colour-space rounding leave solid colours within a few steps.
bool near(QColor a, QColor b)
{
    // Each channel may differ by up to 20: for shown (40,160,220), a decoded (55,150,230) passes,
    // but (65,160,220) fails on red, which is 25 off.
    constexpr int tolerance = 20;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Reads the peer's "centre" field as an [r,g,b] array; a missing array or entry reads as 0 through
// toInt, so an absent reply becomes black and near() rejects it against shown.
QColor centreOf(const QJsonObject &watched)
{
    const QJsonArray rgb = watched.value(QStringLiteral("centre")).toArray();
    return QColor(rgb.at(0).toInt(), rgb.at(1).toInt(), rgb.at(2).toInt());
}

// Builds a capture request for the whole screen that holds the given window; system audio stays
// off unless the caller asks for it, as the leaving rounds do.
ScreenShareCapture screenCapture(const QWindow &window, int width, int height, int frameRate, bool audio = false)
{
    ScreenShareCapture capture;
    capture.source = ScreenSource{ScreenSource::Kind::Screen, window.screen()->name(), QStringLiteral("Screen")};
    capture.width = width;
    capture.height = height;
    capture.frameRate = frameRate;
    capture.contentHint = QStringLiteral("detail");
    capture.includeAudio = audio;
    return capture;
}

} // namespace

class TestFfiScreenShare : public QObject {
    Q_OBJECT
private slots:
    // The rows require scaling down to fit the bounds with the aspect kept, never scaling up, and
    // even sides: 600x1200 into 1280x720 is bound by height at 0.6, giving 360x720; 1x1 grows to
    // the minimum 2x2; a zero side gives an invalid size.
    void fitsTheAskedSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("bounds");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1080p into 720p") << QSize(1920, 1080) << QSize(1280, 720) << QSize(1280, 720);
        QTest::newRow("same size") << QSize(1920, 1080) << QSize(1920, 1080) << QSize(1920, 1080);
        QTest::newRow("never upscaled") << QSize(800, 600) << QSize(1920, 1080) << QSize(800, 600);
        QTest::newRow("tall window keeps its aspect") << QSize(600, 1200) << QSize(1280, 720) << QSize(360, 720);
        QTest::newRow("ultrawide") << QSize(3440, 1440) << QSize(1920, 1080) << QSize(1920, 802);
        QTest::newRow("odd sides become even") << QSize(801, 601) << QSize(1920, 1080) << QSize(800, 600);
        QTest::newRow("tiny window") << QSize(1, 1) << QSize(1280, 720) << QSize(2, 2);
        QTest::newRow("empty source") << QSize(0, 600) << QSize(1280, 720) << QSize();
    }
    void fitsTheAskedSize()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, bounds);
        QFETCH(QSize, expected);
        QCOMPARE(fitCaptureSize(source, bounds), expected);
    }

    void sharesTheScreenOrAWindow_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("screen") << false;
        QTest::newRow("window") << true;
    }
    // Runs once for a full-screen share and once for an 800x600 window share, with system audio
    // asked for in both, so that the difference in published audio shows.
    void sharesTheScreenOrAWindow()
    {
        QFETCH(bool, window);
        SolidWindow solid(shown);
        if (window) {
            solid.setGeometry(100, 100, 800, 600);
            solid.show();
        } else {
            solid.showFullScreen();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&solid));
        QTest::qWait(300); // painted

        MediaPeer peer;
        QVERIFY2(!peer.url().isEmpty(), "the media server did not start");
        RemoteAudioMixer mixer;
        // From here on the steps need a media server that started and a room that joined; the
        // checks stop the test otherwise.
        std::unique_ptr<FfiRoom> room = joinedRoom(peer, mixer);
        QVERIFY(room);
        QVERIFY(room->canCaptureDisplay());
        // The spies are attached before enabling, so that publications emitted while
        // setScreenShareEnabled runs are recorded.
        QSignalSpy published(room.get(), &MediaRoom::localTrackPublished);
        QSignalSpy unpublished(room.get(), &MediaRoom::localTrackUnpublished);
        // System audio: a tone stands in for the output's monitor; a window share finds none.
        room->setSystemAudioSource([window]() -> LocalAudioTrackPtr {
            // The window row returns no track, so only the screen row publishes share audio; that
            // is why the published count below is 2 for the screen and 1 for the window.
            return window ? nullptr : std::make_shared<ToneTrack>(880);
        });

        ScreenShareCapture capture;
        // A window is named by its native id as a decimal string, a screen by the QScreen name.
        capture.source = window ? ScreenSource{ScreenSource::Kind::Window, QString::number(solid.winId()), QStringLiteral("Solid")}
                                : ScreenSource{ScreenSource::Kind::Screen, solid.screen()->name(), QStringLiteral("Screen")};
        capture.width = 1280;
        capture.height = 720;
        capture.frameRate = 15;
        capture.contentHint = QStringLiteral("detail");
        capture.includeAudio = true;
        ScreenSharePublish publish;
        // This bitrate is compared further down with the bitrate the peer reports for the
        // announced layer.
        publish.maxBitrate = 2500000;
        publish.maxFramerate = 15;
        const auto started = test::awaitTask(room->setScreenShareEnabled(true, capture, publish), 20000);
        QVERIFY(started.has_value());
        QCOMPARE(*started, QString());
        QVERIFY(room->isScreenShareEnabled());
        QCOMPARE(room->localScreenShareSurface(), window ? QStringLiteral("window") : QStringLiteral("monitor"));
        QCOMPARE(room->isScreenShareAudioPublished(), !window);
        // The screen row expects video plus audio, the window row video alone; the first signal
        // must be the video.
        QTRY_VERIFY_WITH_TIMEOUT(published.count() == (window ? 1 : 2), 5000);
        QCOMPARE(published.first().first().value<TrackSource>(), TrackSource::ScreenShare);
        if (!window)
            QVERIFY2(peer.hears(880), qPrintable(QJsonDocument(peer.last).toJson()));

        QTRY_VERIFY_WITH_TIMEOUT(peerSeesScreenShare(peer, true), 10000);
        // Asks the peer to watch 20 frames from the client, with up to 15 s to answer; the reply
        // carries the frame count, the width, the height and the centre colour.
        const QJsonObject watched = peer.command({{QStringLiteral("cmd"), QStringLiteral("watch")},
                                                  {QStringLiteral("from"), QStringLiteral("client")},
                                                  {QStringLiteral("frames"), 20}},
                                                 15000);
        const QByteArray said = QJsonDocument(watched).toJson(QJsonDocument::Compact);
        QVERIFY2(watched.value(QStringLiteral("frames")).toInt() >= 20, said.constData());
        // The window stays at its own 800x600 because fitCaptureSize never scales up; the full
        // screen is fitted into the asked 1280x720.
        const QSize expected = window ? QSize(800, 600) : QSize(1280, 720);
        QCOMPARE(QSize(watched.value(QStringLiteral("width")).toInt(), watched.value(QStringLiteral("height")).toInt()), expected);
        QVERIFY2(near(centreOf(watched), shown), said.constData());
        QVERIFY(room->screenShareFramesSent() > 0);
        // The encoding's max bitrate is what the layer was announced with.
        const QJsonObject announced = peer.command({{QStringLiteral("cmd"), QStringLiteral("layers")}, {QStringLiteral("from"), QStringLiteral("client")}});
        const QJsonArray layers = announced.value(QStringLiteral("layers")).toArray();
        // Exactly one layer is expected, so the single encoding's bitrate is the one compared.
        QVERIFY2(layers.size() == 1, QJsonDocument(announced).toJson().constData());
        QCOMPARE(layers.first()[QStringLiteral("bitrate")].toInt(), publish.maxBitrate);

        if (window) {
            // Closing the shared window ends the share by itself.
            solid.destroy();
        } else {
            // Only the screen row stops the share explicitly, with the same capture and publish
            // settings it started with.
            const auto stopped = test::awaitTask(room->setScreenShareEnabled(false, capture, publish), 5000);
            QVERIFY(stopped.has_value());
            QCOMPARE(*stopped, QString());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!room->isScreenShareEnabled(), 5000);
        QCOMPARE(room->localScreenShareSurface(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!peerSeesScreenShare(peer), 10000);
        QVERIFY(!room->isScreenShareAudioPublished());
        // Scans every recorded unpublish signal for the source, so the checks pass whichever order
        // the video and audio unpublishes arrive in.
        const auto reported = [&unpublished](TrackSource source) {
            for (const QList<QVariant> &signal : unpublished) {
                if (signal.first().value<TrackSource>() == source)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(reported(TrackSource::ScreenShare), 5000);
        // The audio unpublish must appear only for the screen row, which is the only row that
        // published audio.
        QCOMPARE(reported(TrackSource::ScreenShareAudio), !window);
    }

    // One's own share comes back to a sink attached with the local identity: a smaller,
    // slower preview of the capture, with the screen's colour, until detached or stopped.
    // (One function with the leaving cases: each media peer costs seconds to start.)
    void ownSharePreviewAndLeaving()
    {
        SolidWindow solid(shown);
        solid.showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&solid));
        QTest::qWait(300);

        MediaPeer peer;
        QVERIFY2(!peer.url().isEmpty(), "the media server did not start");
        RemoteAudioMixer mixer;
        std::unique_ptr<FfiRoom> room = joinedRoom(peer, mixer);
        QVERIFY(room);
        const QString self = room->localParticipant().identity;
        QVERIFY(!self.isEmpty());
        // Attached before the share starts, as the view may be.
        auto sink = std::make_shared<CollectingSink>();
        // The local identity is used as the participant, so the sink gets the local preview;
        // attaching before the share exists must still deliver frames once the share starts.
        room->attachVideo(self, TrackSource::ScreenShare, sink);

        const ScreenShareCapture capture = screenCapture(solid, 1920, 1080, 30);
        const auto started = test::awaitTask(room->setScreenShareEnabled(true, capture, {}), 20000);
        QVERIFY(started.has_value());
        QCOMPARE(*started, QString());
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() >= 5, 5000);
        const QImage frame = sink->last();
        // The screen in device pixels: the logical geometry times the device pixel ratio.
        const QSize screen = solid.screen()->geometry().size() * solid.screen()->devicePixelRatio();
        // The preview is the capture fitted into 1920x1080 and then into 1280x800: a 1920x1080
        // screen stays 1920x1080, then shrinks at 2/3 to 1280x720.
        QCOMPARE(frame.size(), fitCaptureSize(fitCaptureSize(screen, QSize(1920, 1080)), QSize(1280, 800)));
        QCOMPARE(frame.format(), QImage::Format_RGB32);
        const QPoint centre(frame.width() / 2, frame.height() / 2);
        QVERIFY2(near(frame.pixelColor(centre), shown), qPrintable(frame.pixelColor(centre).name()));

        // At most about 15 a second of the 30 captured.
        const int before = sink->count();
        QTest::qWait(2000);
        const int shownInTwoSeconds = sink->count() - before;
        // About 15 frames a second gives 30 over two seconds; 34 leaves room for scheduling
        // jitter, and 10 still catches a preview that stalls.
        QVERIFY2(shownInTwoSeconds >= 10 && shownInTwoSeconds <= 34, qPrintable(QString::number(shownInTwoSeconds)));

        // Detached: nothing more, at once.
        room->detachVideo(self, TrackSource::ScreenShare);
        // Taken right after the detach; the count must not grow over the next 400 ms.
        const int detached = sink->count();
        QTest::qWait(400);
        QCOMPARE(sink->count(), detached);

        // Attached while live, then the share stops: nothing more after the stop.
        auto again = std::make_shared<CollectingSink>();
        room->attachVideo(self, TrackSource::ScreenShare, again);
        QTRY_VERIFY_WITH_TIMEOUT(again->count() >= 3, 5000);
        // Stopped while the second sink is attached, so that the test checks that stopping the
        // share, not detaching, ends delivery.
        const auto stopped = test::awaitTask(room->setScreenShareEnabled(false, capture, {}), 5000);
        QVERIFY(stopped.has_value());
        const int atStop = again->count();
        QTest::qWait(400);
        QCOMPARE(again->count(), atStop);
        // A stopped share must also have ended the capture, not merely the publication.
        QVERIFY(!room->isScreenCaptureRunning());

        // Leaving the room ends the share on the spot: unpublished, the capture thread
        // joined, no preview frame afterwards; sharing and leaving again and again, and
        // dropping the room while frames are on their way, never crash.
        room->setSystemAudioSource([] { return std::make_shared<ToneTrack>(660); });
        const ScreenShareCapture withAudio = screenCapture(solid, 1280, 720, 30, true);
        // Round 0 reuses the current connection; each later round first rejoins after the previous
        // round's disconnect.
        for (int round = 0; round < 3; ++round) {
            if (round > 0) {
                const auto rejoined = test::awaitTask(room->connectTo(peer.url(), peer.token()), 20000);
                QVERIFY(rejoined.has_value());
                QCOMPARE(*rejoined, QString());
            }
            auto leaving = std::make_shared<CollectingSink>();
            // The identity is read again each round, after a reconnect, rather than reusing self.
            room->attachVideo(room->localParticipant().identity, TrackSource::ScreenShare, leaving);
            const auto sharing = test::awaitTask(room->setScreenShareEnabled(true, withAudio, {}), 20000);
            QVERIFY(sharing.has_value());
            QCOMPARE(*sharing, QString());
            QVERIFY(room->isScreenCaptureRunning());
            QVERIFY(room->isScreenShareAudioPublished());
            QTRY_VERIFY_WITH_TIMEOUT(peerSeesScreenShare(peer), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(leaving->count() >= 2, 5000);

            // The checks that follow run with no wait, so disconnectFrom must already have stopped
            // the capture, dropped the publications and reset the sent-frame counter to zero when
            // it returns.
            room->disconnectFrom();
            QVERIFY(!room->isScreenCaptureRunning());
            QVERIFY(!room->isScreenShareEnabled());
            QVERIFY(!room->isScreenShareAudioPublished());
            QCOMPARE(room->screenShareFramesSent(), std::uint64_t(0));
            const int atLeave = leaving->count();
            QTest::qWait(300);
            QCOMPARE(leaving->count(), atLeave);
            QTRY_VERIFY_WITH_TIMEOUT(!peerSeesScreenShare(peer), 10000);
        }

        // Dropped while sharing, with a preview sink taking frames.
        const auto rejoined = test::awaitTask(room->connectTo(peer.url(), peer.token()), 20000);
        QVERIFY(rejoined.has_value() && rejoined->isEmpty());
        auto leaving = std::make_shared<CollectingSink>();
        room->attachVideo(room->localParticipant().identity, TrackSource::ScreenShare, leaving);
        const auto sharing = test::awaitTask(room->setScreenShareEnabled(true, withAudio, {}), 20000);
        QVERIFY(sharing.has_value() && sharing->isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(leaving->count() >= 2, 5000);
        // Destroying the room while capture and preview run: the sink count must then stay fixed,
        // and the peer must stop seeing the share.
        room.reset();
        const int atDrop = leaving->count();
        QTest::qWait(300);
        QCOMPARE(leaving->count(), atDrop);
        QTRY_VERIFY_WITH_TIMEOUT(!peerSeesScreenShare(peer), 10000);
    }

    // Three kinds of source that cannot be captured must each come back with a non-empty error,
    // and none of them may leave the share enabled.
    void refusesWhatItCannotCapture()
    {
        MediaPeer peer;
        RemoteAudioMixer mixer;
        std::unique_ptr<FfiRoom> room = joinedRoom(peer, mixer);
        QVERIFY(room);
        ScreenShareCapture capture;
        // A screen name that no screen has.
        capture.source = ScreenSource{ScreenSource::Kind::Screen, QStringLiteral("no such screen"), {}};
        auto result = test::awaitTask(room->setScreenShareEnabled(true, capture, {}), 5000);
        QVERIFY(result.has_value());
        QVERIFY(!result->isEmpty());
        // A window id that does not parse as a number.
        capture.source = ScreenSource{ScreenSource::Kind::Window, QStringLiteral("not a number"), {}};
        result = test::awaitTask(room->setScreenShareEnabled(true, capture, {}), 5000);
        QVERIFY(result.has_value() && !result->isEmpty());
        capture.source = ScreenSource{ScreenSource::Kind::Window, QStringLiteral("4194303"), {}}; // no such window
        result = test::awaitTask(room->setScreenShareEnabled(true, capture, {}), 5000);
        QVERIFY(result.has_value() && !result->isEmpty());
        QVERIFY(!room->isScreenShareEnabled());
    }

    void remoteShareReachesTheSink()
    {
        MediaPeer peer;
        QVERIFY2(!peer.url().isEmpty(), "the media server did not start");
        RemoteAudioMixer mixer;
        std::unique_ptr<FfiRoom> room = joinedRoom(peer, mixer);
        QVERIFY(room);
        QSignalSpy subscribed(room.get(), &MediaRoom::trackSubscribed);
        QSignalSpy unpublished(room.get(), &MediaRoom::trackUnpublished);
        auto sink = std::make_shared<CollectingSink>();
        // Attached before the track is there: frames start once it is subscribed.
        room->attachVideo(QStringLiteral("peer"), TrackSource::ScreenShare, sink);

        const QColor colour(200, 60, 40);
        // The peer publishes a 640x360 share in one solid colour; the received frame is then
        // checked for that size and for this colour.
        const QJsonObject shared = peer.command({{QStringLiteral("cmd"), QStringLiteral("share")},
                                                 {QStringLiteral("width"), 640},
                                                 {QStringLiteral("height"), 360},
                                                 {QStringLiteral("rgb"), QJsonArray{colour.red(), colour.green(), colour.blue()}}});
        QVERIFY2(shared.contains(QStringLiteral("shared")), QJsonDocument(shared).toJson().constData());
        QTRY_VERIFY_WITH_TIMEOUT(!subscribed.isEmpty(), 10000);
        // The second signal argument is the track source, which must be the screen share.
        QCOMPARE(subscribed.first().at(1).value<TrackSource>(), TrackSource::ScreenShare);
        QCOMPARE(subscribed.first().at(2).toBool(), false);
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() >= 10, 10000);
        const QImage frame = sink->last();
        QCOMPARE(frame.size(), QSize(640, 360));
        // The centre of a 640x360 frame is (320,180).
        QVERIFY2(near(frame.pixelColor(320, 180), colour), qPrintable(frame.pixelColor(320, 180).name()));

        // Detached: no more frames.
        room->detachVideo(QStringLiteral("peer"), TrackSource::ScreenShare);
        // The first wait lets frames already on their way arrive before the count is taken; after
        // that, 600 ms must add nothing.
        QTest::qWait(300);
        const int settled = sink->count();
        QTest::qWait(600);
        QCOMPARE(sink->count(), settled);

        // Attached again, then the share goes: the stream closes with the track.
        auto again = std::make_shared<CollectingSink>();
        room->attachVideo(QStringLiteral("peer"), TrackSource::ScreenShare, again);
        QTRY_VERIFY_WITH_TIMEOUT(again->count() >= 3, 10000);
        peer.command({{QStringLiteral("cmd"), QStringLiteral("unshare")}});
        // The share is ended from the peer's side, and the room must report the remote screen
        // share as unpublished.
        QTRY_VERIFY_WITH_TIMEOUT(!unpublished.isEmpty(), 10000);
        QCOMPARE(unpublished.first().at(1).value<TrackSource>(), TrackSource::ScreenShare);
    }
};

QTEST_MAIN(TestFfiScreenShare)
#include "test_ffi_screen_share.moc"
