#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mirvane {

// Mixes the remote participants' audio (mono 48 kHz int16 from the media library) for
// playback. Each stream is a slot with its own lock-free ring: one producer thread
// pushes into it, the audio thread mixes all open slots at their volumes and the
// output volume. Slots are opened and closed from the client thread; nobody waits.
class RemoteAudioMixer {
public:
    static constexpr int slotCount = 32;
    static constexpr std::size_t ringSamples = 48000 / 2; // half a second per stream

    RemoteAudioMixer();

    // Client thread: a free slot, or -1 when all are taken.
    int open();
    void close(int slot);
    void setVolume(int slot, float volume);
    void setOutputVolume(float volume) { m_outputVolume.store(volume, std::memory_order_relaxed); }

    // Producer of `slot`: appends samples; what does not fit is dropped (returns the count taken).
    std::size_t push(int slot, const std::int16_t *samples, std::size_t count);

    // Audio thread: `count` mixed samples in -1..1 (silence where no stream has data).
    void mix(float *output, std::size_t count);

private:
    struct Slot {
        std::atomic<bool> open{false};
        std::atomic<float> volume{1.0f};
        std::unique_ptr<std::int16_t[]> ring;
        alignas(64) std::atomic<std::size_t> head{0}; // read position (audio thread)
        alignas(64) std::atomic<std::size_t> tail{0}; // write position (producer)
    };
    std::array<Slot, slotCount> m_slots;
    std::atomic<float> m_outputVolume{1.0f};
};

} // namespace mirvane
