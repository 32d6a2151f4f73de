// Mixing the remote streams for playback: volumes, silence on underrun, overflow.
#include "client/voice/audio/remote_audio_mixer.h"

#include <QTest>
#include <cmath>
#include <thread>
#include <vector>

using namespace mirvane;

// Covers opening and closing slots, per-stream and output volume, silence on underrun, a full ring
// and an audio thread mixing while another thread pushes.
class TestRemoteAudioMixer : public QObject {
    Q_OBJECT
private slots:
    void mixesStreamsAtTheirVolumes()
    {
        RemoteAudioMixer mixer;
        // The three opens return different slots; a negative result would mean no slot was free,
        // as allSlotsTaken shows.
        const int ann = mixer.open(), bob = mixer.open(), muted = mixer.open();
        QVERIFY(ann >= 0 && bob >= 0 && muted >= 0 && ann != bob);
        mixer.setVolume(bob, 0.5f);
        mixer.setVolume(muted, 0.0f);
        // As floats 16384 is 0.5 and 8192 is 0.25 of full scale, so with bob at half volume the
        // mix is 0.5 + 0.125 = 0.625.
        const std::vector<std::int16_t> loud(4, 16384), other(2, 8192);
        mixer.push(ann, loud.data(), loud.size());
        mixer.push(bob, other.data(), other.size());
        mixer.push(muted, loud.data(), loud.size());
        // Filled with 9.0 so a sample that mix left unwritten would show; the last two must come
        // back as 0.0.
        std::vector<float> out(6, 9.0f);
        mixer.mix(out.data(), out.size());
        // ann 0.5 + bob 0.25 * 0.5 while both have data; ann alone; then silence.
        QCOMPARE(out, (std::vector<float>{0.625f, 0.625f, 0.5f, 0.5f, 0.0f, 0.0f}));

        // ann's 0.5 times 4.0 is 2.0, which mix limits to 1.0.
        mixer.setOutputVolume(4.0f); // the sum is limited to the sample range
        mixer.push(ann, loud.data(), loud.size());
        mixer.mix(out.data(), 2);
        QCOMPARE(out[0], 1.0f);

        // Samples pushed to a closed slot are not mixed.
        mixer.close(ann);
        mixer.push(ann, loud.data(), loud.size());
        mixer.mix(out.data(), 2);
        QCOMPARE(out[0], 0.0f);
        // A reopened slot starts empty.
        QCOMPARE(mixer.open(), ann);
        mixer.mix(out.data(), 2);
        QCOMPARE(out[0], 0.0f);
    }

    void aFullStreamDropsWhatDoesNotFit()
    {
        RemoteAudioMixer mixer;
        const int slot = mixer.open();
        std::vector<std::int16_t> block(RemoteAudioMixer::ringSamples - 10, 100);
        // The first push leaves 10 free places in the ring, so the second takes 10 of its 100
        // samples; push returns how many it kept.
        QCOMPARE(mixer.push(slot, block.data(), block.size()), block.size());
        QCOMPARE(mixer.push(slot, block.data(), 100), std::size_t(10));
        // A slot index below zero or at slotCount keeps nothing.
        QCOMPARE(mixer.push(-1, block.data(), 1), std::size_t(0));
        QCOMPARE(mixer.push(RemoteAudioMixer::slotCount, block.data(), 1), std::size_t(0));
    }

    void allSlotsTaken()
    {
        RemoteAudioMixer mixer;
        // Slots are handed out from 0 upwards; once all slotCount are open, open returns -1.
        for (int i = 0; i < RemoteAudioMixer::slotCount; ++i)
            QCOMPARE(mixer.open(), i);
        QCOMPARE(mixer.open(), -1);
    }

    // A producer thread and the audio thread at once: every sample arrives once, in order.
    void producerAndAudioThreadRunTogether()
    {
        RemoteAudioMixer mixer;
        const int slot = mixer.open();
        constexpr int total = 48000 * 2;
        std::thread producer([&] {
            int next = 0;
            int sent = 0;
            while (sent < total) {
                std::int16_t block[480];
                for (auto &s : block)
                    s = std::int16_t((next++ % 1000) + 1);
                std::size_t done = 0;
                while (done < 480)
                    done += mixer.push(slot, block + done, 480 - done);
                sent += 480;
            }
        });
        std::vector<float> out(128);
        int received = 0, expected = 0;
        bool inOrder = true;
        while (received < total) {
            mixer.mix(out.data(), out.size());
            for (float s : out) {
                if (s == 0.0f)
                    continue; // underrun
                // At the default volumes a sample comes back as its int16 value over 32768, so
                // multiplying by 32768 and rounding recovers it.
                const int value = int(std::lround(s * 32768.0f));
                // expected advances only on non-zero samples, so underruns do not shift the
                // comparison.
                inOrder = inOrder && value == (expected++ % 1000) + 1;
                ++received;
            }
        }
        producer.join();
        QVERIFY(inOrder);
    }
};

QTEST_GUILESS_MAIN(TestRemoteAudioMixer)
#include "test_remote_audio_mixer.moc"
