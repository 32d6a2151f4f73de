// Voice audio costs: RNNoise per frame, capture-to-publish latency through the frame
// node with the real denoise worker, and the CPU of capture + RNNoise + a mix of eight
// remote streams running in real time.
#include "client/voice/audio/denoise_state.h"
#include "client/voice/audio/denoise_worker.h"
#include "client/voice/audio/noise_frame_node.h"
#include "client/voice/audio/remote_audio_mixer.h"
#include "rnnoise/rnnoise_module.h"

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

constexpr std::size_t quantum = 480; // one 10 ms capture block

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
    std::printf("rnnoise frame: %.1f us (%.2f %% of a 10 ms frame)\n", us, us / 100.0);
}

// Capture-to-publish delay through the frame node in real time (128-sample blocks as
// an audio device delivers them). The worker runs RNNoise on a copy of every frame and
// answers with the frame unchanged, so marked samples can be found in the output.
void captureToPublishLatency()
{
    constexpr std::size_t block = 128;
    NoiseFrameNode node;
    std::atomic<bool> stop{false};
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
        if (call % 37 == 5) {
            in[17] = 0.9f;
            marks.push_back(sample + 17);
        }
        node.render(in.data(), out.data(), block);
        for (std::size_t i = 0; i < block; ++i) {
            if (out[i] == 0.9f && !marks.empty()) {
                delays.push_back(double(sample + long(i) - marks.front()) / 48.0);
                marks.erase(marks.begin());
            }
        }
        sample += long(block);
        std::this_thread::sleep_until(start + std::chrono::microseconds(2667 * (call + 1)));
    }
    stop = true;
    node.wakeWorker();
    worker.join();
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

} // namespace

int main()
{
    rnnoisePerFrame();
    captureToPublishLatency();
    cpuOfCaptureSuppressionAndMix();
    return 0;
}
