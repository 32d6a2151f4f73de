/*
 * Turns each captured I420 frame into a capture-video-frame request on the library's video source
 * and counts the requests that succeeded. The request only carries the plane addresses, so the
 * frame has to stay valid until `request` returns.
 */
#include "client/voice/ffi/ffi_video_publisher.h"

#include "client/voice/ffi/ffi_library.h"
#include "livekit_ffi.pb.h"

namespace mirvane {

FfiVideoPublisher::FfiVideoPublisher(FfiLibrary &library, std::uint64_t sourceHandle)
    : m_library(library), m_source(sourceHandle)
{
}

void FfiVideoPublisher::push(const I420Frame &frame)
{
    namespace lk = livekit::proto;
    // The plane addresses go to the library as plain integers.
    const auto pointer = [](const std::uint8_t *p) { return reinterpret_cast<std::uint64_t>(p); };
    const std::uint32_t w = std::uint32_t(frame.width);
    const std::uint32_t h = std::uint32_t(frame.height);
    lk::FfiRequest request;
    auto *capture = request.mutable_capture_video_frame();
    capture->set_source_handle(m_source);
    capture->set_timestamp_us(frame.timestampUs);
    capture->set_rotation(lk::VIDEO_ROTATION_0);
    auto *buffer = capture->mutable_buffer();
    buffer->set_type(lk::I420);
    buffer->set_width(w);
    buffer->set_height(h);
    buffer->set_data_ptr(pointer(frame.y()));
    // The strides equal the plane widths, so the planes are taken as tightly packed.
    buffer->set_stride(w);
    const struct {
        const std::uint8_t *data;
        std::uint32_t stride;
        std::uint32_t size;
    } planes[] = {{frame.y(), w, w * h}, {frame.u(), w / 2, (w / 2) * (h / 2)}, {frame.v(), w / 2, (w / 2) * (h / 2)}};
    for (const auto &plane : planes) {
        auto *component = buffer->add_components();
        component->set_data_ptr(pointer(plane.data));
        component->set_stride(plane.stride);
        component->set_size(plane.size);
    }
    lk::FfiResponse response;
    // Only requests the library accepted are counted, so `framesSent` can trail the frames that
    // were captured.
    if (m_library.request(request, response))
        m_sent.fetch_add(1, std::memory_order_relaxed);
}

} // namespace mirvane
