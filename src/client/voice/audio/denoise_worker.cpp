/*
 * Runs the denoise loop on its own jthread: it waits on the node's request signal, passes every
 * queued request through the owned state and posts each result back. The destructor requests a
 * stop, wakes the thread and joins it before destroying the state, so run never sees the state
 * torn down.
 */
#include "client/voice/audio/denoise_worker.h"

#include "client/voice/audio/denoise_state.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

namespace mirvane {

DenoiseWorker::DenoiseWorker(NoiseFrameNode &node, std::unique_ptr<DenoiseState> state)
    : m_node(node), m_state(std::move(state)), m_thread([this](std::stop_token stop) { run(stop); })
{
}

DenoiseWorker::~DenoiseWorker()
{
    m_thread.request_stop();
    m_node.wakeWorker();
    m_thread.join();
    if (m_state)
        m_state->destroy();
}

void DenoiseWorker::denoise(DenoiseState &state, NoiseFrameNode::Frame &frame)
{
    for (float &sample : frame)
        sample = std::isfinite(sample) ? std::clamp(sample * 32768.0f, -32768.0f, 32767.0f) : 0.0f;
    state.processFrame(frame);
    for (float &sample : frame)
        sample = std::clamp(sample / 32768.0f, -1.0f, 1.0f);
}

void DenoiseWorker::run(std::stop_token stop)
{
    NoiseFrameNode::Message message;
    while (!stop.stop_requested()) {
        // The timeout makes the loop recheck the stop token even if no wake arrives.
        m_node.waitForRequest(std::chrono::milliseconds(100));
        while (!stop.stop_requested() && m_state && m_node.takeRequest(message)) {
            try {
                denoise(*m_state, message.buffer);
            } catch (const DenoiseError &error) {
                qWarning().noquote() << "[voice] noise suppression stopped:" << error.what();
                // With the state gone, the inner loop stops taking requests, so the node plays the
                // captured frames instead.
                m_state.reset();
                break;
            }
            m_node.postProcessed(message);
        }
    }
}

} // namespace mirvane
