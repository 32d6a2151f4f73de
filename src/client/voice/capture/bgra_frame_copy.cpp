/*
 * Computes the drawn size of a video frame and copies a BGRA frame into a pooled RGB32 image,
 * either row by row or downscaled with libyuv.
 */
#include "client/voice/capture/bgra_frame_copy.h"

#include <cstring>
#include <libyuv.h>

namespace mirvane {

QSize drawnFrameSize(QSize frame, QSize draw)
{
    // Example: a 1920x1080 frame in a 1280x1280 area becomes 1280x720, while a frame that already
    // fits is returned unchanged.
    if (draw.isEmpty() || (frame.width() <= draw.width() && frame.height() <= draw.height()))
        return frame;
    const QSize fitted = frame.scaled(draw, Qt::KeepAspectRatio);
    // Keeps a side from rounding to zero for very narrow or flat frames.
    return QSize(std::max(1, fitted.width()), std::max(1, fitted.height()));
}

QImage copyBgraFrame(VideoFramePool &pool, const std::uint8_t *data, int stride, QSize frame, QSize out)
{
    // Only downscaling is done; a larger or empty target falls back to the frame's own size.
    if (out.isEmpty() || out.width() > frame.width() || out.height() > frame.height())
        out = frame;
    QImage image = pool.image(out, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int rowBytes = frame.width() * 4;
    if (out == frame) {
        // Rows are copied one at a time because the source stride and the image's bytes per line
        // may differ; only width × 4 bytes per row are copied.
        for (int row = 0; row < frame.height(); ++row)
            std::memcpy(image.scanLine(row), data + std::size_t(row) * std::size_t(stride), std::size_t(rowBytes));
    } else {
        // Scaled here rather than when drawn: less to copy, upload and filter.
        libyuv::ARGBScale(data, stride, frame.width(), frame.height(), image.bits(), int(image.bytesPerLine()),
                          out.width(), out.height(), libyuv::kFilterBilinear);
    }
    return image;
}

} // namespace mirvane
