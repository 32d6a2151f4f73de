/*
 * Validates I420 plane views against a frame size and converts them into a pooled RGB32 image,
 * optionally downscaled. checkedI420Planes rejects sizes above 8192, strides above 65536 and
 * planes too short for their rows, and its result is what drawI420Frame reads. A reduction of half
 * or more per side resamples the planes in YUV before converting, which touches fewer pixels.
 * Smaller reductions convert at full size into a BGRA scratch buffer and scale that. The caller's
 * scratch vectors are resized on use and reused across calls.
 */
#include "client/voice/capture/i420_frame_draw.h"

#include <libyuv.h>

namespace mirvane {

namespace {

constexpr int maxSide = 8192;
constexpr std::uint32_t maxStride = 65536;

// Whether `plane` holds `rows` rows of `width` bytes.
bool holds(const VideoPlaneView &plane, int width, int rows)
{
    // Capping the stride keeps the int strides returned below within range.
    if (!plane.data || plane.stride < std::uint32_t(width) || plane.stride > maxStride)
        return false;
    // The last row needs only width bytes, not a full stride; for example, stride 1024, width 1000
    // and 3 rows reach 2 × 1024 + 1000 = 3048 bytes.
    const std::uint64_t reached = std::uint64_t(plane.stride) * std::uint64_t(rows - 1) + std::uint64_t(width);
    return reached <= plane.size;
}

} // namespace

std::optional<I420Planes> checkedI420Planes(QSize size, const std::vector<VideoPlaneView> &planes)
{
    if (size.width() < 1 || size.height() < 1 || size.width() > maxSide || size.height() > maxSide
        || planes.size() != 3)
        return std::nullopt;
    // Chroma sides round up so odd sizes are covered; for example, 641x481 needs 321x241 chroma
    // planes.
    const int chromaWidth = (size.width() + 1) / 2;
    const int chromaHeight = (size.height() + 1) / 2;
    if (!holds(planes[0], size.width(), size.height()) || !holds(planes[1], chromaWidth, chromaHeight)
        || !holds(planes[2], chromaWidth, chromaHeight))
        return std::nullopt;
    return I420Planes{size,
                      planes[0].data,
                      planes[1].data,
                      planes[2].data,
                      int(planes[0].stride),
                      int(planes[1].stride),
                      int(planes[2].stride)};
}

QImage drawI420Frame(VideoFramePool &pool, I420DrawScratch &scratch, const I420Planes &in, QSize out)
{
    if (out.isEmpty() || out.width() > in.size.width() || out.height() > in.size.height())
        out = in.size;
    QImage image = pool.image(out, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // libyuv's "ARGB" is B, G, R, A in memory: RGB32 on little-endian machines.
    const auto convert = [](const I420Planes &from, std::uint8_t *to, int toStride) {
        libyuv::I420ToARGB(from.y, from.strideY, from.u, from.strideU, from.v, from.strideV, to, toStride,
                           from.size.width(), from.size.height());
    };
    if (out == in.size) {
        convert(in, image.bits(), int(image.bytesPerLine()));
    } else if (out.width() * 2 <= in.size.width() && out.height() * 2 <= in.size.height()) {
        const int chromaWidth = (out.width() + 1) / 2;
        const int chromaHeight = (out.height() + 1) / 2;
        const std::size_t lumaBytes = std::size_t(out.width()) * std::size_t(out.height());
        const std::size_t chromaBytes = std::size_t(chromaWidth) * std::size_t(chromaHeight);
        // One buffer holds Y, then U, then V, tightly packed, so each stride equals its plane's
        // width.
        scratch.planes.resize(lumaBytes + 2 * chromaBytes);
        std::uint8_t *y = scratch.planes.data();
        std::uint8_t *u = y + lumaBytes;
        std::uint8_t *v = u + chromaBytes;
        libyuv::I420Scale(in.y, in.strideY, in.u, in.strideU, in.v, in.strideV, in.size.width(), in.size.height(), y,
                          out.width(), u, chromaWidth, v, chromaWidth, out.width(), out.height(),
                          libyuv::kFilterBilinear);
        convert(I420Planes{out, y, u, v, out.width(), chromaWidth, chromaWidth}, image.bits(),
                int(image.bytesPerLine()));
    } else {
        const int stride = in.size.width() * 4;
        // Holds the whole frame converted at full size, which ARGBScale then reduces into the
        // image.
        scratch.bgra.resize(std::size_t(stride) * std::size_t(in.size.height()));
        convert(in, scratch.bgra.data(), stride);
        libyuv::ARGBScale(scratch.bgra.data(), stride, in.size.width(), in.size.height(), image.bits(),
                          int(image.bytesPerLine()), out.width(), out.height(), libyuv::kFilterBilinear);
    }
    return image;
}

} // namespace mirvane
