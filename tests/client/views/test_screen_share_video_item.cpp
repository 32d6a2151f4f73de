// The share view's video item and the room: it attaches a sink for the participant's
// screen share, tells the sink the size it draws at (so larger frames come scaled down),
// follows resizes, draws what is pushed, and detaches when the participant changes or the
// item goes.
#include "client/views/screen_share_video_item.h"
#include "client/voice/media_room.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QtMath>

using namespace mirvane;

namespace {

// A room that only keeps the video sinks attached to it.
class VideoRoom final : public MediaRoom {
public:
    QCoro::Task<QString> connectTo(QString, QString) override { co_return QString(); }
    void disconnectFrom() override {}
    RoomParticipant localParticipant() const override { return {}; }
    QList<RoomParticipant> remoteParticipants() const override { return {}; }
    QCoro::Task<QString> publishMicrophone(LocalAudioTrackPtr) override { co_return QString(); }
    QCoro::Task<QString> replaceMicrophone(LocalAudioTrackPtr) override { co_return QString(); }
    QCoro::Task<QString> setMicrophoneEnabled(bool) override { co_return QString(); }
    void unpublishMicrophone() override {}
    void attachAudio(const QString &, TrackSource) override {}
    void detachAudio(const QString &, TrackSource) override {}
    void setVolume(const QString &, TrackSource, double) override {}

    void attachVideo(const QString &identity, TrackSource source, VideoFrameSinkPtr sink) override
    {
        if (source == TrackSource::ScreenShare)
            sinks.insert(identity, sink);
    }
    void detachVideo(const QString &identity, TrackSource source) override
    {
        if (source == TrackSource::ScreenShare)
            sinks.remove(identity);
    }

    QHash<QString, VideoFrameSinkPtr> sinks;
};

} // namespace

class TestScreenShareVideoItem : public QObject {
    Q_OBJECT
private slots:
    void attachesWithTheSizeItDraws()
    {
        QQuickWindow window;
        window.resize(800, 500);
        VideoRoom room;
        auto *item = new ScreenShareVideoItem(window.contentItem());
        item->setSize(QSizeF(640, 360));
        item->setRoom(&room);
        QVERIFY(room.sinks.isEmpty()); // nobody to watch yet
        item->setUserId(QStringLiteral("ada"));
        QVERIFY(room.sinks.contains(QStringLiteral("ada")));
        const VideoFrameSinkPtr sink = room.sinks.value(QStringLiteral("ada"));
        const qreal ratio = window.effectiveDevicePixelRatio();
        QCOMPARE(sink->drawSize(), QSize(qCeil(640 * ratio), qCeil(360 * ratio)));

        // Focus mode makes it larger: later frames may come larger too.
        item->setSize(QSizeF(1280, 720));
        QCOMPARE(sink->drawSize(), QSize(qCeil(1280 * ratio), qCeil(720 * ratio)));

        // A pushed frame (from a media thread in the program) is drawn.
        QImage frame(320, 180, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        sink->push(frame);
        QTRY_VERIFY(item->hasFrame());
        QCOMPARE(item->frameSize(), QSize(320, 180));

        // Another participant: the old sink goes, a new one comes, the old frame is gone.
        item->setUserId(QStringLiteral("bo"));
        QVERIFY(!room.sinks.contains(QStringLiteral("ada")));
        QVERIFY(room.sinks.contains(QStringLiteral("bo")));
        QVERIFY(!item->hasFrame());
        // A late frame into the old sink reaches nobody.
        sink->push(frame);
        QTest::qWait(50);
        QVERIFY(!item->hasFrame());

        delete item;
        QVERIFY(room.sinks.isEmpty());
    }
};

QTEST_MAIN(TestScreenShareVideoItem)
#include "test_screen_share_video_item.moc"
