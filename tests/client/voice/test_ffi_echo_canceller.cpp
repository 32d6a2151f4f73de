// The media library's echo canceller: only whole 10 ms frames reach it (any other length
// would abort the process), and what the speakers played is removed from the microphone.
#include "client/voice/ffi/ffi_echo_canceller.h"
#include "client/voice/ffi/ffi_library.h"

#include <QTest>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

using namespace mirvane;

class TestFfiEchoCanceller : public QObject {
    Q_OBJECT
private slots:
    void refusesAnythingButOneFrame()
    {
        FfiLibrary *library = FfiLibrary::instance();
        QVERIFY(library);
        const auto echo = FfiEchoCanceller::create(*library, nullptr);
        QVERIFY(echo);
        // 960 samples, so every tested length stays inside the buffer. Only exactly 480 is
        // accepted; 960, which is two frames, is refused too.
        std::vector<std::int16_t> buffer(960, 100);
        for (const std::size_t length : {std::size_t(0), std::size_t(1), std::size_t(479), std::size_t(481), std::size_t(960)}) {
            QVERIFY(!echo->processCaptured(buffer.data(), length));
            QVERIFY(!echo->processPlayed(buffer.data(), length));
        }
        // A null buffer is refused even with the right length.
        QVERIFY(!echo->processCaptured(nullptr, 480));
        // Played audio goes in before captured audio, the same order the loop below uses.
        QVERIFY(echo->processPlayed(buffer.data(), 480));
        QVERIFY(echo->processCaptured(buffer.data(), 480));
    }

    void removesWhatWasPlayed()
    {
        FfiLibrary *library = FfiLibrary::instance();
        QVERIFY(library);
        const auto echo = FfiEchoCanceller::create(*library, nullptr);
        QVERIFY(echo);
        // The microphone hears the speakers 30 ms later at half level, and nothing else.
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0, 3000);
        // A delay line of 1440 samples is 30 ms at 48 kHz. Each sample pushes the halved played
        // value and pops the oldest, so captured[i] is the played sample from 1440 samples earlier
        // at half level, about -6 dB.
        std::deque<std::int16_t> air(1440, 0);
        double inSum = 0, outSum = 0;
        std::size_t measured = 0;
        const int frames = 500; // 5 s; the last 1.5 s are measured
        for (int f = 0; f < frames; ++f) {
            std::vector<std::int16_t> played(480), captured(480);
            for (std::size_t i = 0; i < played.size(); ++i) {
                // Speech-like: noise shaped by a slow syllable envelope.
                const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * (f * 480 + int(i)) / 48000.0);
                // Standard deviation 3000, clamped to stay inside the int16 range.
                played[i] = std::int16_t(std::clamp(noise(random) * envelope, -32000.0, 32000.0));
                air.push_back(std::int16_t(played[i] / 2));
                captured[i] = air.front();
                air.pop_front();
            }
            QVERIFY(echo->processPlayed(played.data(), played.size()));
            const std::vector<std::int16_t> before = captured;
            QVERIFY(echo->processCaptured(captured.data(), captured.size()));
            if (f >= frames - 150) {
                for (std::size_t i = 0; i < captured.size(); ++i) {
                    inSum += double(before[i]) * before[i];
                    outSum += double(captured[i]) * captured[i];
                }
                measured += captured.size();
            }
        }
        QVERIFY(measured > 0);
        // The floor of 1 keeps the ratio finite if the output is fully silent. Above 10 dB means
        // less than a tenth of the echo energy is left.
        const double attenuationDb = 10 * std::log10(inSum / std::max(outSum, 1.0));
        QVERIFY2(attenuationDb > 10, qPrintable(QStringLiteral("echo down by %1 dB").arg(attenuationDb)));
    }
};

QTEST_GUILESS_MAIN(TestFfiEchoCanceller)
#include "test_ffi_echo_canceller.moc"
