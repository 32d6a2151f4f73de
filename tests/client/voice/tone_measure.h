#pragma once
// RMS and the strongest frequency (100..2000 Hz, 5 Hz steps, Goertzel) of mono 48 kHz audio,
// and a recording of what the remote mix plays.
#include "client/voice/audio/remote_audio_mixer.h"

#include <QTest>
#include <cmath>
#include <numbers>
#include <vector>

namespace mirvane::testing {

inline double rmsOf(const std::vector<float> &samples)
{
    double sum = 0;
    for (const float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

inline double dominantFrequency(const std::vector<float> &samples)
{
    double best = 0, bestPower = -1;
    for (double f = 100; f <= 2000; f += 5) {
        const double k = 2 * std::cos(2 * std::numbers::pi * f / 48000.0);
        double s1 = 0, s2 = 0;
        for (const float x : samples) {
            const double s0 = x + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

// What the mixer plays of the attached streams: drains it, lets `ms` of audio arrive and
// reads the last part (the mixer keeps half a second per stream).
inline std::vector<float> recordMix(RemoteAudioMixer &mixer, int ms = 300)
{
    std::vector<float> drain(48000);
    mixer.mix(drain.data(), drain.size());
    QTest::qWait(ms);
    std::vector<float> recent(std::size_t(48 * (ms - 60)));
    mixer.mix(recent.data(), recent.size());
    return recent;
}

} // namespace mirvane::testing
