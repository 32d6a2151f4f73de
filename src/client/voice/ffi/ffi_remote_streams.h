#pragma once
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace mirvane {

class RemoteAudioMixer;
struct FfiEvent;

// Remote audio streams of the media library and the mixer slot each one plays into.
// Frames arrive on the library's threads and go into the slot's ring right there; the
// client thread adds and removes streams. The lock is held only for a lookup and a copy.
class FfiRemoteStreams {
public:
    static FfiRemoteStreams &instance();

    void add(std::uint64_t stream, RemoteAudioMixer *mixer, int slot);
    void remove(std::uint64_t stream);

    // Library thread: one decoded frame. Frames that are not 48 kHz mono or mono-able
    // stereo of a sane length are skipped; nothing is read past what the frame declares.
    void deliver(const FfiEvent &frame);

private:
    struct Entry {
        RemoteAudioMixer *mixer = nullptr;
        int slot = -1;
    };
    std::mutex m_mutex;
    std::unordered_map<std::uint64_t, Entry> m_streams;
};

} // namespace mirvane
