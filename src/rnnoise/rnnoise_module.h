#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace mirvane {

// One instance of the RNNoise WebAssembly module (its own linear memory). Addresses
// are offsets into that memory. Not thread-safe: one thread uses an instance at a time;
// instances are independent of each other.
class RnnoiseModule {
public:
    // RNNoise's frame: 480 samples (10 ms at 48 kHz); the module has no call for it.
    static constexpr std::size_t frameSize = 480;

    RnnoiseModule();
    ~RnnoiseModule();
    RnnoiseModule(const RnnoiseModule &) = delete;
    RnnoiseModule &operator=(const RnnoiseModule &) = delete;

    // A denoise state with the built-in model; 0 when it cannot be allocated.
    std::uint32_t createState();
    void destroyState(std::uint32_t state);
    // 0 when the memory is exhausted.
    std::uint32_t allocate(std::size_t bytes);
    void release(std::uint32_t address);
    // Denoises `frameSize` floats at `input` into `output`; returns the voice probability.
    float processFrame(std::uint32_t state, std::uint32_t output, std::uint32_t input);
    // The floats at `address`, or null when they do not lie inside the memory. The
    // pointer is valid until the next call into the module (the memory may move).
    float *floats(std::uint32_t address, std::size_t count);

private:
    struct Instance;
    std::unique_ptr<Instance> m;
};

} // namespace mirvane
