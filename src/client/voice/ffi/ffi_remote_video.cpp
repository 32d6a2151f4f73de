/*
 * Routes decoded remote video frames from the library's threads to per-stream sinks. add gives
 * each stream its own frame pool and draw scratch along with the sink. deliver copies the stream's
 * entry under the map lock, draws the frame under that stream's own scratch lock so streams do not
 * wait on one another, then hands any non-null image to the sink and counts it.
 */
#include "client/voice/ffi/ffi_remote_video.h"

#include "client/voice/capture/bgra_frame_copy.h"
#include "client/voice/capture/i420_frame_draw.h"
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
    m_streams[stream] = Stream{std::move(sink), std::make_shared<VideoFramePool>(), std::make_shared<DrawScratch>()};
}

void FfiRemoteVideo::remove(std::uint64_t stream)
{
    std::lock_guard lock(m_mutex);
    m_streams.erase(stream);
}

namespace {

// The frame drawn no larger than `draw`, from the library's I420 planes or a
// BGRA buffer; null for anything else or a buffer that does not describe its pixels.
QImage drawnFrame(const FfiEvent &frame, VideoFramePool &pool, I420DrawScratch &scratch, QSize draw)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA bytes are RGB32 only on little-endian machines");
    constexpr std::uint32_t maxSide = 8192;
    // Empty frames and any side above 8192 are rejected, which keeps the int casts below and the
    // width times 4 within range.
    if (frame.videoWidth == 0 || frame.videoHeight == 0 || frame.videoWidth > maxSide || frame.videoHeight > maxSide)
        return {};
    const QSize size(int(frame.videoWidth), int(frame.videoHeight));
    if (frame.videoType == int(livekit::proto::I420)) {
        std::vector<VideoPlaneView> planes;
        for (const FfiEvent::VideoPlane &plane : frame.videoPlanes)
            planes.push_back({reinterpret_cast<const std::uint8_t *>(plane.dataPointer), plane.stride, plane.size});
        const std::optional<I420Planes> checked = checkedI420Planes(size, planes);
        if (!checked)
            return {};
        return drawI420Frame(pool, scratch, *checked, drawnFrameSize(size, draw));
    }
    if (frame.videoType != int(livekit::proto::BGRA) || frame.dataPointer == 0)
        return {};
    const std::uint32_t rowBytes = frame.videoWidth * 4;
    // A stride of 0 means tightly packed rows. Any other stride must cover one row and may exceed
    // it by at most 4096 bytes; at width 1920 a row is 7680 bytes, so strides from 7680 to 11776
    // pass.
    const std::uint32_t stride = frame.videoStride == 0 ? rowBytes : frame.videoStride;
    if (stride < rowBytes || stride > rowBytes + 4096)
        return {};
    // B, G, R, A bytes: Qt's RGB32 on little-endian machines, drawn without a conversion.
    return copyBgraFrame(pool, reinterpret_cast<const std::uint8_t *>(frame.dataPointer), int(stride), size,
                         drawnFrameSize(size, draw));
}

} // namespace

void FfiRemoteVideo::deliver(const FfiEvent &frame)
{
    Stream stream;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_streams.find(frame.streamHandle);
        if (found == m_streams.end())
            return;
        // The entry is copied so the map lock is released before drawing, and the shared pool and
        // scratch stay alive even if remove erases the entry meanwhile.
        stream = found->second;
    }
    QImage image;
    {
        std::lock_guard lock(stream.scratch->mutex);
        // The sink's current draw size is read for every frame, so a resized sink gets frames at
        // the new size from its next frame on.
        image = drawnFrame(frame, *stream.pool, stream.scratch->scratch, stream.sink->drawSize());
    }
    if (image.isNull())
        return;
    stream.sink->push(image);
    m_delivered.fetch_add(1, std::memory_order_relaxed);
}

} // namespace mirvane
