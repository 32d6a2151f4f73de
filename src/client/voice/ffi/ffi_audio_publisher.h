#pragma once
#include "client/voice/media_room.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace mirvane {

class FfiLibrary;

// Feeds the published microphone: cuts the capture's blocks into 10 ms frames and hands
// each to the media library's audio source, on the capture thread (so the device clock
// paces it). Frame buffers cycle through a pool much longer than the source's queue, so
// none is reused while the library may still read it.
class FfiAudioPublisher final : public AudioBlockSink {
public:
    static constexpr std::size_t frameSamples = 480;
    static constexpr std::size_t poolFrames = 32;

    FfiAudioPublisher(FfiLibrary &library, std::uint64_t sourceHandle);
    void push(const float *samples, std::size_t count) override;

    // Frames handed to the library so far (for the latency bench and tests).
    std::uint64_t framesSent() const { return m_sent.load(std::memory_order_relaxed); }

private:
    void sendFrame();

    FfiLibrary &m_library;
    const std::uint64_t m_source;
    std::array<std::array<std::int16_t, frameSamples>, poolFrames> m_pool{};
    std::size_t m_poolIndex = 0;
    std::size_t m_fill = 0;
    std::atomic<std::uint64_t> m_sent{0};
};

} // namespace mirvane
