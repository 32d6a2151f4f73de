// The PipeWire side of a Wayland screen share against a real PipeWire daemon started in a
// private runtime folder: a test source node's frames reach the sink at the asked size and
// colour, and the node going away ends the capture. Also the frame checks on their own.
#include "client/voice/capture/wayland/pipewire_capture.h"
#include "client/voice/capture/raw_video_frame.h"
#include "client/voice/frame_collector.h"
#include "client/voice/wayland/pipewire_daemon.h"
#include "client/voice/wayland/solid_colour_producer.h"

#include <QColor>
#include <QTest>
#include <mutex>
#include <vector>

using namespace mirvane;

namespace {

using I420Collector = testing::FrameCollector<I420FrameSink, I420Frame>;

// BT.601 limited range, as libyuv converts.
struct Yuv {
    int y, u, v;
};
// Integer BT.601 conversion, rounded by +128 before the shift. For 0xe0, 0x80, 0x20: Y = (14784 +
// 16512 + 800 + 128) >> 8 = 125, plus 16 gives 141; U = -14272 >> 8 = -56, plus 128 gives 72; V =
// 12608 >> 8 = 49, plus 128 gives 177.
Yuv yuvOf(int r, int g, int b)
{
    return Yuv{((66 * r + 129 * g + 25 * b + 128) >> 8) + 16, ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128,
               ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128};
}

// Samples the centre pixel in all three planes, then the first and last luma bytes, each allowed
// to differ from the expected value by 3; the planes are read as packed, width bytes per luma row
// and width/2 per chroma row.
void compareColour(const I420Frame &frame, Yuv expected)
{
    const int x = frame.width / 2;
    const int y = frame.height / 2;
    QVERIFY2(qAbs(frame.y()[y * frame.width + x] - expected.y) <= 3, "luma");
    // Chroma is stored at half resolution in both directions, so the centre's chroma sample sits
    // at (x/2, y/2).
    QVERIFY2(qAbs(frame.u()[(y / 2) * (frame.width / 2) + x / 2] - expected.u) <= 3, "blue difference");
    QVERIFY2(qAbs(frame.v()[(y / 2) * (frame.width / 2) + x / 2] - expected.v) <= 3, "red difference");
    // The first and last rows too: a stride read wrongly shifts or blackens them.
    QVERIFY2(qAbs(frame.y()[0] - expected.y) <= 3, "first row");
    // The bottom-right luma byte: the start of the last row plus width - 1.
    QVERIFY2(qAbs(frame.y()[(frame.height - 1) * frame.width + frame.width - 1] - expected.y) <= 3, "last row");
}

} // namespace

class TestPipeWireCapture : public QObject {
    Q_OBJECT
private slots:
    // One daemon serves the whole class; every case connects to it.
    void initTestCase() { QVERIFY2(m_daemon.start(), "the pipewire daemon does not start"); }

    void frameChecks_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stride");
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("converted"); // empty: refused
        // Stride 256 is exactly 64 × 4, and the size exactly 32 rows.
        QTest::newRow("packed rows") << 64 << 32 << 256 << 256 * 32 << QSize(64, 32);
        // Only the last row may stop right after its pixels: 31 × 300 + 256 = 9556 bytes suffice,
        // since the last row needs only 64 × 4 = 256.
        QTest::newRow("padded rows, last row short") << 64 << 32 << 300 << 300 * 31 + 256 << QSize(64, 32);
        // Odd sides lose one pixel each, giving the even sides that half-resolution chroma needs.
        QTest::newRow("odd sides cropped") << 65 << 33 << 260 << 260 * 33 << QSize(64, 32);
        // 640×360 fitted into the 320×240 bounds halves both sides, giving 320×180 and keeping the
        // aspect.
        QTest::newRow("larger than asked is scaled") << 640 << 360 << 2560 << 2560 * 360 << QSize(320, 180);
        // 200 bytes cannot hold a 64-pixel row of 256 bytes, so the frame is refused although the
        // buffer is large enough.
        QTest::newRow("stride shorter than a row") << 64 << 32 << 200 << 256 * 32 << QSize();
        // One byte below 32 packed rows is refused.
        QTest::newRow("buffer one byte short") << 64 << 32 << 256 << 256 * 32 - 1 << QSize();
        // Extreme widths on either side are refused even with a stride and size that fit them.
        QTest::newRow("too small") << 1 << 32 << 4 << 4 * 32 << QSize();
        QTest::newRow("too large") << 20000 << 2 << 80000 << 80000 * 2 << QSize();
    }

    void frameChecks()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, stride);
        QFETCH(int, size);
        QFETCH(QSize, converted);
        // The vector holds 16 bytes past the size the frame declares, all mid-grey, so the
        // declared size is what decides acceptance.
        std::vector<std::uint8_t> pixels(std::size_t(size) + 16, 0x80);
        RawVideoFrame raw{pixels.data(), std::size_t(size), width, height, stride, RawVideoLayout::Bgrx};
        I420Frame out;
        I420Frame scratch;
        // Every row uses 320×240 bounds; the call must return true exactly when a converted size
        // is given.
        QCOMPARE(convertRawVideoFrame(raw, QSize(320, 240), out, scratch), !converted.isEmpty());
        if (!converted.isEmpty())
            QCOMPARE(QSize(out.width, out.height), converted);
    }

    void byteOrders()
    {
        // R, G, B, X in memory reads as the same colour as B, G, R, X.
        const std::uint8_t bgrx[] = {0x20, 0x80, 0xe0, 0xff};
        const std::uint8_t rgbx[] = {0xe0, 0x80, 0x20, 0xff};
        // The same colour written in each layout's byte order must convert to the same YUV values.
        for (const auto &[pixel, layout] : {std::pair{bgrx, RawVideoLayout::Bgrx}, std::pair{rgbx, RawVideoLayout::Rgbx}}) {
            std::vector<std::uint8_t> pixels(16 * 16 * 4);
            for (std::size_t i = 0; i < pixels.size(); i += 4)
                std::memcpy(&pixels[i], pixel, 4);
            I420Frame out;
            I420Frame scratch;
            // 16×16 with stride 64 is packed and fits the bounds, so nothing is scaled or cropped.
            QVERIFY(convertRawVideoFrame(RawVideoFrame{pixels.data(), pixels.size(), 16, 16, 64, layout}, QSize(16, 16),
                                         out, scratch));
            compareColour(out, yuvOf(0xe0, 0x80, 0x20));
        }
    }

    void sourceFramesReachTheSink_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("bounds");
        QTest::addColumn<QSize>("sent");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("sourceGoes"); // else the capture is stopped
        // 640×480 halves exactly into 320×240.
        QTest::newRow("scaled to fit, the source goes") << QSize(640, 480) << QSize(320, 240) << QSize(320, 240)
                                                        << QColor(0xe0, 0x80, 0x20) << true;
        // A source smaller than the bounds is sent at its own size.
        QTest::newRow("never upscaled, stopped") << QSize(320, 200) << QSize(1920, 1080) << QSize(320, 200)
                                                 << QColor(0x10, 0x10, 0xf0) << false;
    }

    void sourceFramesReachTheSink()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, bounds);
        QFETCH(QSize, sent);
        QFETCH(QColor, colour);
        QFETCH(bool, sourceGoes);
        testing::SolidColourProducer producer(source, std::uint8_t(colour.red()), std::uint8_t(colour.green()),
                                              std::uint8_t(colour.blue()));
        QVERIFY(producer.start());
        // The producer publishes its node id only after its stream reaches paused or streaming.
        QTRY_VERIFY_WITH_TIMEOUT(producer.nodeId() != SPA_ID_INVALID, 10000);

        // Passed to the capture, which delivers converted frames into it; the test reads the count
        // and the newest frame.
        auto frames = std::make_shared<I420Collector>();
        std::atomic<int> ended{0};
        PipeWireCapture::Options options;
        options.node = producer.nodeId();
        options.bounds = bounds;
        options.frameRate = 30;
        // The end callback only counts; capture is declared after ended, so it is destroyed before
        // the counter.
        PipeWireCapture capture(options, frames, [&ended] { ++ended; });
        QString error;
        QVERIFY2(capture.start(&error), qPrintable(error));
        // The producer's output port is linked by name to the capture stream's input port.
        QVERIFY(testing::PipeWireDaemon::link(QStringLiteral("test-solid-colour:out_0"), QStringLiteral("mirvane-screen-share:in_0")));

        // Three frames arrive before any check, then the newest one is compared.
        QTRY_VERIFY_WITH_TIMEOUT(frames->count() >= 3, 10000);
        const I420Frame frame = frames->last();
        QCOMPARE(QSize(frame.width, frame.height), sent);
        compareColour(frame, yuvOf(colour.red(), colour.green(), colour.blue()));
        // Stats keep the source's size before scaling, e.g. 640×480 while 320×240 is sent.
        QCOMPARE(capture.stats().sourceSize, source);
        QVERIFY(capture.running());
        QCOMPARE(ended.load(), 0);

        if (sourceGoes) {
            // The source goes away (the portal's session ended): the capture ends by itself, once.
            producer.stop();
            // Ending the producer must make the capture report its end through the callback
            // without being asked.
            QTRY_COMPARE_WITH_TIMEOUT(ended.load(), 1, 10000);
            QVERIFY(!capture.running());
            capture.stop();
            // A stop after the capture has ended must not call the callback a second time.
            QCOMPARE(ended.load(), 1);
        } else {
            capture.stop();
            producer.stop();
            // Gives a late end callback time to arrive before checking that none came.
            QTest::qWait(100);
            QCOMPARE(ended.load(), 0); // an asked stop is not the source ending
        }
    }

private:
    testing::PipeWireDaemon m_daemon;
};

QTEST_GUILESS_MAIN(TestPipeWireCapture)
#include "test_pipewire_capture.moc"
