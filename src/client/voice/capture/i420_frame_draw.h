#pragma once
#include "client/voice/capture/video_frame_pool.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

namespace mirvane {

// One plane of a received planar frame as the sender describes it: where it starts, the
// bytes a row and the readable bytes from `data`.
struct VideoPlaneView {
    const std::uint8_t *data = nullptr;
    std::uint32_t stride = 0;
    std::uint32_t size = 0;
};

// The planes of an I420 frame, checked to hold every pixel read from them.
struct I420Planes {
    QSize size;
    const std::uint8_t *y = nullptr;
    const std::uint8_t *u = nullptr;
    const std::uint8_t *v = nullptr;
    int strideY = 0;
    int strideU = 0;
    int strideV = 0;
};

// The planes of a `size` I420 frame when `planes` (Y, U, V) describe them whole: each
// stride at least its row, each size at least the bytes its rows reach (the last row
// only its pixels); chroma is half the size, rounded up. Nothing otherwise.
std::optional<I420Planes> checkedI420Planes(QSize size, const std::vector<VideoPlaneView> &planes);

// Working memory of drawI420Frame, kept between the frames of a stream.
struct I420DrawScratch {
    std::vector<std::uint8_t> planes; // the scaled planes
    std::vector<std::uint8_t> bgra;   // the frame converted at full size
};

// The frame as an RGB32 image from `pool` at `out` (never larger than the frame). Down to
// half size or less the planes are scaled first, so only the drawn pixels are converted;
// between half and full size libyuv's 32-bit scaler is faster than its planar one, so the
// frame is converted at full size into `scratch` and scaled from there. Null when no
// buffer is there.
QImage drawI420Frame(VideoFramePool &pool, I420DrawScratch &scratch, const I420Planes &in, QSize out);

} // namespace mirvane
