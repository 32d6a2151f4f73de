#pragma once
#include <cstdint>
#include <vector>

namespace mirvane {

// One captured frame in I420: the Y plane, then U, then V, each tightly packed
// (strides width, width / 2, width / 2; width and height are even).
struct I420Frame {
    int width = 0;
    int height = 0;
    std::int64_t timestampUs = 0;
    std::vector<std::uint8_t> data;

    std::uint8_t *y() { return data.data(); }
    std::uint8_t *u() { return data.data() + std::size_t(width) * height; }
    std::uint8_t *v() { return u() + std::size_t(width / 2) * (height / 2); }
    const std::uint8_t *y() const { return data.data(); }
    const std::uint8_t *u() const { return data.data() + std::size_t(width) * height; }
    const std::uint8_t *v() const { return u() + std::size_t(width / 2) * (height / 2); }
    void resize(int w, int h)
    {
        width = w;
        height = h;
        data.resize(std::size_t(w) * h * 3 / 2);
    }
};

// Where captured frames go, on the capture thread. The frame is only valid during the call.
class I420FrameSink {
public:
    virtual ~I420FrameSink() = default;
    virtual void push(const I420Frame &frame) = 0;
};

} // namespace mirvane
