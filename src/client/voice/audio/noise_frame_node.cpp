/*
 * Runs on the audio thread. render collects samples into frames, and queueFrame gives each frame
 * an increasing id. It either sends the frame to the worker, keeping the raw copy in m_fallback,
 * or puts it straight into m_ready when bypassed or when too many frames are out. drainMessages
 * moves replies into m_ready. loadNextOutputFrame plays frames strictly in id order, using the raw
 * copy once capture is more than targetDelay frames ahead. Both tables index by id modulo 16.
 */
#include "client/voice/audio/noise_frame_node.h"

namespace mirvane {

NoiseFrameNode::Slot *NoiseFrameNode::find(Slots &slots, std::int64_t id)
{
    // A slot counts as found only if it still holds this exact id; a newer id in the same slot
    // means the old entry was overwritten.
    Slot &slot = slots[static_cast<std::size_t>(id) % slotCount];
    return slot.id == id ? &slot : nullptr;
}

// Ids in use never span more than a few slots, so a slot still holding another id
// holds one whose turn has passed.
void NoiseFrameNode::put(Slots &slots, std::int64_t id, const Frame &frame)
{
    Slot &slot = slots[static_cast<std::size_t>(id) % slotCount];
    slot.id = id;
    slot.frame = frame;
}

void NoiseFrameNode::render(const float *input, float *output, std::size_t count)
{
    if (!input || !output)
        return;
    drainMessages();
    for (std::size_t i = 0; i < count; ++i) {
        loadNextOutputFrame();
        // Output is loaded before input is queued, and until a frame is ready the output is
        // silence.
        output[i] = m_hasCurrent ? m_current[m_outputIndex++] : 0.0f;
        m_input[m_inputIndex++] = input[i];
        if (m_inputIndex == frameSize) {
            queueFrame();
            m_inputIndex = 0;
        }
    }
}

void NoiseFrameNode::drainMessages()
{
    m_enabled = m_requestedEnabled.load(std::memory_order_acquire);
    Message reply;
    while (m_replies.pop(reply)) {
        // Every reply, even a late one, frees one pending place so new frames can be sent.
        if (m_pending > 0)
            --m_pending;
        if (reply.id < 0 || reply.id < m_nextOutputFrameId)
            continue; // its slot has already been played
        put(m_ready, reply.id, reply.buffer);
        if (Slot *fallback = find(m_fallback, reply.id))
            fallback->id = -1;
    }
}

void NoiseFrameNode::loadNextOutputFrame()
{
    if (m_hasCurrent && m_outputIndex < frameSize)
        return;
    const std::int64_t id = m_nextOutputFrameId;
    const std::int64_t ahead = m_nextFrameId - id;
    Slot *taken = find(m_ready, id);
    // Example: with the next output id at 5 and the next captured id at 8, ahead is 3 > 2, so the
    // unprocessed copy of frame 5 plays.
    if (!taken && ahead > targetDelay)
        taken = find(m_fallback, id);
    if (!taken) {
        m_hasCurrent = false;
        return;
    }
    m_current = taken->frame;
    // Both tables are cleared for this id so that neither a late reply nor the raw copy can be
    // played again.
    if (Slot *ready = find(m_ready, id))
        ready->id = -1;
    if (Slot *fallback = find(m_fallback, id))
        fallback->id = -1;
    m_hasCurrent = true;
    m_outputIndex = 0;
    ++m_nextOutputFrameId;
}

void NoiseFrameNode::queueFrame()
{
    const std::int64_t id = m_nextFrameId++;
    if (!m_enabled || m_pending >= maxPending) {
        put(m_ready, id, m_input);
        return;
    }
    Message request;
    request.id = id;
    request.buffer = m_input;
    // When the request ring is full, the frame plays raw and is not counted as pending.
    if (!m_requests.push(request)) {
        put(m_ready, id, m_input);
        return;
    }
    put(m_fallback, id, m_input);
    ++m_pending;
    m_requestSignal.release();
}

} // namespace mirvane
