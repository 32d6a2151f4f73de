/*
 * Plays the remote mix on an output device from a dedicated high-priority thread. start, stop and
 * setEchoCanceller run their work on that thread through onThread and block until it is done, so
 * the sink, its device, the MixerOutput and the feed timer are created, used and deleted only
 * there. Every 5 ms, feed asks the sink how much room it has and pulls that many whole frames from
 * MixerOutput. MixerOutput mixes mono on demand, copies the mix to each channel and passes the
 * played signal to the echo canceller.
 */
#include "client/voice/devices/audio_playback.h"

#include "client/voice/audio/echo_canceller.h"
#include "client/voice/audio/remote_audio_mixer.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QDebug>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

namespace mirvane {

// Mixes on demand (audio thread) and hands every played 10 ms frame to the echo canceller
// as its reverse stream.
class MixerOutput final : public QIODevice {
public:
    MixerOutput(RemoteAudioMixer &mixer, int channels) : m_mixer(mixer), m_channels(channels)
    {
        // Up to 4800 mono frames, 100 ms at 48 kHz, are mixed per read; larger requests are cut to
        // that.
        m_mix.resize(4800);
    }
    void setEcho(std::shared_ptr<EchoCanceller> echo) { m_echo.store(std::move(echo)); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        auto *out = reinterpret_cast<float *>(data);
        // maxSize counts bytes over all channels: 8000 bytes in stereo is 1000 frames.
        const std::size_t frames = std::min<std::size_t>(std::size_t(maxSize) / (sizeof(float) * m_channels), m_mix.size());
        m_mixer.mix(m_mix.data(), frames);
        for (std::size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < m_channels; ++c)
                out[i * m_channels + c] = m_mix[i];
        }
        reverse(frames);
        return qint64(frames * sizeof(float) * m_channels);
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    // A fixed amount, as the mix is made on demand rather than buffered.
    qint64 bytesAvailable() const override { return 4800 * sizeof(float) * m_channels; }
    bool isSequential() const override { return true; }

private:
    void reverse(std::size_t frames)
    {
        const std::shared_ptr<EchoCanceller> echo = m_echo.load();
        if (!echo)
            return;
        for (std::size_t i = 0; i < frames; ++i) {
            // Samples are clamped to -1..1 and scaled to 16-bit. m_fill carries a partial frame
            // over to the next read, so processPlayed always gets whole frames whatever the read
            // size.
            m_frame[m_fill++] = std::int16_t(std::lrint(std::clamp(m_mix[i], -1.0f, 1.0f) * 32767.0f));
            if (m_fill == m_frame.size()) {
                echo->processPlayed(m_frame.data(), m_frame.size());
                m_fill = 0;
            }
        }
    }

    RemoteAudioMixer &m_mixer;
    const int m_channels;
    std::vector<float> m_mix;
    std::atomic<std::shared_ptr<EchoCanceller>> m_echo;
    std::array<std::int16_t, EchoCanceller::frameSamples> m_frame{};
    std::size_t m_fill = 0;
};

AudioPlayback::AudioPlayback(RemoteAudioMixer &mixer) : m_mixer(mixer)
{
    m_thread.setObjectName(QStringLiteral("playback"));
}

AudioPlayback::~AudioPlayback()
{
    stop();
}

// Starts the thread on first use. The anchor moved onto the thread runs work there, and the
// blocking connection makes the caller wait, which is why work can be captured by reference.
// Calling it from the playback thread itself would block on itself.
void AudioPlayback::onThread(const std::function<void()> &work)
{
    if (!m_thread.isRunning())
        m_thread.start(QThread::TimeCriticalPriority);
    QObject *anchor = new QObject;
    anchor->moveToThread(&m_thread);
    QMetaObject::invokeMethod(anchor, [&work, anchor] {
        work();
        delete anchor;
    }, Qt::BlockingQueuedConnection);
}

void AudioPlayback::start(const QAudioDevice &device)
{
    onThread([this, device] {
        close();
        // A null device means the system default output.
        open(device.isNull() ? QMediaDevices::defaultAudioOutput() : device);
    });
}

void AudioPlayback::stop()
{
    if (!m_thread.isRunning())
        return;
    // close runs on the thread before it quits, so the Qt audio objects are deleted on the thread
    // they live on.
    onThread([this] { close(); });
    m_thread.quit();
    m_thread.wait();
}

void AudioPlayback::setEchoCanceller(std::shared_ptr<EchoCanceller> canceller)
{
    m_echo = std::move(canceller);
    // The new canceller stays in m_echo for the next open even when nothing is playing.
    if (m_output && m_thread.isRunning())
        onThread([this] { if (m_output) m_output->setEcho(m_echo); });
}

void AudioPlayback::open(const QAudioDevice &device)
{
    if (device.isNull()) {
        qWarning() << "[voice] no audio output device";
        return;
    }
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setSampleFormat(QAudioFormat::Float);
    format.setChannelCount(1);
    // Mono is asked for first; a device that refuses it gets stereo, and MixerOutput then copies
    // the mono mix to both channels.
    if (!device.isFormatSupported(format))
        format.setChannelCount(2);
    m_output = new MixerOutput(m_mixer, format.channelCount());
    m_output->setEcho(m_echo);
    m_output->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(device, format);
    // 48000 × 4 bytes × channels / 25 is 7680 bytes in mono.
    m_sink->setBufferSize(int(48000 * sizeof(float) * format.channelCount() / 25)); // 40 ms
    // Written as the device has room: in Qt's pull mode the PulseAudio sink never asked
    // this source for data, and played silence.
    m_device = m_sink->start();
    if (m_sink->error() != QAudio::NoError || !m_device) {
        qWarning() << "[voice] the audio output could not be opened:" << device.description();
        close();
        return;
    }
    m_feeder = new QTimer;
    m_feeder->setTimerType(Qt::PreciseTimer);
    m_feeder->setInterval(5);
    QObject::connect(m_feeder, &QTimer::timeout, m_feeder, [this] { feed(); });
    m_feeder->start();
    // One immediate feed fills the sink without waiting for the first tick.
    feed();
}

void AudioPlayback::feed()
{
    if (!m_sink || !m_device)
        return;
    const qsizetype frameBytes = qsizetype(sizeof(float)) * m_sink->format().channelCount();
    // Rounded down to whole frames: 1001 free bytes in mono give 1000.
    const qsizetype room = (m_sink->bytesFree() / frameBytes) * frameBytes;
    if (room <= 0)
        return;
    QByteArray block(room, Qt::Uninitialized);
    const qint64 mixed = m_output->read(block.data(), room);
    if (mixed > 0)
        m_device->write(block.constData(), mixed);
}

void AudioPlayback::close()
{
    // The timer goes first so feed cannot reach a sink being torn down; the null checks make close
    // harmless when nothing is open.
    delete m_feeder;
    m_feeder = nullptr;
    m_device = nullptr;
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    delete m_output;
    m_output = nullptr;
}

} // namespace mirvane
