#pragma once
#include "client/voice/capture/i420_frame.h"

#include <atomic>
#include <cstdint>

namespace mirvane {

class FfiLibrary;

// Feeds the published screen share: hands each captured I420 frame to the media
// library's video source, on the capture thread (the library copies it before returning).
class FfiVideoPublisher final : public I420FrameSink {
public:
    FfiVideoPublisher(FfiLibrary &library, std::uint64_t sourceHandle);
    void push(const I420Frame &frame) override;

    std::uint64_t framesSent() const { return m_sent.load(std::memory_order_relaxed); }

private:
    FfiLibrary &m_library;
    const std::uint64_t m_source;
    std::atomic<std::uint64_t> m_sent{0};
};

} // namespace mirvane
