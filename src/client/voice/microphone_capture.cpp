/*
 * Captures one microphone at 48 kHz mono float on its own time-critical thread and passes each
 * block through gain, clamping, a running RMS and an optional meter tap before the suppression
 * node renders it. start builds the QAudioSource on that thread and blocks until it runs or fails;
 * stop tears it down there the same way. Suppression is a DenoiseWorker on the node, switched by
 * posted toggles.
 */
#include "client/voice/microphone_capture.h"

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
    // 4800 samples is 100 ms at 48 kHz; the read loop never reads more than this per block, so
    // neither buffer grows on the audio thread.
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
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (m_device.isNull())
        return QStringLiteral("no microphone");
    if (!m_device.isFormatSupported(format))
        return QStringLiteral("the microphone does not offer 48 kHz mono");
    m_thread.start(QThread::TimeCriticalPriority);
    QString error;
    // The source and its reads live on the audio thread; set up there and wait for it.
    QObject *anchor = new QObject;
    anchor->moveToThread(&m_thread);
    // The caller blocks until the lambda has run on m_thread, which is what keeps the captured
    // reference to error valid.
    QMetaObject::invokeMethod(anchor, [this, format, &error, anchor] {
        m_source = new QAudioSource(m_device, format);
        // 48000 * 4 / 50 = 3840 bytes, i.e. 960 samples.
        m_source->setBufferSize(48000 * sizeof(float) / 50); // 20 ms
        QIODevice *io = m_source->start();
        if (!io || m_source->error() != QAudio::NoError) {
            error = QStringLiteral("the microphone could not be opened");
            delete m_source;
            m_source = nullptr;
        } else {
            // With m_source as context, this connection ends when stop deletes the source.
            QObject::connect(io, &QIODevice::readyRead, m_source, [this, io] {
                // Whole samples only, in blocks that fit the preallocated buffers.
                while (io->bytesAvailable() >= qint64(sizeof(float))) {
                    // With 20000 bytes available: 5000 samples, capped to 4800 in the first pass;
                    // the next pass reads the remaining 200.
                    const qint64 want = std::min<qint64>(io->bytesAvailable() / qint64(sizeof(float)),
                                                         qint64(m_captured.size()));
                    const qint64 got = io->read(reinterpret_cast<char *>(m_captured.data()), want * qint64(sizeof(float)));
                    if (got <= 0)
                        break;
                    processBlock(m_captured.data(), std::size_t(got) / sizeof(float));
                }
            });
        }
        anchor->deleteLater();
    }, Qt::BlockingQueuedConnection);
    // On failure the thread is ended here and m_stopped set, so a later stop() returns at once.
    if (!error.isEmpty()) {
        m_thread.quit();
        m_thread.wait();
        m_stopped = true;
    }
    return error;
}

void MicrophoneCapture::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_source) {
        QAudioSource *source = m_source;
        m_source = nullptr;
        // The source is stopped and deleted on the thread that made it while its event loop still
        // runs; only after that is the loop quit.
        QMetaObject::invokeMethod(source, [source] {
            source->stop();
            delete source;
        }, Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
}

void MicrophoneCapture::startSuppression()
{
    // Any earlier worker is destroyed before the new one is made.
    stopSuppression();
    m_worker = std::make_unique<DenoiseWorker>(m_node, std::make_unique<DenoiseState>(std::make_shared<RnnoiseModule>()));
    m_node.postToggle(true);
}

void MicrophoneCapture::stopSuppression()
{
    // The bypass is posted before the worker goes away.
    m_node.postToggle(false);
    m_worker.reset();
}

void MicrophoneCapture::processBlock(float *samples, std::size_t count)
{
    // Gain is read once per block; without a gain pointer it is 1.
    const float gain = m_gain ? m_gain->load(std::memory_order_relaxed) : 1.0f;
    for (std::size_t i = 0; i < count; ++i) {
        float s = samples[i] * gain;
        // NaN or infinity becomes silence; 0.8 at gain 2 gives 1.6, clamped to 1.0.
        s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        samples[i] = s;
        // Adds the new square and subtracts the one it overwrites in the ring, so the sum covers
        // the last m_squares.size() samples without rescanning them.
        m_squareSum += double(s) * s - m_squares[m_squareIndex];
        m_squares[m_squareIndex] = s * s;
        m_squareIndex = (m_squareIndex + 1) % m_squares.size();
    }
    // Accumulated rounding can leave the sum slightly negative, so it is floored at 0 before the
    // square root.
    m_level.store(float(std::sqrt(std::max(0.0, m_squareSum) / double(m_squares.size()))), std::memory_order_relaxed);
    if (m_meterTap)
        m_meterTap->push(samples, count);
    // Keeps render within m_processed.
    count = std::min(count, m_processed.size());
    m_node.render(samples, m_processed.data(), count);
    // The processed block is what the published track carries once the media library
    // is part of the build.
}

} // namespace mirvane
