#pragma once
#include "client/voice/audio/spsc_queue.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <semaphore>

namespace mirvane {

// Cuts the microphone into 480-sample frames on the audio thread, hands each frame to
// the denoise worker and plays the frames that come back. The audio thread never
// waits: a frame that is not back once two later frames are queued is played as it
// was captured, at most six frames are out for processing at once, and results that
// arrive after their slot has been played are dropped.
//
// Threads: `render` belongs to the audio thread; `takeRequest`, `waitForRequest` and
// `postProcessed` to the one worker; `postToggle` to any one other thread.
class NoiseFrameNode {
public:
    static constexpr std::size_t frameSize = 480;
    static constexpr std::int64_t targetDelay = 2;
    static constexpr int maxPending = 6;
    using Frame = std::array<float, frameSize>;

    // A `process` request (node -> worker) or a `processed` reply (worker -> node).
    struct Message {
        std::int64_t id = -1; // -1: no usable id
        Frame buffer{};
    };

    // Audio thread: one render call. `input` gives `count` samples; `output` gets as
    // many. Either missing: the call does nothing.
    void render(const float *input, float *output, std::size_t count);

    // Worker side.
    bool takeRequest(Message &request) { return m_requests.pop(request); }
    // Waits at most `timeout` for a request to be queued; true when one may be there.
    bool waitForRequest(std::chrono::milliseconds timeout) { return m_requestSignal.try_acquire_for(timeout); }
    // False when the reply ring is full (the frame then plays unprocessed).
    bool postProcessed(const Message &reply) { return m_replies.push(reply); }
    // Wakes a waiting worker without a request (used to stop it).
    void wakeWorker() { m_requestSignal.release(); }

    // Switches processing on (true) or to bypass (false), from the next render call.
    void postToggle(bool enabled) { m_requestedEnabled.store(enabled, std::memory_order_release); }

    // Audio-thread state, for tests and diagnostics read on the audio thread.
    int pending() const { return m_pending; }
    bool enabled() const { return m_enabled; }

private:
    // id -> frame, for the few ids between the next output frame and the next captured one.
    struct Slot {
        std::int64_t id = -1;
        Frame frame{};
    };
    static constexpr std::size_t slotCount = 16;
    using Slots = std::array<Slot, slotCount>;

    static Slot *find(Slots &slots, std::int64_t id);
    static void put(Slots &slots, std::int64_t id, const Frame &frame);

    void drainMessages();
    void loadNextOutputFrame();
    void queueFrame();

    SpscQueue<Message, 8> m_requests;
    SpscQueue<Message, 8> m_replies;
    std::counting_semaphore<1024> m_requestSignal{0};
    std::atomic<bool> m_requestedEnabled{true};

    // Audio thread only.
    Frame m_input{};
    std::size_t m_inputIndex = 0;
    Frame m_current{};
    bool m_hasCurrent = false;
    std::size_t m_outputIndex = 0;
    bool m_enabled = true;
    int m_pending = 0;
    std::int64_t m_nextFrameId = 0;
    std::int64_t m_nextOutputFrameId = 0;
    Slots m_fallback;
    Slots m_ready;
};

} // namespace mirvane
