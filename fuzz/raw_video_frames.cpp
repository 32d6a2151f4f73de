// A screen cast frame as a PipeWire producer describes it: the size, stride and byte
// count are the producer's word. The first 12 bytes give width, height and stride, the
// 13th the byte order and the asked bounds; the rest is the buffer. A frame is converted
// only when every row it reads lies inside the buffer, and then at a fitted size.
#include "client/voice/capture/raw_video_frame.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <cstring>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 13)
        return 0;
    std::int32_t fields[3];
    std::memcpy(fields, data, sizeof(fields));
    const std::uint8_t mode = data[12];
    // Small sides keep each run fast; negative and huge values come through as they are.
    RawVideoFrame raw;
    raw.width = fields[0] % 4096;
    raw.height = fields[1] % 4096;
    raw.stride = fields[2] % 65536;
    raw.layout = (mode & 1) ? RawVideoLayout::Rgbx : RawVideoLayout::Bgrx;
    raw.data = data + 13;
    raw.size = size - 13;
    const QSize bounds = (mode & 2) ? QSize(64, 36) : QSize(4096, 4096);
    I420Frame out;
    I420Frame scratch;
    if (!convertRawVideoFrame(raw, bounds, out, scratch))
        return 0;
    if (out.width < 2 || out.height < 2 || out.width > bounds.width() || out.height > bounds.height()
        || out.width % 2 || out.height % 2 || out.width > raw.width || out.height > raw.height)
        std::abort();
    if (out.data.size() != std::size_t(out.width) * out.height * 3 / 2)
        std::abort();
    return 0;
}
