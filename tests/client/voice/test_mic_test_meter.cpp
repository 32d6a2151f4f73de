// The microphone test meter: the analyser's level for known signals (expected values
// worked out separately with a plain transform in double precision), and the meter's
// open, close and device-change rules over a scripted input.
#include "client/voice/mic_test_meter.h"

#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>
#include <numbers>

using namespace mirvane;
using Block = std::array<float, LevelAnalyser::fftSize>;

namespace {

Block sine(double amplitude, int bin)
{
    Block block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = float(amplitude * std::sin(2 * std::numbers::pi * bin * double(i) / double(block.size())));
    return block;
}

struct ScriptedInput final : MeterInput {
    Block *source;
    int *alive;
    ScriptedInput(Block *source, int *alive) : source(source), alive(alive) { ++*alive; }
    ~ScriptedInput() override { --*alive; }
    Block latest() const override { return *source; }
};

} // namespace

class TestMicTestMeter : public QObject {
    Q_OBJECT
private slots:
    void analyserLevels()
    {
        LevelAnalyser analyser;
        QCOMPARE(analyser.level(Block{}), 0.0);
        // A 1.5 kHz tone at half scale, smoothed in over three frames.
        const Block tone = sine(0.5, 8);
        for (double expected : {20.0390625, 21.77734375, 22.48046875})
            QVERIFY2(std::abs(analyser.level(tone) - expected) < 0.05, qPrintable(QString::number(expected)));
        analyser.reset();
        QVERIFY(std::abs(analyser.level(tone) - 20.0390625) < 0.05);

        // Full-scale broadband input stays within 100; samples that are not numbers or out
        // of range are clipped, never poison the level.
        Block wild{};
        for (std::size_t i = 0; i < wild.size(); ++i)
            wild[i] = i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : (i % 2 ? 7.0f : -1.0f);
        for (int i = 0; i < 20; ++i) {
            const double level = analyser.level(wild);
            QVERIFY(std::isfinite(level));
            QVERIFY(level >= 0 && level <= 100);
        }
    }

    void meterFollowsActiveAndDevice()
    {
        SettingsStore settings(nullptr);
        Block signal = sine(0.5, 8);
        int alive = 0;
        QStringList opened;
        bool fail = false;
        MicTestMeter meter(settings, [&](const QString &deviceId) -> std::unique_ptr<MeterInput> {
            opened << (deviceId.isEmpty() ? QStringLiteral("default") : deviceId);
            if (fail)
                return nullptr;
            return std::make_unique<ScriptedInput>(&signal, &alive);
        });

        // A device change while not testing opens nothing.
        settings.setMicDeviceId(QStringLiteral("mic-a"));
        QVERIFY(opened.isEmpty());

        meter.setActive(true);
        QCOMPARE(opened, QStringList{"mic-a"});
        QVERIFY(meter.capturing());
        QTRY_VERIFY(meter.level() > 20);

        // Another microphone: closed (level 0) and the new one opened at once.
        QSignalSpy levels(&meter, &MicTestMeter::levelChanged);
        settings.setMicDeviceId(QString());
        QCOMPARE(opened, (QStringList{"mic-a", "default"}));
        QCOMPARE(alive, 1);
        QVERIFY(levels.count() >= 1);
        QTRY_VERIFY(meter.level() > 20);

        meter.setActive(false);
        QCOMPARE(alive, 0);
        QCOMPARE(meter.level(), 0.0);
        QVERIFY(!meter.capturing());

        // A microphone that cannot be opened shows nothing.
        fail = true;
        meter.setActive(true);
        QVERIFY(!meter.capturing());
        QTest::qWait(60);
        QCOMPARE(meter.level(), 0.0);
        meter.setActive(false);
    }
};

QTEST_GUILESS_MAIN(TestMicTestMeter)
#include "test_mic_test_meter.moc"
