#include "client/voice/ffi/ffi_remote_video.h"

#include "client/voice/ffi/ffi_event.h"
#include "livekit_ffi.pb.h"

#include <cstring>

namespace mirvane {

FfiRemoteVideo &FfiRemoteVideo::instance()
{
    static FfiRemoteVideo streams;
    return streams;
}

void FfiRemoteVideo::add(std::uint64_t stream, VideoFrameSinkPtr sink)
{
    std::lock_guard lock(m_mutex);
    m_streams[stream] = std::move(sink);
}

void FfiRemoteVideo::remove(std::uint64_t stream)
{
    std::lock_guard lock(m_mutex);
    m_streams.erase(stream);
}

void FfiRemoteVideo::deliver(const FfiEvent &frame)
{
    constexpr std::uint32_t maxSide = 8192;
    if (frame.dataPointer == 0 || frame.videoType != int(livekit::proto::RGBA) || frame.videoWidth == 0
        || frame.videoHeight == 0 || frame.videoWidth > maxSide || frame.videoHeight > maxSide)
        return;
    const std::uint32_t rowBytes = frame.videoWidth * 4;
    const std::uint32_t stride = frame.videoStride == 0 ? rowBytes : frame.videoStride;
    if (stride < rowBytes || stride > rowBytes + 4096)
        return;
    VideoFrameSinkPtr sink;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_streams.find(frame.streamHandle);
        if (found == m_streams.end())
            return;
        sink = found->second;
    }
    QImage image(int(frame.videoWidth), int(frame.videoHeight), QImage::Format_RGBA8888);
    if (image.isNull())
        return;
    const auto *source = reinterpret_cast<const std::uint8_t *>(frame.dataPointer);
    for (std::uint32_t row = 0; row < frame.videoHeight; ++row)
        std::memcpy(image.scanLine(int(row)), source + std::size_t(row) * stride, rowBytes);
    sink->push(image);
    m_delivered.fetch_add(1, std::memory_order_relaxed);
}

} // namespace mirvane
