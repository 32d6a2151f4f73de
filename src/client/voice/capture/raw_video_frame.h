#pragma once
#include "client/voice/capture/i420_frame.h"

#include <QSize>
#include <cstddef>
#include <cstdint>

namespace mirvane {

// Packed 32-bit pixel layouts (an X11 image, a screen cast stream), named by their byte order.
enum class RawVideoLayout { Bgrx, Rgbx };

// One frame as a producer handed it over: every field is checked before it is read.
struct RawVideoFrame {
    const std::uint8_t *data = nullptr;
    std::size_t size = 0; // readable bytes from `data`
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per row
    RawVideoLayout layout = RawVideoLayout::Bgrx;
};

// Converts `in` to I420 in `out`, scaled to fit `bounds` (aspect kept, never upscaled);
// `scratch` holds the full-size frame when scaling. An odd last row or column is left out.
// False (and `out` untouched) when the frame does not describe readable memory.
bool convertRawVideoFrame(const RawVideoFrame &in, QSize bounds, I420Frame &out, I420Frame &scratch);

} // namespace mirvane
