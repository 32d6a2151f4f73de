#pragma once
#include "client/voice/audio/echo_canceller.h"
#include "client/voice/audio/noise_frame_node.h"
#include "client/voice/audio/sample_tap.h"
#include "client/voice/media_room.h"

#include <QAudioDevice>
#include <QObject>
#include <QThread>
#include <array>
#include <atomic>
#include <vector>
#include <memory>

class QAudioSource;
class QIODevice;

namespace mirvane {

class DenoiseWorker;

// The microphone, captured mono at 48 kHz on an audio thread of its own. Every block
// is scaled by the input gain, measured for the speaking monitor and run through the
// noise-suppression frame node (in bypass until suppression is switched on).
class MicrophoneCapture : public QObject {
    Q_OBJECT
public:
    // `gain` is read on the audio thread for every block (1.0 = unchanged).
    MicrophoneCapture(QAudioDevice device, std::shared_ptr<std::atomic<float>> gain);
    ~MicrophoneCapture() override;

    // Opens the device; the error text when it cannot.
    QString start();
    void stop();
    bool stopped() const { return m_stopped; }
    float recentLevel() const { return m_level.load(std::memory_order_relaxed); }
    // The latest gained samples for a level meter; set before start().
    using MeterTap = SampleTap<256>;
    void setMeterTap(std::shared_ptr<MeterTap> tap) { m_meterTap = std::move(tap); }

    // Noise suppression: a denoise worker on the frame node, and the node out of bypass.
    // Throws DenoiseError when RNNoise cannot be set up.
    void startSuppression();
    void stopSuppression();
    bool suppressing() const { return m_worker != nullptr; }

    // Where the published audio goes: the raw (gain applied, echo removed) or the
    // processed (frame node output) blocks. Any thread.
    void setSink(std::shared_ptr<AudioBlockSink> sink, bool processed);
    // Removes the sink only if it still takes the given kind of blocks.
    void clearSink(bool processed);
    void setEchoCanceller(std::shared_ptr<EchoCanceller> canceller) { m_echo.store(std::move(canceller)); }
    // Follows another input device without ending the track (client thread).
    QString switchDevice(QAudioDevice device);

    // Audio thread: one captured block (samples in -1..1).
    void processBlock(float *samples, std::size_t count);

private:
    QString openSource(); // on m_thread
    void closeSource();   // on m_thread
    void processClean(float *samples, std::size_t count);

    QAudioDevice m_device;
    std::shared_ptr<std::atomic<float>> m_gain;
    QThread m_thread;
    QAudioSource *m_source = nullptr; // lives on m_thread
    NoiseFrameNode m_node;
    std::unique_ptr<DenoiseWorker> m_worker;
    std::atomic<float> m_level{0};
    std::shared_ptr<MeterTap> m_meterTap;
    // Audio thread: the last 512 squared samples for the level.
    std::array<float, 512> m_squares{};
    std::size_t m_squareIndex = 0;
    double m_squareSum = 0;
    std::vector<float> m_captured;  // audio thread: the block being read
    qint64 m_partialBytes = 0;      // audio thread: bytes of an incomplete sample at its start
    std::vector<float> m_processed; // audio thread: the frame node's output
    bool m_stopped = false;
    std::atomic<std::shared_ptr<AudioBlockSink>> m_sink;
    std::atomic<bool> m_sinkProcessed{false};
    std::atomic<std::shared_ptr<EchoCanceller>> m_echo;
    std::array<float, EchoCanceller::frameSamples> m_echoFrame{}; // audio thread
    std::size_t m_echoFill = 0;
};

// The captured microphone as the voice session sees it (raw), and the suppressed copy.
class MicrophoneTrack final : public LocalAudioTrack {
public:
    explicit MicrophoneTrack(std::shared_ptr<MicrophoneCapture> capture) : m_capture(std::move(capture)) {}
    void feed(std::shared_ptr<AudioBlockSink> sink) override
    {
        if (sink)
            m_capture->setSink(std::move(sink), false);
        else
            m_capture->clearSink(false);
    }
    void stop() override { m_capture->stop(); }
    bool ended() const override { return m_capture->stopped(); }
    float recentLevel() const override { return m_capture->recentLevel(); }
    const std::shared_ptr<MicrophoneCapture> &capture() const { return m_capture; }

private:
    std::shared_ptr<MicrophoneCapture> m_capture;
};

class SuppressedMicrophoneTrack final : public LocalAudioTrack {
public:
    explicit SuppressedMicrophoneTrack(std::shared_ptr<MicrophoneCapture> capture) : m_capture(std::move(capture)) {}
    void feed(std::shared_ptr<AudioBlockSink> sink) override
    {
        if (sink)
            m_capture->setSink(std::move(sink), true);
        else
            m_capture->clearSink(true);
    }
    void stop() override
    {
        m_capture->stopSuppression();
        m_ended = true;
    }
    bool ended() const override { return m_ended || m_capture->stopped(); }
    float recentLevel() const override { return m_capture->recentLevel(); }

private:
    std::shared_ptr<MicrophoneCapture> m_capture;
    bool m_ended = false;
};

} // namespace mirvane
