// The resume after a reload and the local speaking indicator.
#include "client/voice/devices/device_voice_media.h"
#include "client/voice/devices/microphone_capture.h"
#include "client/voice/speaking_monitor.h"
#include "client/voice/voice_resume_flow.h"
#include "support/await_task.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace mirvane;

// Lets the optional resume record travel through a QTest data column, which QFETCH can only read
// back for a registered metatype.
Q_DECLARE_METATYPE(std::optional<VoiceResume>)

class TestVoiceSessionParts : public QObject {
    Q_OBJECT
private slots:
    // The hooks in resume() know only conversation d1, server s1 and voice channel c1 inside s1,
    // so the ids d9, s9 and c9 stand for items that no longer exist.
    void resume_data()
    {
        QTest::addColumn<std::optional<VoiceResume>>("record");
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<QStringList>("steps");
        // A channel record carries an optional server, while a conversation record always leaves
        // it empty.
        const auto channel = [](std::optional<QString> server, const char *room) {
            return std::optional<VoiceResume>(VoiceResume{QStringLiteral("channel"), QString::fromLatin1(room), server});
        };
        const auto conversation = [](const char *room) {
            return std::optional<VoiceResume>(VoiceResume{QStringLiteral("conversation"), QString::fromLatin1(room), std::nullopt});
        };
        QTest::newRow("nothing recorded") << std::optional<VoiceResume>() << false << QStringList();
        QTest::newRow("listed conversation") << conversation("d1") << true << QStringList{QStringLiteral("conversation d1")};
        QTest::newRow("conversation gone") << conversation("d9") << false << QStringList();
        // With no server in the record, nothing can be opened, so no step is expected and the
        // result is false.
        QTest::newRow("channel without server") << channel(std::nullopt, "c1") << false << QStringList();
        QTest::newRow("server gone") << channel(QStringLiteral("s9"), "c1") << false << QStringList();
        QTest::newRow("voice channel found")
            << channel(QStringLiteral("s1"), "c1") << true
            << QStringList{QStringLiteral("server s1"), QStringLiteral("select c1")};
        // The server opens before the channel lookup fails, so its step stays in the list even
        // though the resume reports false.
        QTest::newRow("channel gone, server stays open")
            << channel(QStringLiteral("s1"), "c9") << false << QStringList{QStringLiteral("server s1")};
    }
    // Each hook appends its action to `taken`, so the comparison checks both which steps ran and
    // their order.
    void resume()
    {
        QFETCH(std::optional<VoiceResume>, record);
        QFETCH(bool, resumed);
        QFETCH(QStringList, steps);
        QStringList taken;
        VoiceResumeSteps hooks;
        // The hooks capture locals by reference; this is sound only because awaitTask is awaited
        // on this stack before the locals go out of scope.
        hooks.read = [&] { return record; };
        hooks.hasConversation = [](const QString &id) { return id == QLatin1String("d1"); };
        hooks.openConversationVoice = [&](QString id) -> QCoro::Task<void> {
            taken << QStringLiteral("conversation ") + id;
            co_return;
        };
        hooks.hasServer = [](const QString &id) { return id == QLatin1String("s1"); };
        hooks.openServer = [&](QString id) -> QCoro::Task<void> {
            taken << QStringLiteral("server ") + id;
            co_return;
        };
        hooks.hasVoiceChannel = [](const QString &server, const QString &channel) {
            return server == QLatin1String("s1") && channel == QLatin1String("c1");
        };
        hooks.selectChannel = [&](QString id) -> QCoro::Task<void> {
            taken << QStringLiteral("select ") + id;
            co_return;
        };
        // The result is an optional, so a row passes only when the task produced a value equal to
        // `resumed`.
        const auto result = test::awaitTask(resumeVoiceSession(std::move(hooks)));
        QCOMPARE(result, std::optional<bool>(resumed));
        QCOMPARE(taken, steps);
    }

    // Frames every 16 ms: loud at 0 and 48 ms, quiet after; speaking holds for 180 ms
    // after the last loud frame and never while muted.
    void speakingHoldsAfterTheLastLoudFrame()
    {
        // The clock starts at 1,000,000 ms so each frame's time is that base plus an offset; the
        // four callbacks supply the level, the mute state, the written flag and the clock.
        qint64 now = 1000000;
        float level = 0;
        bool muted = false;
        QList<bool> written;
        SpeakingMonitor monitor({[&] { return level; }, [&] { return muted; },
                                 [&](bool speaking) { written << speaking; }, [&] { return now; }});
        // Moves the clock, sets the level, runs one frame and returns what that frame wrote.
        const auto frameAt = [&](qint64 ms, float value) {
            now = 1000000 + ms;
            level = value;
            monitor.frame();
            return written.last();
        };
        QCOMPARE(frameAt(0, 0.0f), false); // the first frames count as silent
        // Together with the next row, 0.019 counts as loud and 0.018 does not.
        QCOMPARE(frameAt(16, 0.019f), true);
        QCOMPARE(frameAt(32, 0.018f), true); // not above the threshold, still within the hold
        QCOMPARE(frameAt(64, 0.5f), true);
        // 64 + 179 = 243 ms is still inside the 180 ms hold after the loud frame at 64; at 244 the
        // hold has run out.
        QCOMPARE(frameAt(64 + 179, 0.0f), true);
        QCOMPARE(frameAt(64 + 180, 0.0f), false);
        muted = true;
        // A loud level while muted still reads as not speaking.
        QCOMPARE(frameAt(300, 0.9f), false);
        muted = false;
        // Silent at 316 yet speaking: the test expects the loud level seen at 300 while muted to
        // start a hold (316 − 300 = 16 ms < 180).
        QCOMPARE(frameAt(316, 0.0f), true);
        // Stop writes a final false, and a frame after stop writes nothing at all.
        monitor.stop();
        QCOMPARE(written.last(), false);
        const int count = written.size();
        monitor.frame();
        QCOMPARE(written.size(), count); // nothing after stop
    }

    void sessionSoundsAre48kHzStereo_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("seconds");
        QTest::newRow("join") << QStringLiteral(":/sounds/voice/join.wav") << 0.55;
        QTest::newRow("leave") << QStringLiteral(":/sounds/voice/out.wav") << 0.43;
    }
    // Reads fixed offsets of a 44-byte header, assuming "fmt " directly follows "WAVE" and the
    // data size sits at 40: channels at 22, sample rate at 24.
    void sessionSoundsAre48kHzStereo()
    {
        QFETCH(QString, path);
        QFETCH(double, seconds);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        QVERIFY(wav.size() > 44 && wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
        const auto *bytes = reinterpret_cast<const uchar *>(wav.constData());
        QCOMPARE(qFromLittleEndian<quint16>(bytes + 22), quint16(2));
        QCOMPARE(qFromLittleEndian<quint32>(bytes + 24), quint32(48000));
        // Data bytes divided by 48000 frames × 4 bytes per frame (2 channels of 16 bits); for
        // example, 0.55 s needs 105,600 bytes.
        const double duration = double(qFromLittleEndian<quint32>(bytes + 40)) / (48000.0 * 4);
        // Allows 5 ms of difference from the expected length.
        QVERIFY(std::abs(duration - seconds) < 0.005);
    }

    void microphoneBlocksAreScaledMeasuredAndSuppressed()
    {
        // The gain is a shared atomic, so the test can change it later while the capture keeps the
        // same object.
        auto gain = std::make_shared<std::atomic<float>>(2.0f);
        MicrophoneCapture capture(QAudioDevice(), gain);
        // A default QAudioDevice names no microphone, so start fails with this message, yet
        // processBlock can still be driven directly.
        QCOMPARE(capture.start(), QStringLiteral("no microphone"));
        std::vector<float> block(512, 0.1f); // one level window
        capture.processBlock(block.data(), block.size());
        QCOMPARE(block.front(), 0.2f); // gain before anything else
        QVERIFY(std::abs(capture.recentLevel() - 0.2f) < 1e-4f);
        std::fill(block.begin(), block.end(), 0.9f);
        capture.processBlock(block.data(), block.size());
        // 0.9 × 2 = 1.8, clamped to the top of the sample range.
        QCOMPARE(block.front(), 1.0f); // limited to the sample range
        gain->store(1.0f);
        capture.startSuppression();
        QVERIFY(capture.suppressing());
        // Fifty blocks alternating ±0.05 run through suppression; only the suppressing flag is
        // checked.
        for (int i = 0; i < 50; ++i) {
            std::fill(block.begin(), block.end(), i % 2 ? 0.05f : -0.05f);
            capture.processBlock(block.data(), block.size());
        }
        capture.stopSuppression();
        QVERIFY(!capture.suppressing());
    }

    void withoutTheMediaLibraryAJoinEndsAtConnect()
    {
        // Empty ids and 100 for both gain and volume.
        struct DefaultDevices final : VoiceDeviceSettings {
            QString micDeviceId() const override { return {}; }
            QString outputDeviceId() const override { return {}; }
            double inputGain() const override { return 100; }
            double outputVolume() const override { return 100; }
        } settings;
        DeviceVoiceMedia media(settings);
        auto room = media.createRoom();
        // Placeholder URL and token; the connect must end with a non-empty error message.
        const auto error = test::awaitTask(room->connectTo(QStringLiteral("wss://x"), QStringLiteral("t")));
        QVERIFY(error && !error->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVoiceSessionParts)
#include "test_voice_session_parts.moc"
