/*
 * Captures one microphone as 48 kHz mono float on a dedicated high-priority thread. Each block
 * passes through gain, optional echo cancellation, a running level, an optional meter tap and the
 * noise frame node before it goes to the current sink. start, switchDevice and stop post their
 * setup or teardown to that thread and block until it is done, so the QAudioSource is made and
 * deleted only there. Other threads may replace the sink, its raw-or-processed flag and the echo
 * canceller through atomics while blocks flow.
 */
#include "client/voice/devices/microphone_capture.h"

#include "client/voice/audio/denoise_state.h"
#include "client/voice/audio/denoise_worker.h"
#include "rnnoise/rnnoise_module.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace mirvane {

MicrophoneCapture::MicrophoneCapture(QAudioDevice device, std::shared_ptr<std::atomic<float>> gain)
    : m_device(std::move(device)), m_gain(std::move(gain))
{
    m_thread.setObjectName(QStringLiteral("microphone"));
    m_node.postToggle(false); // bypass until suppression starts
    // 4800 floats, 100 ms, bound each read and each frame-node pass.
    m_captured.resize(4800);
    m_processed.resize(4800);
}

MicrophoneCapture::~MicrophoneCapture()
{
    stop();
    stopSuppression();
}

QString MicrophoneCapture::start()
{
    if (m_device.isNull())
        return QStringLiteral("no microphone");
    // On failure the thread is ended again and the capture is marked stopped, so later stop and
    // switchDevice calls do nothing.
    m_thread.start(QThread::TimeCriticalPriority);
    QString error;
    // The source and its reads live on the audio thread; set up there and wait for it.
    QObject *anchor = new QObject;
    anchor->moveToThread(&m_thread);
    QMetaObject::invokeMethod(anchor, [this, &error, anchor] {
        error = openSource();
        anchor->deleteLater();
    }, Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        m_thread.quit();
        m_thread.wait();
        m_stopped = true;
    }
    return error;
}

QString MicrophoneCapture::openSource()
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    // The device must take 48 kHz mono float as it is; no other format is tried.
    if (!m_device.isFormatSupported(format))
        return QStringLiteral("the microphone does not offer 48 kHz mono");
    m_partialBytes = 0;
    m_source = new QAudioSource(m_device, format);
    // 48000 × 4 / 50 is 3840 bytes.
    m_source->setBufferSize(48000 * sizeof(float) / 50); // 20 ms
    QIODevice *io = m_source->start();
    if (!io || m_source->error() != QAudio::NoError) {
        delete m_source;
        m_source = nullptr;
        return QStringLiteral("the microphone could not be opened");
    }
    QObject::connect(io, &QIODevice::readyRead, m_source, [this, io] {
        // The PulseAudio device reports no bytesAvailable(): read what there is, again only
        // while the buffer came back full; a partial sample waits for the rest of its bytes.
        auto *bytes = reinterpret_cast<char *>(m_captured.data());
        const qint64 capacity = qint64(m_captured.size() * sizeof(float));
        for (bool more = true; more;) {
            // Reads land after the bytes kept from an incomplete sample. With 2 kept and 10 read,
            // 12 bytes make 3 samples and none are left. With none kept and 7 read, 1 sample is
            // processed and its last 3 bytes move to the front.
            const qint64 got = io->read(bytes + m_partialBytes, capacity - m_partialBytes);
            if (got <= 0)
                break;
            // Another read follows only one that filled the rest of the buffer.
            more = got == capacity - m_partialBytes;
            const qint64 total = m_partialBytes + got;
            const qint64 whole = total / qint64(sizeof(float));
            if (whole > 0)
                processBlock(m_captured.data(), std::size_t(whole));
            m_partialBytes = total - whole * qint64(sizeof(float));
            if (m_partialBytes > 0)
                std::memmove(bytes, bytes + whole * qint64(sizeof(float)), std::size_t(m_partialBytes));
        }
    });
    return {};
}

void MicrophoneCapture::closeSource()
{
    if (!m_source)
        return;
    m_source->stop();
    delete m_source;
    m_source = nullptr;
}

QString MicrophoneCapture::switchDevice(QAudioDevice device)
{
    // A stopped capture, a null device or the current device changes nothing and reports no error.
    if (m_stopped || device.isNull() || device == m_device)
        return {};
    QString error;
    QObject *anchor = new QObject;
    anchor->moveToThread(&m_thread);
    QMetaObject::invokeMethod(anchor, [this, &error, anchor, device] {
        const QAudioDevice previous = m_device;
        closeSource();
        m_device = device;
        error = openSource();
        if (!error.isEmpty()) {
            // Back to the device that worked.
            m_device = previous;
            // The reopen of the earlier device is not checked; the returned text is the new
            // device's error.
            openSource();
        }
        anchor->deleteLater();
    }, Qt::BlockingQueuedConnection);
    return error;
}

void MicrophoneCapture::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_thread.isRunning()) {
        QObject *anchor = new QObject;
        anchor->moveToThread(&m_thread);
        QMetaObject::invokeMethod(anchor, [this, anchor] {
            closeSource();
            anchor->deleteLater();
        }, Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
    // The sink is released only once the audio thread has ended.
    m_sink.store(nullptr);
}

void MicrophoneCapture::setSink(std::shared_ptr<AudioBlockSink> sink, bool processed)
{
    // The flag is stored before the sink, so a push that sees the new sink also sees its kind.
    m_sinkProcessed.store(processed, std::memory_order_release);
    m_sink.store(std::move(sink));
}

void MicrophoneCapture::clearSink(bool processed)
{
    // A raw track clearing its feed leaves alone a sink the suppressed track has set since, and
    // the other way round.
    if (m_sinkProcessed.load(std::memory_order_acquire) == processed)
        m_sink.store(nullptr);
}

void MicrophoneCapture::startSuppression()
{
    stopSuppression();
    // If building the RNNoise state throws, the earlier stopSuppression has left the node in
    // bypass with no worker.
    m_worker = std::make_unique<DenoiseWorker>(m_node, std::make_unique<DenoiseState>(std::make_shared<RnnoiseModule>()));
    m_node.postToggle(true);
}

void MicrophoneCapture::stopSuppression()
{
    m_node.postToggle(false);
    m_worker.reset();
}

void MicrophoneCapture::processBlock(float *samples, std::size_t count)
{
    // A gain of 2.0 turns 0.6 into 1.0 after clamping; NaN or infinite products become silence.
    const float gain = m_gain ? m_gain->load(std::memory_order_relaxed) : 1.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float s = samples[i] * gain;
        samples[i] = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    }
    const std::shared_ptr<EchoCanceller> echo = m_echo.load();
    if (!echo) {
        // With no canceller a half-gathered frame is dropped, so a later canceller starts on a
        // fresh frame.
        m_echoFill = 0;
        processClean(samples, count);
        return;
    }
    // The echo canceller takes exactly 10 ms frames: gather them, clean each, pass it on.
    std::array<std::int16_t, EchoCanceller::frameSamples> pcm;
    for (std::size_t i = 0; i < count; ++i) {
        m_echoFrame[m_echoFill++] = samples[i];
        if (m_echoFill < m_echoFrame.size())
            continue;
        m_echoFill = 0;
        for (std::size_t k = 0; k < pcm.size(); ++k)
            pcm[k] = std::int16_t(std::lrint(m_echoFrame[k] * 32767.0f));
        if (echo->processCaptured(pcm.data(), pcm.size())) {
            for (std::size_t k = 0; k < pcm.size(); ++k)
                m_echoFrame[k] = float(pcm[k]) / 32768.0f;
        }
        // Only whole frames go on from here, whatever size the read had.
        processClean(m_echoFrame.data(), m_echoFrame.size());
    }
}

void MicrophoneCapture::processClean(float *samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float s = samples[i];
        // A running sum over the last 512 squares: the newest square replaces the oldest, and the
        // root of the mean is the level. The max with zero keeps rounding drift from going
        // negative.
        m_squareSum += double(s) * s - m_squares[m_squareIndex];
        m_squares[m_squareIndex] = s * s;
        m_squareIndex = (m_squareIndex + 1) % m_squares.size();
    }
    m_level.store(float(std::sqrt(std::max(0.0, m_squareSum) / double(m_squares.size()))), std::memory_order_relaxed);
    if (m_meterTap)
        m_meterTap->push(samples, count);
    // The level and meter see the whole block; the frame node and the sink see at most the 4800
    // samples m_processed holds.
    count = std::min(count, m_processed.size());
    m_node.render(samples, m_processed.data(), count);
    if (const std::shared_ptr<AudioBlockSink> sink = m_sink.load())
        sink->push(m_sinkProcessed.load(std::memory_order_acquire) ? m_processed.data() : samples, count);
}

} // namespace mirvane
