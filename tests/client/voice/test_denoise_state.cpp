// The denoise state wrapper over the translated RNNoise module.
#include "client/voice/audio/denoise_state.h"
#include "client/voice/audio/denoise_worker.h"
#include "rnnoise/rnnoise_module.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <vector>

using namespace mirvane;

namespace {

// A voiced, speech-like signal: a 140 Hz pulse train shaped by two formants.
std::vector<float> vowel(std::size_t samples)
{
    // Sums 25 harmonics of 140 Hz, up to 3500 Hz, at 48 kHz. Each is weighted by 1/h plus Gaussian
    // bumps at 700 and 1200 Hz. For h = 5 (700 Hz) that gives (0.05 + 1 + 0.6·e^-6.25) / 5 ≈ 0.21.
    std::vector<float> out(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        const double t = double(i) / 48000.0;
        double s = 0;
        for (int h = 1; h <= 25; ++h) {
            const double f = 140.0 * h;
            const double formants = std::exp(-std::pow((f - 700) / 150, 2)) + 0.6 * std::exp(-std::pow((f - 1200) / 200, 2));
            s += (0.05 + formants) / h * std::sin(2 * M_PI * f * t);
        }
        // Scaled by 0.25, with a 3 Hz level swing of ±30%.
        out[i] = float(0.25 * s * (1.0 + 0.3 * std::sin(2 * M_PI * 3 * t)));
    }
    return out;
}

std::vector<float> noise(std::size_t samples, float amplitude)
{
    std::vector<float> out(samples);
    // A fixed seed gives the same noise on every run. Bits 16 to 30 of the generator give 0 to
    // 32767, which maps to [-1, 1) times the amplitude: 0 gives -1, and 16384 gives 0.
    unsigned seed = 42;
    for (float &s : out) {
        seed = seed * 1103515245u + 12345u;
        s = amplitude * (float((seed >> 16) & 0x7fff) / 16384.0f - 1.0f);
    }
    return out;
}

// Energy change in dB from denoising `signal` frame by frame, skipping the first 20 frames.
double gainDb(DenoiseState &state, std::vector<float> signal)
{
    double in = 0, out = 0;
    // Only whole 480-sample frames are processed and any remainder is dropped; 48000 samples make
    // 100 frames, of which the last 80 are measured.
    for (std::size_t start = 0; start + state.frameSize() <= signal.size(); start += 480) {
        NoiseFrameNode::Frame frame;
        std::copy_n(signal.begin() + start, 480, frame.begin());
        double e = 0;
        for (float s : frame)
            e += double(s) * s;
        DenoiseWorker::denoise(state, frame);
        // The first 20 frames, 200 ms, are left out so that the state's warm-up does not count.
        if (start >= 20 * 480) {
            in += e;
            for (float s : frame)
                out += double(s) * s;
        }
    }
    // -10 dB means a tenth of the input energy remains.
    return 10 * std::log10(out / in);
}

} // namespace

class TestDenoiseState : public QObject {
    Q_OBJECT
private slots:
    void removesNoiseAndKeepsVoice()
    {
        auto module = std::make_shared<RnnoiseModule>();
        DenoiseState forNoise(module), forVoice(module);
        QCOMPARE(forNoise.frameSize(), std::size_t(480));
        const double noiseGain = gainDb(forNoise, noise(48000, 0.1f));
        const double voiceGain = gainDb(forVoice, vowel(48000));
        // Noise must lose more than 10 dB, while the voice loses less than 6.
        QVERIFY2(noiseGain < -10, qPrintable(QString::number(noiseGain)));
        QVERIFY2(voiceGain > -6, qPrintable(QString::number(voiceGain)));
    }

    void refusedCallsName()
    {
        auto module = std::make_shared<RnnoiseModule>();
        DenoiseState state(module);
        std::vector<float> wrong(479);
        const auto failure = [&](std::span<float> frame) -> QString {
            try {
                state.processFrame(frame);
            } catch (const DenoiseError &error) {
                return QString::fromUtf8(error.what());
            }
            return {};
        };
        QCOMPARE(failure(wrong), QStringLiteral("Expected a frame of 480 samples, got 479."));
        state.destroy();
        state.destroy(); // a second destroy does nothing
        std::vector<float> right(480);
        QCOMPARE(failure(right), QStringLiteral("This denoise state has already been destroyed."));
    }

    void aSampleThatIsNotANumberDoesNotBreakTheState()
    {
        auto module = std::make_shared<RnnoiseModule>();
        DenoiseState state(module);
        // Starts from silence with a NaN and an infinity; the 30 voice frames after it must all
        // stay finite and within ±1. The last frame must still carry energy, which shows the state
        // still passes signal.
        NoiseFrameNode::Frame frame{};
        frame[10] = std::numeric_limits<float>::quiet_NaN();
        frame[11] = std::numeric_limits<float>::infinity();
        DenoiseWorker::denoise(state, frame);
        const std::vector<float> voice = vowel(30 * 480);
        for (std::size_t start = 0; start < voice.size(); start += 480) {
            std::copy_n(voice.begin() + start, 480, frame.begin());
            DenoiseWorker::denoise(state, frame);
            for (float s : frame)
                QVERIFY(std::isfinite(s) && std::abs(s) <= 1.0f);
        }
        double energy = 0;
        for (float s : frame)
            energy += double(s) * s;
        QVERIFY(energy > 0);
    }

    void statesOfOneModuleAreIndependent()
    {
        auto module = std::make_shared<RnnoiseModule>();
        DenoiseState a(module), b(module);
        auto other = std::make_shared<RnnoiseModule>();
        DenoiseState c(other);
        const std::vector<float> signal = noise(480 * 5, 0.3f);
        for (std::size_t start = 0; start < signal.size(); start += 480) {
            NoiseFrameNode::Frame fa, fb, fc;
            std::copy_n(signal.begin() + start, 480, fa.begin());
            fb = fc = fa;
            // a is processed before b, so any state the two shared would make fb differ from fa. c
            // runs on a module of its own and must give the same output.
            DenoiseWorker::denoise(a, fa);
            DenoiseWorker::denoise(b, fb);
            DenoiseWorker::denoise(c, fc);
            QVERIFY(fa == fb);
            QVERIFY(fa == fc);
        }
    }
};

QTEST_GUILESS_MAIN(TestDenoiseState)
#include "test_denoise_state.moc"
