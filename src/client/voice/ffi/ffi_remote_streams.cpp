/*
 * Routes decoded remote audio frames from the library's threads into mixer slots. The client
 * thread registers each stream handle with its mixer and slot through add and remove. deliver
 * checks the frame, folds stereo down to mono in a stack buffer, then looks the stream up under
 * the shared mutex and pushes the samples into that stream's slot.
 */
#include "client/voice/ffi/ffi_remote_streams.h"

#include "client/voice/audio/remote_audio_mixer.h"
#include "client/voice/ffi/ffi_event.h"

#include <array>

namespace mirvane {

FfiRemoteStreams &FfiRemoteStreams::instance()
{
    static FfiRemoteStreams streams;
    return streams;
}

void FfiRemoteStreams::add(std::uint64_t stream, RemoteAudioMixer *mixer, int slot)
{
    std::lock_guard lock(m_mutex);
    m_streams[stream] = Entry{mixer, slot};
}

void FfiRemoteStreams::remove(std::uint64_t stream)
{
    std::lock_guard lock(m_mutex);
    m_streams.erase(stream);
}

void FfiRemoteStreams::deliver(const FfiEvent &frame)
{
    // The streams are asked for 48 kHz mono in frames of 10 ms; allow up to 100 ms.
    constexpr std::uint32_t maxSamples = 4800;
    if (frame.dataPointer == 0 || frame.sampleRate != 48000 || frame.samplesPerChannel == 0
        || frame.samplesPerChannel > maxSamples || (frame.channels != 1 && frame.channels != 2))
        return;
    const auto *pcm = reinterpret_cast<const std::int16_t *>(frame.dataPointer);
    std::array<std::int16_t, maxSamples> mono;
    const std::int16_t *samples = pcm;
    if (frame.channels == 2) {
        for (std::uint32_t i = 0; i < frame.samplesPerChannel; ++i)
            mono[i] = std::int16_t((int(pcm[2 * i]) + int(pcm[2 * i + 1])) / 2);
        samples = mono.data();
    }
    std::lock_guard lock(m_mutex);
    const auto found = m_streams.find(frame.streamHandle);
    if (found == m_streams.end())
        return;
    found->second.mixer->push(found->second.slot, samples, frame.samplesPerChannel);
}

} // namespace mirvane
