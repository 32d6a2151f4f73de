#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

namespace mirvane {

class RnnoiseModule;

// A failure of a denoise state; what() is the text to log.
class DenoiseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One RNNoise state with its input and output buffers inside the module's memory.
// Used by one thread at a time.
class DenoiseState {
public:
    // Throws DenoiseError when the state or a buffer cannot be allocated; nothing
    // stays allocated then.
    explicit DenoiseState(std::shared_ptr<RnnoiseModule> module);
    ~DenoiseState();
    DenoiseState(const DenoiseState &) = delete;
    DenoiseState &operator=(const DenoiseState &) = delete;

    std::size_t frameSize() const { return m_frameSize; }
    // Denoises `frame` in place and returns RNNoise's voice probability. Throws after
    // destroy, or when the frame is not exactly frameSize() samples long.
    float processFrame(std::span<float> frame);
    // Releases the state and its buffers; a second call does nothing.
    void destroy();

private:
    std::shared_ptr<RnnoiseModule> m_module;
    std::uint32_t m_state = 0;
    std::uint32_t m_input = 0;
    std::uint32_t m_output = 0;
    std::size_t m_frameSize;
};

} // namespace mirvane
