#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mirvane {

// The latest N samples of a stream, written by the audio thread and read by any other
// without locks or waits. A reader may see a block half written; a level meter does not mind.
template <std::size_t N>
class SampleTap {
public:
    // Audio thread.
    void push(const float *samples, std::size_t count)
    {
        std::uint64_t at = m_written.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < count; ++i, ++at)
            m_samples[at % N].store(samples[i], std::memory_order_relaxed);
        m_written.store(at, std::memory_order_release);
    }

    // Any thread: the latest N samples, oldest first (zeros before the first N).
    std::array<float, N> latest() const
    {
        std::array<float, N> out{};
        const std::uint64_t at = m_written.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < N; ++i) {
            const std::uint64_t index = at + i; // at % N is the oldest slot
            out[i] = at + i < N ? 0.0f : m_samples[index % N].load(std::memory_order_relaxed);
        }
        return out;
    }

private:
    std::array<std::atomic<float>, N> m_samples{};
    std::atomic<std::uint64_t> m_written{0};
};

} // namespace mirvane
