// The noise-suppression frame node: its timing rules with a worker the test steps by
// hand, and the real denoise worker behind an audio thread that runs on its own.
#include "client/voice/audio/denoise_state.h"
#include "client/voice/audio/denoise_worker.h"
#include "client/voice/audio/noise_frame_node.h"
#include "rnnoise/rnnoise_module.h"

#include <QTest>
#include <algorithm>
#include <random>
#include <cmath>
#include <thread>
#include <vector>

using namespace mirvane;

namespace {

constexpr std::size_t frame = NoiseFrameNode::frameSize;
constexpr std::size_t quantum = 128; // samples per render call, as an audio device asks

// Distinct, non-zero samples so any shift or mix-up shows.
float inputSample(std::size_t i) { return 1e-5f * float(i + 1); }

// How the test's worker "processes" a frame: negation, easy to tell from the input.
enum class Worker { Answers, Blocked };

struct Run {
    std::vector<float> output;
    int requests = 0;
};

// Renders `samples` samples in quanta; between quanta the worker answers every request
// (negated) or holds them all.
Run render(NoiseFrameNode &node, std::size_t samples, Worker worker, std::vector<NoiseFrameNode::Message> *held = nullptr)
{
    Run run;
    run.output.resize(samples);
    std::vector<float> input(quantum);
    for (std::size_t start = 0; start < samples; start += quantum) {
        const std::size_t n = std::min(quantum, samples - start);
        for (std::size_t i = 0; i < n; ++i)
            input[i] = inputSample(start + i);
        node.render(input.data(), run.output.data() + start, n);
        NoiseFrameNode::Message message;
        while (node.takeRequest(message)) {
            ++run.requests;
            if (worker == Worker::Blocked) {
                if (held)
                    held->push_back(message);
                continue;
            }
            for (float &s : message.buffer)
                s = -s;
            node.postProcessed(message);
        }
    }
    return run;
}

// The lag at which output[i] == sign * input[i - lag] holds from `from` on, or -1.
long lagOf(const std::vector<float> &output, float sign, std::size_t from)
{
    for (long lag = 0; lag <= long(4 * frame); ++lag) {
        bool all = true;
        for (std::size_t i = from; i < output.size() && all; ++i)
            all = i >= std::size_t(lag) && output[i] == sign * inputSample(i - lag);
        if (all)
            return lag;
    }
    return -1;
}

} // namespace

class TestNoiseFrameNode : public QObject {
    Q_OBJECT
private slots:
    void processedFramesPlayAfterOneFrameOfGatheringAndTheReplyWait()
    {
        NoiseFrameNode node;
        const Run run = render(node, 40 * frame, Worker::Answers);
        // Replies come back at the next render call: frame k is ready one quantum after
        // it was gathered, and is played from then on without gaps.
        const long lag = lagOf(run.output, -1.0f, 4 * frame);
        QVERIFY2(lag >= long(frame) && lag <= long(frame + quantum), qPrintable(QString::number(lag)));
        QCOMPARE(run.requests, 40);
        float none = 0;
        node.render(&none, &none, 0); // takes in the last reply
        QCOMPARE(node.pending(), 0);
        // Before the first frame is ready the output is silent.
        for (std::size_t i = 0; i < frame; ++i)
            QCOMPARE(run.output[i], 0.0f);
    }

    void aBlockedWorkerMeansUnprocessedAudioAfterTwoFramesAndAtMostSixInProcessing()
    {
        NoiseFrameNode node;
        std::vector<NoiseFrameNode::Message> held;
        const Run run = render(node, 20 * frame, Worker::Blocked, &held);
        // Silent until a frame's two successors are queued, then its own copy plays.
        for (std::size_t i = 0; i < 3 * frame; ++i)
            QCOMPARE(run.output[i], 0.0f);
        QCOMPARE(lagOf(run.output, 1.0f, 3 * frame), long(3 * frame));
        QCOMPARE(run.requests, NoiseFrameNode::maxPending);
        QCOMPARE(node.pending(), NoiseFrameNode::maxPending);

        // The held replies come back after their slots were played: all dropped, and the
        // count of frames in processing returns to zero, so new frames are processed again.
        for (auto &message : held) {
            for (float &s : message.buffer)
                s = -s;
            node.postProcessed(message);
        }
        std::vector<float> in(quantum, 0.5f), out(quantum);
        node.render(in.data(), out.data(), quantum);
        QCOMPARE(node.pending(), 0);
        const Run after = render(node, 20 * frame, Worker::Answers);
        QVERIFY(after.requests > 0);
        // Past the frames already waiting to play, only processed (negated) frames play;
        // none of the late replies does.
        for (std::size_t i = 4 * frame; i < after.output.size(); ++i)
            QVERIFY(after.output[i] < 0.0f);
    }

    void replyWithoutUsableIdOnlyFreesItsPlace()
    {
        NoiseFrameNode node;
        std::vector<NoiseFrameNode::Message> held;
        render(node, 2 * frame, Worker::Blocked, &held);
        QCOMPARE(node.pending(), 2);
        NoiseFrameNode::Message broken = held.front();
        broken.id = -1;
        node.postProcessed(broken);
        std::vector<float> in(quantum), out(quantum);
        node.render(in.data(), out.data(), quantum);
        QCOMPARE(node.pending(), 1);
    }

    void toggleSwitchesBetweenBypassAndProcessing()
    {
        NoiseFrameNode node;
        node.postToggle(false);
        const Run bypassed = render(node, 20 * frame, Worker::Answers);
        QCOMPARE(bypassed.requests, 0);
        QCOMPARE(lagOf(bypassed.output, 1.0f, frame), long(frame));

        node.postToggle(true);
        const Run processed = render(node, 20 * frame, Worker::Answers);
        QCOMPARE(processed.requests, 20);
        QVERIFY(lagOf(processed.output, -1.0f, 4 * frame) >= 0);
    }

    void missingInputOrOutputDoesNothing()
    {
        NoiseFrameNode node;
        float samples[quantum] = {};
        node.render(nullptr, samples, quantum);
        node.render(samples, nullptr, quantum);
        const Run run = render(node, 4 * frame, Worker::Answers);
        QCOMPARE(run.requests, 4); // the node was not disturbed
    }

    // The real worker with RNNoise behind an audio thread that never waits for it: what
    // plays is, frame by frame, what RNNoise makes of the captured frames.
    void realWorkerDenoisesBehindAFreeRunningAudioThread()
    {
        NoiseFrameNode node;
        DenoiseWorker worker(node, std::make_unique<DenoiseState>(std::make_shared<RnnoiseModule>()));
        constexpr int calls = 300;
        std::vector<float> captured, played;
        std::thread audio([&] {
            std::vector<float> in(quantum), out(quantum);
            std::mt19937 random(5);
            std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
            for (int call = 0; call < calls; ++call) {
                for (float &s : in)
                    s = noise(random);
                node.render(in.data(), out.data(), quantum);
                captured.insert(captured.end(), in.begin(), in.end());
                played.insert(played.end(), out.begin(), out.end());
                std::this_thread::sleep_for(std::chrono::microseconds(2667)); // 128 samples at 48 kHz
            }
        });
        audio.join();

        // The same frames through a state of another module (results are bit-exact).
        DenoiseState reference(std::make_shared<RnnoiseModule>());
        std::vector<NoiseFrameNode::Frame> expected(captured.size() / frame);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            std::copy_n(captured.begin() + k * frame, frame, expected[k].begin());
            DenoiseWorker::denoise(reference, expected[k]);
        }
        // Replies that miss a render call leave short gaps, so each frame is looked up.
        std::size_t matching = 0;
        const std::size_t frames = expected.size() - 3; // the last ones are still in flight
        for (std::size_t k = 0; k < frames; ++k)
            matching += std::search(played.begin(), played.end(), expected[k].begin(), expected[k].end()) != played.end();
        // A frame may fall back to its unprocessed copy on a busy machine, rarely.
        QVERIFY2(matching * 10 >= frames * 9, qPrintable(QStringLiteral("%1 of %2").arg(matching).arg(frames)));
    }
};

QTEST_GUILESS_MAIN(TestNoiseFrameNode)
#include "test_noise_frame_node.moc"
