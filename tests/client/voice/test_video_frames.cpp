// The video frame helpers of the screen share: the size a frame is drawn at, the copy or
// downscale of a received BGRA frame, the checks and drawing of a received I420 frame, the
// own share's preview (size, rate, colour, sink hand-over) and the buffer pool behind them.
#include "client/voice/capture/bgra_frame_copy.h"
#include "client/voice/capture/i420_frame_draw.h"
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

std::uint8_t lumaOf(QColor c) { return std::uint8_t(16 + 0.257 * c.red() + 0.504 * c.green() + 0.098 * c.blue() + 0.5); }
std::uint8_t blueDifferenceOf(QColor c)
{
    return std::uint8_t(128 - 0.148 * c.red() - 0.291 * c.green() + 0.439 * c.blue() + 0.5);
}
std::uint8_t redDifferenceOf(QColor c)
{
    return std::uint8_t(128 + 0.439 * c.red() - 0.368 * c.green() - 0.071 * c.blue() + 0.5);
}

// A received I420 picture, left half one colour, right half another: each plane in its own
// buffer of exactly the bytes its rows reach (the last row without padding), the padding
// a colour of its own so a read of it shows.
struct ReceivedI420 {
    QSize size;
    std::uint32_t strideY = 0;
    std::uint32_t strideC = 0;
    std::vector<std::uint8_t> y, u, v;

    ReceivedI420(QSize frame, int padding, QColor left, QColor right)
        : size(frame), strideY(std::uint32_t(frame.width() + padding)),
          strideC(std::uint32_t((frame.width() + 1) / 2 + padding))
    {
        const int chromaWidth = (frame.width() + 1) / 2, chromaHeight = (frame.height() + 1) / 2;
        fill(y, strideY, frame.width(), frame.height(), lumaOf(left), lumaOf(right), frame.width() / 2);
        fill(u, strideC, chromaWidth, chromaHeight, blueDifferenceOf(left), blueDifferenceOf(right), frame.width() / 4);
        fill(v, strideC, chromaWidth, chromaHeight, redDifferenceOf(left), redDifferenceOf(right), frame.width() / 4);
    }
    std::vector<VideoPlaneView> planes() const
    {
        return {{y.data(), strideY, std::uint32_t(y.size())},
                {u.data(), strideC, std::uint32_t(u.size())},
                {v.data(), strideC, std::uint32_t(v.size())}};
    }

private:
    static void fill(std::vector<std::uint8_t> &plane, std::uint32_t stride, int width, int rows, std::uint8_t left,
                     std::uint8_t right, int split)
    {
        plane.assign(std::size_t(stride) * std::size_t(rows - 1) + std::size_t(width), 0xff);
        for (int row = 0; row < rows; ++row)
            for (int x = 0; x < width; ++x)
                plane[std::size_t(row) * stride + std::size_t(x)] = x < split ? left : right;
    }
};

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

    // Drawn at the asked size (never above the frame's), colours where they were, nothing
    // of the row padding or past a plane's last pixel shown.
    void drawsAReceivedI420Frame_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QSize>("out");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1080p scaled to the stage") << QSize(1920, 1080) << 0 << QSize(1280, 720) << QSize(1280, 720);
        QTest::newRow("padded rows as they come") << QSize(322, 180) << 32 << QSize(322, 180) << QSize(322, 180);
        QTest::newRow("padded rows scaled") << QSize(322, 180) << 32 << QSize(161, 90) << QSize(161, 90);
        QTest::newRow("odd sides as they come") << QSize(321, 179) << 3 << QSize(321, 179) << QSize(321, 179);
        QTest::newRow("odd sides scaled") << QSize(321, 179) << 3 << QSize(107, 61) << QSize(107, 61);
        // Between half and full size the frame is converted first, then scaled.
        QTest::newRow("padded rows scaled a little") << QSize(322, 180) << 32 << QSize(240, 134) << QSize(240, 134);
        QTest::newRow("odd sides scaled a little") << QSize(321, 179) << 3 << QSize(241, 135) << QSize(241, 135);
        QTest::newRow("never enlarged") << QSize(160, 90) << 16 << QSize(320, 180) << QSize(160, 90);
        QTest::newRow("no size asked: as it comes") << QSize(160, 90) << 0 << QSize() << QSize(160, 90);
    }
    void drawsAReceivedI420Frame()
    {
        QFETCH(QSize, frame);
        QFETCH(int, padding);
        QFETCH(QSize, out);
        QFETCH(QSize, expected);
        const QColor left(200, 60, 40), right(20, 90, 230);
        const ReceivedI420 received(frame, padding, left, right);
        const std::optional<I420Planes> planes = checkedI420Planes(frame, received.planes());
        QVERIFY(planes);
        VideoFramePool pool;
        I420DrawScratch scratch;
        const QImage image = drawI420Frame(pool, scratch, *planes, out);
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        const int middle = expected.height() / 2;
        QVERIFY2(near(image.pixelColor(1, middle), left), qPrintable(image.pixelColor(1, middle).name()));
        QVERIFY2(near(image.pixelColor(expected.width() - 1, middle), right),
                 qPrintable(image.pixelColor(expected.width() - 1, middle).name()));
        QVERIFY2(near(image.pixelColor(expected.width() - 1, expected.height() - 1), right),
                 qPrintable(image.pixelColor(expected.width() - 1, expected.height() - 1).name()));
    }

    // The planes must hold every pixel read from them; anything the sender gets wrong is
    // refused rather than read past.
    void checksTheI420Planes_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("plane");     // which plane is changed, -1 none
        QTest::addColumn<int>("strideBy");  // added to its stride
        QTest::addColumn<int>("sizeBy");    // added to its size
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact: the last rows without padding") << QSize(321, 179) << -1 << 0 << 0 << true;
        QTest::newRow("luma a byte short") << QSize(321, 179) << 0 << 0 << -1 << false;
        QTest::newRow("blue difference a byte short") << QSize(321, 179) << 1 << 0 << -1 << false;
        QTest::newRow("red difference a byte short") << QSize(321, 179) << 2 << 0 << -1 << false;
        // Chroma rounds up: 179 rows need 90 chroma rows, not 89.
        QTest::newRow("chroma sized for rounding down") << QSize(321, 179) << 1 << 0 << -161 << false;
        QTest::newRow("luma stride below its row") << QSize(320, 180) << 0 << -1 << 0 << false;
        QTest::newRow("chroma stride below its row") << QSize(320, 180) << 2 << -1 << 0 << false;
        QTest::newRow("stride beyond any row") << QSize(320, 180) << 0 << 1000000 << 0 << false;
        QTest::newRow("no luma") << QSize(320, 180) << 0 << 0 << 0 << false;
        QTest::newRow("empty frame") << QSize(0, 180) << -1 << 0 << 0 << false;
        QTest::newRow("frame beyond any screen") << QSize(9000, 2) << -1 << 0 << 0 << false;
    }
    void checksTheI420Planes()
    {
        QFETCH(QSize, frame);
        QFETCH(int, plane);
        QFETCH(int, strideBy);
        QFETCH(int, sizeBy);
        QFETCH(bool, accepted);
        const ReceivedI420 received(frame.isEmpty() ? QSize(2, 2) : frame, 0, Qt::red, Qt::blue);
        std::vector<VideoPlaneView> planes = received.planes();
        if (plane >= 0) {
            planes[std::size_t(plane)].stride = std::uint32_t(std::int64_t(planes[std::size_t(plane)].stride) + strideBy);
            planes[std::size_t(plane)].size = std::uint32_t(std::int64_t(planes[std::size_t(plane)].size) + sizeBy);
            if (strideBy == 0 && sizeBy == 0)
                planes[std::size_t(plane)].data = nullptr;
        }
        QCOMPARE(checkedI420Planes(frame, planes).has_value(), accepted);
        planes.pop_back();
        QVERIFY(!checkedI420Planes(frame, planes)); // a plane missing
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
