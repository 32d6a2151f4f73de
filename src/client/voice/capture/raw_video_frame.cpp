/*
 * Checks a producer's packed 32-bit frame against the size, stride and byte count it claims, then
 * converts it to I420 with libyuv, fitted to the asked bounds. When no scaling is needed, the
 * conversion writes straight into the caller's frame. Otherwise it writes into `scratch` at full
 * even size, and a box-filtered I420Scale writes the fitted result into `out`.
 */
#include "client/voice/capture/raw_video_frame.h"

#include "client/voice/capture/capture_size.h"

#include <libyuv.h>

namespace mirvane {

namespace {
constexpr int maxSide = 16384;
}

bool convertRawVideoFrame(const RawVideoFrame &in, QSize bounds, I420Frame &out, I420Frame &scratch)
{
    if (!in.data || in.width < 2 || in.height < 2 || in.width > maxSide || in.height > maxSide)
        return false;
    if (in.stride < in.width * 4 || bounds.width() < 2 || bounds.height() < 2)
        return false;
    // Clearing the low bit drops an odd last column or row. For example, 1921x1081 becomes
    // 1920x1080, so chroma planes of width/2 and height/2 cover every pair of luma pixels.
    const int width = in.width & ~1;
    const int height = in.height & ~1;
    // The last row only needs its pixels, not the whole stride.
    const std::size_t needed = std::size_t(in.stride) * std::size_t(height - 1) + std::size_t(width) * 4;
    if (in.size < needed)
        return false;
    const QSize fitted = fitCaptureSize(QSize(width, height), bounds);
    // The unscaled case writes `out` once. `out` is resized only after every check has passed, so
    // a rejected frame leaves it as it was.
    I420Frame &target = fitted == QSize(width, height) ? out : scratch;
    target.resize(width, height);
    // libyuv names formats by a little-endian word: B, G, R, X in memory is its "ARGB".
    const auto convert = in.layout == RawVideoLayout::Bgrx ? libyuv::ARGBToI420 : libyuv::ABGRToI420;
    convert(in.data, in.stride, target.y(), target.width, target.u(), target.width / 2, target.v(), target.width / 2,
            width, height);
    if (&target != &out) {
        out.resize(fitted.width(), fitted.height());
        libyuv::I420Scale(scratch.y(), scratch.width, scratch.u(), scratch.width / 2, scratch.v(), scratch.width / 2,
                          scratch.width, scratch.height, out.y(), out.width, out.u(), out.width / 2, out.v(),
                          out.width / 2, out.width, out.height, libyuv::kFilterBox);
    }
    return true;
}

} // namespace mirvane
