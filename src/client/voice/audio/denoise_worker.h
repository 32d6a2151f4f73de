#pragma once
#include "client/voice/audio/noise_frame_node.h"

#include <atomic>
#include <memory>
#include <thread>

namespace mirvane {

class DenoiseState;

// The thread that denoises the frames a frame node sends out and posts them back.
// Owns the denoise state; without one (or after a failure) frames are left
// unanswered and the node plays them unprocessed.
class DenoiseWorker {
public:
    DenoiseWorker(NoiseFrameNode &node, std::unique_ptr<DenoiseState> state);
    ~DenoiseWorker();
    DenoiseWorker(const DenoiseWorker &) = delete;
    DenoiseWorker &operator=(const DenoiseWorker &) = delete;

    // Samples in -1..1: scaled to RNNoise's int16 range, denoised, scaled back and
    // limited to -1..1. Samples that are not finite become silence first (one of them
    // would break the state for good).
    static void denoise(DenoiseState &state, NoiseFrameNode::Frame &frame);

private:
    void run(std::stop_token stop);

    NoiseFrameNode &m_node;
    std::unique_ptr<DenoiseState> m_state;
    std::jthread m_thread;
};

} // namespace mirvane
