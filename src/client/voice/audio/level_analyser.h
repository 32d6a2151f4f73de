#pragma once
#include <array>
#include <cstddef>

namespace mirvane {

// The microphone test meter's level from the latest 256 samples, as a frequency analyser
// reports it: Blackman window, magnitude spectrum / 256, smoothed over calls (0.8 of the
// previous value), in decibels mapped from -100..-30 dB to 0..255 per bin; the level is
// min(100, mean of the 128 bins x 2.5). Keeps the smoothing between calls; not thread-safe.
class LevelAnalyser {
public:
    static constexpr std::size_t fftSize = 256;
    static constexpr std::size_t binCount = fftSize / 2;

    LevelAnalyser();

    // samples: the latest fftSize samples, oldest first, in -1..1.
    double level(const std::array<float, fftSize> &samples);
    // Forget the smoothing (a new test).
    void reset();

private:
    std::array<double, fftSize> m_window{};
    std::array<double, fftSize> m_cos{};
    std::array<double, fftSize> m_sin{};
    std::array<double, binCount> m_smoothed{};
};

} // namespace mirvane
