// The video frame helpers of the screen share: the size a frame is drawn at, the copy or
// downscale of a received BGRA frame, the own share's preview (size, rate, colour, sink
// hand-over) and the buffer pool behind them.
#include "client/voice/capture/bgra_frame_copy.h"
#include "client/voice/capture/local_share_preview.h"
#include "client/voice/capture/video_frame_pool.h"

#include <QTest>
#include <mutex>
#include <vector>

using namespace mirvane;

namespace {

class CountingSink final : public VideoFrameSink {
public:
    void push(const QImage &frame) override
    {
        std::lock_guard lock(m_mutex);
        last = frame;
        ++count;
    }
    std::mutex m_mutex;
    QImage last;
    int count = 0;
};

// A BGRA picture: left half one colour, right half another.
std::vector<std::uint8_t> twoColours(QSize size, int stride, QColor left, QColor right)
{
    std::vector<std::uint8_t> data(std::size_t(stride) * size.height(), 0xee);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QColor c = x < size.width() / 2 ? left : right;
            std::uint8_t *p = data.data() + std::size_t(y) * stride + std::size_t(x) * 4;
            p[0] = std::uint8_t(c.blue());
            p[1] = std::uint8_t(c.green());
            p[2] = std::uint8_t(c.red());
            p[3] = 255;
        }
    }
    return data;
}

// A solid I420 frame of the colour's Y, U and V (BT.601 limited range).
I420Frame solidI420(QSize size, QColor colour, std::int64_t timestampUs)
{
    I420Frame frame;
    frame.resize(size.width(), size.height());
    frame.timestampUs = timestampUs;
    const double r = colour.red(), g = colour.green(), b = colour.blue();
    const auto clamp = [](double v) { return std::uint8_t(std::clamp(v, 0.0, 255.0) + 0.5); };
    std::fill(frame.y(), frame.u(), clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b));
    std::fill(frame.u(), frame.v(), clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b));
    std::fill(frame.v(), frame.v() + std::size_t(size.width() / 2) * (size.height() / 2),
              clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b));
    return frame;
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
}

} // namespace

class TestVideoFrames : public QObject {
    Q_OBJECT
private slots:
    void drawnSize_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("draw");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1080p into a 720p stage") << QSize(1920, 1080) << QSize(1280, 720) << QSize(1280, 720);
        QTest::newRow("wider stage: height decides") << QSize(1920, 1080) << QSize(1600, 600) << QSize(1066, 600);
        QTest::newRow("never enlarged") << QSize(640, 360) << QSize(1920, 1080) << QSize(640, 360);
        QTest::newRow("not laid out yet: as it comes") << QSize(1920, 1080) << QSize() << QSize(1920, 1080);
        QTest::newRow("tiny stage still draws a pixel") << QSize(1920, 1080) << QSize(1, 1) << QSize(1, 1);
    }
    void drawnSize()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, draw);
        QFETCH(QSize, expected);
        QCOMPARE(drawnFrameSize(frame, draw), expected);
    }

    // Copied row by row past the padding, or scaled down; colours where they were.
    void copiesOrScalesAReceivedFrame_data()
    {
        QTest::addColumn<QSize>("out");
        QTest::newRow("same size") << QSize(322, 180);
        QTest::newRow("scaled down") << QSize(160, 90);
    }
    void copiesOrScalesAReceivedFrame()
    {
        QFETCH(QSize, out);
        const QSize size(322, 180);
        const int stride = size.width() * 4 + 64; // padded rows
        const QColor left(200, 60, 40), right(20, 90, 230);
        const std::vector<std::uint8_t> data = twoColours(size, stride, left, right);
        VideoFramePool pool;
        const QImage image = copyBgraFrame(pool, data.data(), stride, size, out);
        QCOMPARE(image.size(), out);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QVERIFY(near(image.pixelColor(2, out.height() / 2), left));
        QVERIFY(near(image.pixelColor(out.width() - 3, out.height() / 2), right));
        QVERIFY(near(image.pixelColor(out.width() - 1, out.height() - 1), right)); // no padding bytes read as pixels
    }

    // A released image's buffer is handed out again; another size starts afresh; images
    // outliving the pool still free their buffer.
    void poolReusesBuffers()
    {
        auto pool = std::make_shared<VideoFramePool>();
        const uchar *first = nullptr;
        {
            const QImage image = pool->image(QSize(64, 32), QImage::Format_RGB32);
            first = image.constBits();
        }
        QImage again = pool->image(QSize(64, 32), QImage::Format_RGB32);
        QCOMPARE(again.constBits(), first);
        const QImage held = pool->image(QSize(64, 32), QImage::Format_RGB32);
        QVERIFY(held.constBits() != again.constBits()); // still in use: not shared
        QImage copy = again; // a copy keeps the buffer lent
        again = QImage();
        const QImage third = pool->image(QSize(64, 32), QImage::Format_RGB32);
        QVERIFY(third.constBits() != copy.constBits());
        QVERIFY(pool->image(QSize(), QImage::Format_RGB32).isNull());
        pool.reset();
        copy.fill(Qt::red); // outlives its pool
    }

    // Preview: nothing converted without a sink; frames fitted into the bounds at most at
    // the rate; the colour kept; no frame to a sink once it is replaced.
    void previewsTheCapture()
    {
        LocalSharePreview preview(QSize(1280, 800), 15);
        const QColor colour(40, 160, 220);
        const auto sink = std::make_shared<CountingSink>();
        preview.push(solidI420(QSize(1920, 1080), colour, 0));
        QCOMPARE(sink->count, 0);

        preview.setSink(sink);
        for (int i = 0; i < 30; ++i) // one second at 30 fps
            preview.push(solidI420(QSize(1920, 1080), colour, std::int64_t(i) * 33333));
        QCOMPARE(sink->count, 15);
        QCOMPARE(sink->last.size(), QSize(1280, 720));
        QCOMPARE(sink->last.format(), QImage::Format_RGB32);
        QVERIFY2(near(sink->last.pixelColor(640, 360), colour), qPrintable(sink->last.pixelColor(640, 360).name()));

        // Smaller than the bounds: as it is.
        preview.push(solidI420(QSize(800, 600), colour, 2000000));
        QCOMPARE(sink->last.size(), QSize(800, 600));

        const auto next = std::make_shared<CountingSink>();
        preview.setSink(next);
        const int before = sink->count;
        preview.push(solidI420(QSize(800, 600), colour, 3000000));
        QCOMPARE(sink->count, before);
        QCOMPARE(next->count, 1);
        preview.setSink(nullptr);
        preview.push(solidI420(QSize(800, 600), colour, 4000000));
        QCOMPARE(next->count, 1);
    }
};

QTEST_GUILESS_MAIN(TestVideoFrames)
#include "test_video_frames.moc"
