#pragma once
#include "client/voice/capture/video_frame_pool.h"

#include <QImage>
#include <QSize>
#include <cstdint>

namespace mirvane {

// The size a frame of `frame` is drawn at inside `draw` (device pixels): fitted with its
// aspect kept, never enlarged; `frame` itself when `draw` is empty.
QSize drawnFrameSize(QSize frame, QSize draw);

// A copy of a BGRA frame (`stride` bytes a row) as an RGB32 image from `pool`, scaled down
// (bilinear) to `out` when that is smaller; null when no buffer is there.
QImage copyBgraFrame(VideoFramePool &pool, const std::uint8_t *data, int stride, QSize frame, QSize out);

} // namespace mirvane
