#include "client/voice/ffi/ffi_remote_video.h"

#include "client/voice/capture/bgra_frame_copy.h"
#include "client/voice/ffi/ffi_event.h"
#include "livekit_ffi.pb.h"


namespace mirvane {

FfiRemoteVideo &FfiRemoteVideo::instance()
{
    static FfiRemoteVideo streams;
    return streams;
}

void FfiRemoteVideo::add(std::uint64_t stream, VideoFrameSinkPtr sink)
{
    std::lock_guard lock(m_mutex);
    m_streams[stream] = Stream{std::move(sink), std::make_shared<VideoFramePool>()};
}

void FfiRemoteVideo::remove(std::uint64_t stream)
{
    std::lock_guard lock(m_mutex);
    m_streams.erase(stream);
}

void FfiRemoteVideo::deliver(const FfiEvent &frame)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA bytes are RGB32 only on little-endian machines");
    constexpr std::uint32_t maxSide = 8192;
    if (frame.dataPointer == 0 || frame.videoType != int(livekit::proto::BGRA) || frame.videoWidth == 0
        || frame.videoHeight == 0 || frame.videoWidth > maxSide || frame.videoHeight > maxSide)
        return;
    const std::uint32_t rowBytes = frame.videoWidth * 4;
    const std::uint32_t stride = frame.videoStride == 0 ? rowBytes : frame.videoStride;
    if (stride < rowBytes || stride > rowBytes + 4096)
        return;
    Stream stream;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_streams.find(frame.streamHandle);
        if (found == m_streams.end())
            return;
        stream = found->second;
    }
    // B, G, R, A bytes: Qt's RGB32 on little-endian machines, drawn without a conversion;
    // no larger than the sink draws it.
    const QSize size(int(frame.videoWidth), int(frame.videoHeight));
    const QImage image = copyBgraFrame(*stream.pool, reinterpret_cast<const std::uint8_t *>(frame.dataPointer),
                                       int(stride), size, drawnFrameSize(size, stream.sink->drawSize()));
    if (image.isNull())
        return;
    stream.sink->push(image);
    m_delivered.fetch_add(1, std::memory_order_relaxed);
}

} // namespace mirvane
