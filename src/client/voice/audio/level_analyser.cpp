/*
 * Turns the latest 256 samples into a meter level from 0 to 100. The constructor precomputes a
 * Blackman window and one period of cosine and sine. level windows the samples, takes a direct DFT
 * of the first 128 bins, smooths each magnitude against the previous call, maps it to 0..255 and
 * averages. reset clears only the smoothing.
 */
#include "client/voice/audio/level_analyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirvane {

namespace {
constexpr double smoothing = 0.8;
constexpr double minDecibels = -100;
constexpr double maxDecibels = -30;
} // namespace

LevelAnalyser::LevelAnalyser()
{
    const double n = double(fftSize);
    for (std::size_t i = 0; i < fftSize; ++i) {
        const double phase = 2 * std::numbers::pi * double(i) / n;
        m_window[i] = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
        m_cos[i] = std::cos(phase);
        m_sin[i] = std::sin(phase);
    }
}

void LevelAnalyser::reset() { m_smoothed.fill(0); }

double LevelAnalyser::level(const std::array<float, fftSize> &samples)
{
    std::array<double, fftSize> windowed{};
    for (std::size_t i = 0; i < fftSize; ++i) {
        // Anything outside -1..1 (or not a number) is clipped, so the sums stay finite.
        const float sample = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        windowed[i] = double(sample) * m_window[i];
    }
    double sum = 0;
    for (std::size_t k = 0; k < binCount; ++k) {
        // A plain DFT: 128 bins of 256 points, cheap at display rate.
        double re = 0;
        double im = 0;
        for (std::size_t i = 0; i < fftSize; ++i) {
            // k·i mod 256 picks the table entry for the angle 2πki/256, so one table period serves
            // every bin; for example, k=3 and i=100 give 300 mod 256 = 44.
            const std::size_t turn = (k * i) % fftSize;
            re += windowed[i] * m_cos[turn];
            im -= windowed[i] * m_sin[turn];
        }
        const double magnitude = std::sqrt(re * re + im * im) / double(fftSize);
        m_smoothed[k] = smoothing * m_smoothed[k] + (1 - smoothing) * magnitude;
        // A zero smoothed value gives -infinity, which scales to a negative number and is clamped
        // to 0.
        const double decibels = m_smoothed[k] > 0 ? 20 * std::log10(m_smoothed[k]) : -INFINITY;
        // Example: -65 dB gives 255/70 × 35 = 127.5, which is floored to 127.
        const double scaled = 255.0 / (maxDecibels - minDecibels) * (decibels - minDecibels);
        sum += std::clamp(std::floor(scaled), 0.0, 255.0);
    }
    // A mean of 40 per bin already reaches 100.
    return std::min(100.0, sum / double(binCount) * 2.5);
}

} // namespace mirvane
