// Voice audio costs: RNNoise per frame, capture-to-publish latency through the frame
// node with the real denoise worker, the CPU of capture + RNNoise + a mix of eight
// remote streams running in real time, and (when the media library is there) the cost of
// its echo canceller and of handing a frame to it, and the capture-to-publish delay of
// the real capture path (gain, echo canceller, frame node, publisher).
#include "client/voice/audio/denoise_state.h"
#include "client/voice/audio/denoise_worker.h"
#include "client/voice/audio/noise_frame_node.h"
#include "client/voice/audio/remote_audio_mixer.h"
#include "client/voice/ffi/ffi_audio_publisher.h"
#include "client/voice/ffi/ffi_echo_canceller.h"
#include "client/voice/ffi/ffi_library.h"
#include "client/voice/devices/microphone_capture.h"
#include "livekit_ffi.pb.h"
#include "rnnoise/rnnoise_module.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace mirvane;
using Clock = std::chrono::steady_clock;

namespace {

// Block length for the CPU benchmark, which renders one block per 10 ms tick. 480 samples last 10
// ms only at 48 kHz, the rate the latency math in this file also assumes (48 samples per ms).
constexpr std::size_t quantum = 480; // one 10 ms capture block

// Sums user and system CPU time for the whole process, so threads such as the denoise worker are
// counted too. Callers divide a difference of two readings by wall time to get a share of one
// core. For example, 0.1 s of CPU over 5 s of wall time gives 2 %.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Builds 200 frames of uniform noise from a fixed seed, so every run denoises the same input. The
// 2000 rounds then cycle through these frames ten times. Each round works on a copy, so nothing
// denoise does to its argument reaches the stored inputs.
void rnnoisePerFrame()
{
    DenoiseState state(std::make_shared<RnnoiseModule>());
    std::mt19937 random(1);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<NoiseFrameNode::Frame> frames(200);
    for (auto &frame : frames)
        for (float &s : frame)
            s = noise(random);
    const int rounds = 2000;
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        NoiseFrameNode::Frame frame = frames[std::size_t(i) % frames.size()];
        DenoiseWorker::denoise(state, frame);
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
    // A 10 ms frame is 10000 us, so the percentage is us / 10000 * 100, which is us / 100. For
    // example, 50 us gives 0.50 %.
    std::printf("rnnoise frame: %.1f us (%.2f %% of a 10 ms frame)\n", us, us / 100.0);
}

// Capture-to-publish delay through the frame node in real time (128-sample blocks as
// an audio device delivers them). The worker runs RNNoise on a copy of every frame and
// answers with the frame unchanged, so marked samples can be found in the output.
void captureToPublishLatency()
{
    // At 48 kHz, 128 samples last about 2.667 ms, which matches the 2667 us pacing per call below.
    constexpr std::size_t block = 128;
    NoiseFrameNode node;
    std::atomic<bool> stop{false};
    // This thread does the worker's loop by hand. It waits up to 20 ms for a request, drains every
    // pending one, and denoises a copy. It posts the original message back, so the marks come out
    // bit-exact. The 20 ms wait bounds how late the thread sees stop.
    std::thread worker([&] {
        DenoiseState state(std::make_shared<RnnoiseModule>());
        NoiseFrameNode::Message message;
        while (!stop) {
            node.waitForRequest(std::chrono::milliseconds(20));
            while (node.takeRequest(message)) {
                NoiseFrameNode::Frame copy = message.buffer;
                DenoiseWorker::denoise(state, copy);
                node.postProcessed(message);
            }
        }
    });
    std::vector<float> in(block), out(block);
    std::vector<double> delays;
    std::vector<long> marks;
    long sample = 0;
    const auto start = Clock::now();
    for (int call = 0; call < 1500; ++call) {
        std::fill(in.begin(), in.end(), 0.0f);
        // Calls 5, 42, 79, and so on place one 0.9 sample at offset 17. That gives 41 marks in
        // 1500 calls. Each mark's absolute sample index is queued in order.
        if (call % 37 == 5) {
            in[17] = 0.9f;
            marks.push_back(sample + 17);
        }
        node.render(in.data(), out.data(), block);
        for (std::size_t i = 0; i < block; ++i) {
            // Exact float equality works because the frame returns unchanged. Marks are matched
            // first in, first out, and the sample distance is divided by 48 to give ms. For
            // example, call 5 marks sample 657 (5*128+17). If it appears at output sample 1617,
            // the delay is 960 samples, which is 20 ms.
            if (out[i] == 0.9f && !marks.empty()) {
                delays.push_back(double(sample + long(i) - marks.front()) / 48.0);
                marks.erase(marks.begin());
            }
        }
        sample += long(block);
        // Sleeping until an absolute time measured from start keeps the pace at one block per
        // 2.667 ms. Time spent in render does not add drift.
        std::this_thread::sleep_until(start + std::chrono::microseconds(2667 * (call + 1)));
    }
    // The flag is set before waking, so the woken worker sees it at once instead of after its 20
    // ms timeout. The join must come before node is destroyed, because the thread uses it by
    // reference.
    stop = true;
    node.wakeWorker();
    worker.join();
    // After sorting, index size/2 is the median and back() is the maximum. For example, with 41
    // delays the median is delays[20].
    std::sort(delays.begin(), delays.end());
    if (delays.empty()) {
        std::printf("capture to publish: no marks came through\n");
        return;
    }
    std::printf("capture to publish through the frame node: median %.1f ms, max %.1f ms (%zu marks)\n",
                delays[delays.size() / 2], delays.back(), delays.size());
}

void cpuOfCaptureSuppressionAndMix()
{
    NoiseFrameNode node;
    DenoiseWorker worker(node, std::make_unique<DenoiseState>(std::make_shared<RnnoiseModule>()));
    RemoteAudioMixer mixer;
    std::vector<int> streams;
    for (int i = 0; i < 8; ++i) {
        streams.push_back(mixer.open());
        mixer.setVolume(streams.back(), 0.5f + 0.1f * float(i));
    }
    std::vector<float> in(quantum), processed(quantum), mixed(quantum);
    std::vector<std::int16_t> remote(quantum);
    std::mt19937 random(9);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    const int seconds = 5;
    const double cpuStart = cpuSeconds();
    const auto start = Clock::now();
    for (int block = 0; block < seconds * 100; ++block) {
        for (float &s : in)
            s = noise(random);
        node.render(in.data(), processed.data(), quantum);
        for (int stream : streams) {
            for (auto &s : remote)
                s = std::int16_t(noise(random) * 20000);
            mixer.push(stream, remote.data(), remote.size());
        }
        mixer.mix(mixed.data(), quantum);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (block + 1)));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("capture + rnnoise + mix of 8 streams: %.2f %% of one core\n", 100.0 * (cpuSeconds() - cpuStart) / wall);
}

// Forwards to the publisher and notes when the frame holding the first loud sample after
// a quiet stretch has been handed to the library.
class TimingSink final : public AudioBlockSink {
public:
    explicit TimingSink(std::shared_ptr<FfiAudioPublisher> publisher) : m_publisher(std::move(publisher)) {}
    // Marks the first sample above 0.05 that follows more than 4800 quiet samples (100 ms at 48
    // kHz). It only does this when no mark is pending. The block is forwarded to the publisher
    // first, and only then is the time stamped. That happens once the pushed count reaches the end
    // of the 480-sample frame holding the mark. For example, a mark at 10000 lies in the frame
    // ending at (10000/480+1)*480 = 10080.
    void push(const float *samples, std::size_t count) override
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (std::abs(samples[i]) > 0.05f && quietRun > 4800 && markAt < 0)
                markAt = pushed + long(i);
            // The check above reads quietRun from before this sample, so a loud sample must itself
            // follow the quiet stretch.
            quietRun = std::abs(samples[i]) > 0.05f ? 0 : quietRun + 1;
        }
        pushed += long(count);
        m_publisher->push(samples, count);
        if (markAt >= 0 && pushed >= (markAt / 480 + 1) * 480) {
            published.push_back(Clock::now());
            markAt = -1;
        }
    }
    // Holds one time point per detected burst, read by mediaLibraryPath and paired in order with
    // the burst arrival times.
    std::vector<Clock::time_point> published;

private:
    std::shared_ptr<FfiAudioPublisher> m_publisher;
    long pushed = 0;
    long quietRun = 0;
    long markAt = -1;
};

void mediaLibraryPath()
{
    QString error;
    // When the library cannot be loaded, this returns null and fills error. The benchmark then
    // prints the reason and skips every measurement that needs it.
    FfiLibrary *library = FfiLibrary::instance(&error);
    if (!library) {
        std::printf("media library: not available (%s)\n", qPrintable(error));
        return;
    }
    const auto echo = FfiEchoCanceller::create(*library, &error);
    // Requests a native 48 kHz mono source with a 100 ms queue. Its built-in echo cancellation,
    // noise suppression and gain control are off, so only the client's own path processes the
    // audio.
    livekit::proto::FfiRequest request;
    auto *source = request.mutable_new_audio_source();
    source->set_type(livekit::proto::AUDIO_SOURCE_NATIVE);
    source->mutable_options()->set_echo_cancellation(false);
    source->mutable_options()->set_noise_suppression(false);
    source->mutable_options()->set_auto_gain_control(false);
    source->set_sample_rate(48000);
    source->set_num_channels(1);
    source->set_queue_size_ms(100);
    livekit::proto::FfiResponse response;
    // Because of short-circuit order, the source request is sent only when an echo canceller was
    // created.
    if (!echo || !library->request(request, response) || !response.has_new_audio_source()) {
        std::printf("media library: no echo canceller or audio source\n");
        return;
    }
    // The same handle feeds the publisher and is released with drop at the end.
    const std::uint64_t sourceHandle = response.new_audio_source().source().handle().id();

    // Cost per 10 ms frame of the echo canceller (both directions).
    std::vector<std::int16_t> frame(480);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(-3000, 3000);
    const int rounds = 500;
    auto start = Clock::now();
    // Each round feeds one fresh frame as both played and captured audio. The printed time is the
    // cost of the pair, per round.
    for (int i = 0; i < rounds; ++i) {
        for (auto &s : frame)
            s = std::int16_t(noise(random));
        echo->processPlayed(frame.data(), frame.size());
        echo->processCaptured(frame.data(), frame.size());
    }
    const double echoUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
    std::printf("echo canceller, played + captured 10 ms frame: %.1f us\n", echoUs);

    // The real capture path in real time: 128-sample blocks as a device delivers them;
    // every 200 ms a loud burst after silence, timed from its block's arrival to the
    // library taking the frame that holds it.
    auto publisher = std::make_shared<FfiAudioPublisher>(*library, sourceHandle);
    auto sink = std::make_shared<TimingSink>(publisher);
    // Runs two passes, without and then with RNNoise, sharing one sink and publisher. The sink's
    // timestamps are cleared per pass, while arrival times are local to each pass.
    for (const bool suppression : {false, true}) {
        // Uses a default device and a shared gain of 1.0. Blocks are fed directly through
        // processBlock, not from a device.
        MicrophoneCapture capture(QAudioDevice(), std::make_shared<std::atomic<float>>(1.0f));
        capture.setEchoCanceller(echo);
        if (suppression)
            capture.startSuppression();
        capture.setSink(sink, true);
        sink->published.clear();
        std::vector<Clock::time_point> arrived;
        std::vector<float> block(128);
        std::uniform_real_distribution<float> loud(-0.6f, 0.6f);
        const double cpuStart = cpuSeconds();
        start = Clock::now();
        const int calls = 1500;
        for (int call = 0; call < calls; ++call) {
            // One cycle is 75 calls × 2.667 ms, which is 200 ms. Calls 60 to 74 are loud (15
            // blocks, 40 ms). The 60 silent blocks before them give 7680 quiet samples, more than
            // the 4800 the sink needs. That makes 20 bursts per pass.
            const bool burst = call % 75 >= 60; // 40 ms bursts every 200 ms
            for (float &s : block)
                s = burst ? loud(random) : 0.0f;
            // The arrival time is taken once per burst, just before its first block enters the
            // capture path.
            if (burst && call % 75 == 60)
                arrived.push_back(Clock::now());
            capture.processBlock(block.data(), block.size());
            std::this_thread::sleep_until(start + std::chrono::microseconds(2667 * (call + 1)));
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = 100.0 * (cpuSeconds() - cpuStart) / wall;
        // Detaching the sink stops further pushes before its timestamps are read.
        capture.setSink(nullptr, true);
        std::vector<double> delays;
        // Pairs arrivals and publications by index, up to the shorter list.
        for (std::size_t i = 0; i < std::min(arrived.size(), sink->published.size()); ++i)
            delays.push_back(std::chrono::duration<double, std::milli>(sink->published[i] - arrived[i]).count());
        std::sort(delays.begin(), delays.end());
        if (delays.empty()) {
            std::printf("capture to publish, real path%s: no bursts came through\n", suppression ? " with RNNoise" : "");
            continue;
        }
        std::printf("capture to publish, real path%s: median %.1f ms, max %.1f ms (%zu bursts), %.2f %% of one core\n",
                    suppression ? " with RNNoise" : "", delays[delays.size() / 2], delays.back(), delays.size(), cpu);
    }
    // Counts every frame the publisher handed over in both passes together.
    std::printf("frames handed to the library: %llu\n", static_cast<unsigned long long>(publisher->framesSent()));
    library->drop(sourceHandle);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    rnnoisePerFrame();
    captureToPublishLatency();
    cpuOfCaptureSuppressionAndMix();
    mediaLibraryPath();
    return 0;
}
