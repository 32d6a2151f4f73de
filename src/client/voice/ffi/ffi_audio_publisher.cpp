/*
 * Converts float capture blocks into 16-bit mono frames of frameSamples samples and submits each
 * full frame to the library's audio source by pointer, rotating through a pool of buffers.
 */
#include "client/voice/ffi/ffi_audio_publisher.h"

#include "client/voice/ffi/ffi_library.h"
#include "livekit_ffi.pb.h"

#include <algorithm>
#include <cmath>

namespace mirvane {

FfiAudioPublisher::FfiAudioPublisher(FfiLibrary &library, std::uint64_t sourceHandle)
    : m_library(library), m_source(sourceHandle)
{
}

void FfiAudioPublisher::push(const float *samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // NaN or infinite samples become silence and the rest are clamped, so 1.0 gives 32767 and
        // -1.0 gives -32767.
        const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        m_pool[m_poolIndex][m_fill++] = std::int16_t(std::lrint(s * 32767.0f));
        // A partial frame waits in its buffer for the next push; for example, pushing 1000 samples
        // sends two frames and leaves 40 pending.
        if (m_fill == frameSamples) {
            sendFrame();
            m_fill = 0;
            m_poolIndex = (m_poolIndex + 1) % poolFrames;
        }
    }
}

void FfiAudioPublisher::sendFrame()
{
    livekit::proto::FfiRequest request;
    auto *capture = request.mutable_capture_audio_frame();
    capture->set_source_handle(m_source);
    capture->set_request_async_id(m_library.nextAsyncId());
    auto *buffer = capture->mutable_buffer();
    buffer->set_data_ptr(reinterpret_cast<std::uint64_t>(m_pool[m_poolIndex].data()));
    buffer->set_num_channels(1);
    buffer->set_sample_rate(48000);
    buffer->set_samples_per_channel(frameSamples);
    livekit::proto::FfiResponse response;
    if (m_library.request(request, response))
        m_sent.fetch_add(1, std::memory_order_relaxed);
}

} // namespace mirvane
