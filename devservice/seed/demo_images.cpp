/*
 * Draws demo images pixel by pixel into QImage buffers and encodes them with Qt's image writers,
 * except animated emojis, which get hand-built GIF bytes. demoPicture and demoEmoji compute each
 * pixel from its position through mix. demoAnimatedEmoji builds palette-index frames for
 * encodeGif. encodeGif writes the header, a 16-entry palette and a loop block. For each frame it
 * writes a plain-index LZW stream packed by BitWriter and split into length-prefixed blocks.
 */
#include "seed/demo_images.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QtMath>

namespace mirvane::devservice {

namespace {

// PNG "quality" trades size for speed; light compression keeps the seed quick.
constexpr int kFastPng = 70;

// Linear blend per channel with t clamped to 0–1, truncated to int. Halfway from black to white
// gives 127 per channel, and the result is always opaque.
QRgb mix(const QColor &a, const QColor &b, double t)
{
    t = qBound(0.0, t, 1.0);
    return qRgb(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                int(a.blue() + (b.blue() - a.blue()) * t));
}

// An encoder failure, such as a missing plugin, returns an empty array; demoPicture checks for
// that to fall back to PNG.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format, quality) ? data : QByteArray();
}

// Bits packed least significant first, as GIF's LZW stream wants them.
class BitWriter
{
public:
    // The code is shifted above the bits already waiting, and whole bytes are flushed low byte
    // first. A clear code (16, width 5) then 3 gives 16 | 3 << 5 = 112, which emits byte 112 and
    // leaves 2 zero bits pending.
    void write(int code, int width)
    {
        m_accumulator |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.append(char(m_accumulator & 0xff));
            m_accumulator >>= 8;
            m_count -= 8;
        }
    }
    // A final partial byte is padded with zero bits at the top.
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.append(char(m_accumulator & 0xff));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_accumulator = 0;
    int m_count = 0;
};

// Little-endian 16-bit value, the byte order GIF uses for sizes and delays.
void appendWord(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

} // namespace

DemoFile demoPicture(const QString &fileName, int width, int height, quint32 fromRgb, quint32 toRgb)
{
    const QColor from = QColor::fromRgb(fromRgb);
    const QColor to = QColor::fromRgb(toRgb);
    const QColor white(Qt::white);
    QImage image(width, height, QImage::Format_RGB32);
    // A diagonal gradient with three lighter discs, like a blurred photograph.
    const struct { double x, y, r; } discs[] = {{0.25, 0.35, 0.22}, {0.7, 0.55, 0.3}, {0.5, 0.85, 0.15}};
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The gradient position runs from 0 at the top left to just under 1 at the bottom
            // right.
            const QRgb base = mix(from, to, (double(x) / width + double(y) / height) / 2);
            double light = 0;
            for (const auto &disc : discs) {
                const double dx = double(x) / width - disc.x;
                // dy is divided by the width, not the height, so both offsets are in width units
                // and the discs stay round on wide images.
                const double dy = (double(y) - disc.y * height) / width;
                // Light is 1 at a disc's centre and falls to 0 at its radius. The strongest disc
                // wins, and at most 45% white is blended in.
                light = qMax(light, 1 - qSqrt(dx * dx + dy * dy) / disc.r);
            }
            line[x] = light > 0 ? mix(QColor(base), white, light * 0.45) : base;
        }
    }
    // The suffix test is case-sensitive, so ".JPG" takes the PNG path.
    const bool jpeg = fileName.endsWith(QLatin1String(".jpg")) || fileName.endsWith(QLatin1String(".jpeg"));
    if (jpeg) {
        const QByteArray data = encoded(image, "JPEG", 85);
        if (!data.isEmpty())
            return {fileName, QStringLiteral("image/jpeg"), data};
    }
    // Without the JPEG plugin the picture still arrives, as PNG.
    const QString pngName = jpeg ? fileName.section(u'.', 0, -2) + QStringLiteral(".png") : fileName;
    return {pngName, QStringLiteral("image/png"), encoded(image, "PNG", kFastPng)};
}

DemoFile demoEmoji(const QString &fileName, quint32 faceRgb, quint32 ringRgb)
{
    const QColor face = QColor::fromRgb(faceRgb);
    const QColor ring = QColor::fromRgb(ringRgb);
    constexpr int kSize = 64;
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    for (int y = 0; y < kSize; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kSize; ++x) {
            // Distance from the image centre to the pixel's centre. Pixels farther than 30 are
            // transparent and 24–30 is the ring. Inside, the face is lightened toward white, by up
            // to 50% at the centre ((24 − 0) / 48).
            const double distance = qHypot(x - kSize / 2.0 + 0.5, y - kSize / 2.0 + 0.5);
            if (distance > 30)
                line[x] = qRgba(0, 0, 0, 0);
            else if (distance > 24)
                line[x] = ring.rgb();
            else
                line[x] = mix(face, Qt::white, (24 - distance) / 48);
        }
    }
    return {fileName, QStringLiteral("image/png"), encoded(image, "PNG", kFastPng)};
}

DemoFile demoAnimatedEmoji(const QString &fileName, const QList<quint32> &colours)
{
    constexpr int kSize = 32;
    // Index 0 is reserved for black, which the frames use as transparent, so colour k sits at
    // index k + 1. More than 15 colours cannot fit in encodeGif's 16 entries.
    QList<quint32> palette{0x000000};
    palette += colours;
    QList<QByteArray> frames;
    for (int frame = 0; frame < colours.size(); ++frame) {
        QByteArray pixels(kSize * kSize, 0);
        // A disc in this frame's colour and a dot circling it in the next one's.
        const double angle = 2 * M_PI * frame / colours.size();
        const double dotX = kSize / 2.0 + 11 * qCos(angle);
        const double dotY = kSize / 2.0 + 11 * qSin(angle);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                char &pixel = pixels[y * kSize + x];
                // The dot is drawn over the disc; pixels outside both stay index 0.
                if (qHypot(x - dotX, y - dotY) < 4)
                    pixel = char(1 + (frame + 1) % colours.size());
                else if (qHypot(x - kSize / 2.0, y - kSize / 2.0) < 14)
                    pixel = char(1 + frame);
            }
        frames << pixels;
    }
    // Each frame shows for 12 hundredths of a second.
    return {fileName, QStringLiteral("image/gif"), encodeGif(kSize, kSize, palette, frames, 12)};
}

QByteArray encodeGif(int width, int height, const QList<quint32> &palette, const QList<QByteArray> &frames, int delay)
{
    constexpr int kMinCodeSize = 4; // a 16-entry palette
    constexpr int kClear = 1 << kMinCodeSize;
    constexpr int kEnd = kClear + 1;
    constexpr int kCodeWidth = kMinCodeSize + 1;
    // Every code is a plain palette index; a clear code every few pixels keeps the decoder's
    // table far from growing past five-bit codes, so no compression logic is needed.
    constexpr int kCodesPerClear = 12;

    QByteArray out("GIF89a");
    appendWord(out, width);
    appendWord(out, height);
    out.append(char(0xf0 | (kMinCodeSize - 1))); // global palette of 2^kMinCodeSize colours
    out.append(char(0));
    out.append(char(0));
    // The palette is padded with black to exactly 16 entries; colours past the 16th are ignored.
    for (int i = 0; i < kClear; ++i) {
        const quint32 colour = i < palette.size() ? palette[i] : 0;
        out.append(char((colour >> 16) & 0xff)).append(char((colour >> 8) & 0xff)).append(char(colour & 0xff));
    }
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    for (const QByteArray &pixels : frames) {
        out.append("\x21\xf9\x04\x09", 4); // graphic control: clear after showing, index 0 transparent
        appendWord(out, delay);
        out.append(char(0)).append(char(0));
        // Each frame covers the whole canvas from 0,0 with no local palette.
        out.append(char(0x2c));
        appendWord(out, 0);
        appendWord(out, 0);
        appendWord(out, width);
        appendWord(out, height);
        out.append(char(0));
        out.append(char(kMinCodeSize));
        BitWriter bits;
        // Indexes are masked to 4 bits, so a value above 15 wraps into the palette.
        for (int i = 0; i < pixels.size(); ++i) {
            if (i % kCodesPerClear == 0)
                bits.write(kClear, kCodeWidth);
            bits.write(quint8(pixels[i]) & (kClear - 1), kCodeWidth);
        }
        bits.write(kEnd, kCodeWidth);
        const QByteArray stream = bits.finish();
        // The code stream is cut into blocks of at most 255 bytes, each preceded by its length; a
        // zero byte then ends the frame's data.
        for (qsizetype offset = 0; offset < stream.size(); offset += 255) {
            const QByteArray block = stream.mid(offset, 255);
            out.append(char(block.size())).append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3b));
    return out;
}

} // namespace mirvane::devservice
