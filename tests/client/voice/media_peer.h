/*
 * Launches a Node helper process that acts as the other room participant, and supplies a sine-wave
 * microphone track for the client's side. MediaPeer starts the helper in its constructor and
 * blocks until the first "@peer " reply, which holds the url and tokens. Each later command writes
 * one compact JSON line to the helper's stdin and waits for its next "@peer " line on stdout.
 * hears and hearsSilence poll the helper's "heard" command until a level threshold is met or time
 * runs out, keeping the latest reply in `last`. ToneTrack runs its own thread from construction to
 * destruction, pushing blocks to whatever sink it was last fed.
 */
#pragma once
// The media server and a LiveKit Node SDK participant (media_peer.mjs) for the client's
// room tests, and a synthetic microphone that feeds a published track in real time.
#include "client/voice/media_room.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace mirvane::testing {

class MediaPeer {
public:
    MediaPeer()
    {
        const QString source = qEnvironmentVariable("MIRVANE_SOURCE_DIR");
        m_process.setWorkingDirectory(source);
        m_process.setProgram(QStringLiteral("node"));
        m_process.setArguments({source + QStringLiteral("/tests/client/voice/media_peer.mjs")});
        // Only stdout is read for replies; the helper's stderr goes straight to the test's stderr,
        // so its errors show up without being mistaken for replies.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NODE_ENV"), QStringLiteral("production")); // no SDK debug lines
        m_process.setProcessEnvironment(environment);
        m_process.start();
        // If the helper does not answer within 20 s, or exits first, `start` stays empty and
        // url(), token() and badToken() return empty strings.
        start = readReply(20000);
    }
    ~MediaPeer()
    {
        // Closing stdin lets the helper see end of input and exit by itself; it gets 8 s before
        // being killed, then 2 s more to be reaped.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(8000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    QString url() const { return start.value(QStringLiteral("url")).toString(); }
    QString token() const { return start.value(QStringLiteral("token")).toString(); }
    QString badToken() const { return start.value(QStringLiteral("badToken")).toString(); }

    // Requests and replies are matched only by order: one line written, the next "@peer " line
    // read. A reply that arrives after its timeout would be taken as the answer to the following
    // command.
    QJsonObject command(QJsonObject request, int timeoutMs = 15000)
    {
        m_process.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        return readReply(timeoutMs);
    }
    // Waits until the peer hears `frequency` (within 10 Hz) from the client, loud enough.
    bool hears(double frequency, int timeoutMs = 12000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const QJsonObject heard = command({{QStringLiteral("cmd"), QStringLiteral("heard")},
                                               {QStringLiteral("from"), QStringLiteral("client")}});
            last = heard;
            // Both tests must pass on the same reply: rms above 1500 and a frequency within 10 Hz,
            // so asking for 440 accepts anything from 430 to 450.
            if (heard.value(QStringLiteral("rms")).toDouble() > 1500
                && std::abs(heard.value(QStringLiteral("frequency")).toDouble() - frequency) <= 10)
                return true;
            QTest::qWait(200);
        }
        return false;
    }
    bool hearsSilence(int timeoutMs = 8000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            last = command({{QStringLiteral("cmd"), QStringLiteral("heard")}, {QStringLiteral("from"), QStringLiteral("client")}});
            // Silence is rms below 200; a level between 200 and 1500 counts neither as silence nor
            // as hearing a tone.
            if (last.value(QStringLiteral("rms")).toDouble() < 200)
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    QJsonObject start;
    QJsonObject last;

private:
    // Lines without the "@peer " prefix are skipped; the six prefix characters are cut before
    // parsing, and a line that is not valid JSON yields an empty object. The result is also empty
    // on timeout or once the process has stopped.
    QJsonObject readReply(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                if (line.startsWith("@peer "))
                    return QJsonDocument::fromJson(line.mid(6)).object();
            }
            if (m_process.state() == QProcess::NotRunning)
                break;
            // Waits at most 100 ms at a time, so the deadline and the process state are checked
            // regularly.
            m_process.waitForReadyRead(100);
        }
        return {};
    }

    QProcess m_process;
};

// A microphone that plays a sine of `frequency` Hz into whatever sink it feeds, paced to
// real time on a thread of its own (as the capture thread would).
class ToneTrack final : public LocalAudioTrack {
public:
    explicit ToneTrack(double frequency) : m_frequency(frequency)
    {
        // The thread runs from construction, so blocks are generated before any sink is fed; they
        // are dropped, but the phase keeps advancing.
        m_thread = std::thread([this] { run(); });
    }
    ~ToneTrack() override
    {
        // run() sees the cleared flag within one 10 ms block, so join returns promptly.
        m_running = false;
        m_thread.join();
    }
    void feed(std::shared_ptr<AudioBlockSink> sink) override
    {
        std::lock_guard lock(m_mutex);
        m_sink = std::move(sink);
    }
    // stop only blocks further pushes; the thread keeps running until destruction.
    void stop() override { m_stopped = true; }
    bool ended() const override { return m_stopped; }
    float recentLevel() const override { return 0.25f; }

private:
    void run()
    {
        std::vector<float> block(480);
        double phase = 0;
        // Phase step per sample at 48 kHz: for 440 Hz, 2π·440/48000 ≈ 0.0576 radians. A block of
        // 480 samples is 10 ms.
        const double step = 2 * std::numbers::pi * m_frequency / 48000.0;
        auto next = std::chrono::steady_clock::now();
        while (m_running) {
            for (float &s : block) {
                // Amplitude 0.25 of full scale, the same value recentLevel reports.
                s = float(0.25 * std::sin(phase));
                phase += step;
            }
            {
                std::lock_guard lock(m_mutex);
                if (m_sink && !m_stopped)
                    m_sink->push(block.data(), block.size());
            }
            // Sleeping until a fixed schedule keeps drift from piling up; if a push runs late,
            // `next` is already past and the loop catches up without sleeping.
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }

    const double m_frequency;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::shared_ptr<AudioBlockSink> m_sink;
    std::thread m_thread;
};

} // namespace mirvane::testing
