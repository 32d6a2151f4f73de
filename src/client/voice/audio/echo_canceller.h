#pragma once
#include <cstddef>
#include <cstdint>

namespace mirvane {

// Echo cancellation on 10 ms frames (480 mono samples at 48 kHz): the captured microphone
// is cleaned of what the speakers played (the reverse stream). Called from the capture
// thread and the playback thread; neither waits on the client thread.
class EchoCanceller {
public:
    static constexpr std::size_t frameSamples = 480;
    virtual ~EchoCanceller() = default;
    // In place; false (frame left as it was) when it could not be processed.
    virtual bool processCaptured(std::int16_t *frame, std::size_t count) = 0;
    virtual bool processPlayed(std::int16_t *frame, std::size_t count) = 0;
};

} // namespace mirvane
