#pragma once
#include "client/voice/capture/i420_frame_draw.h"
#include "client/voice/capture/video_frame_pool.h"
#include "client/voice/screen_share_media.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace mirvane {

struct FfiEvent;

// Remote video streams of the media library and the sink each one draws into. Frames
// arrive on the library's threads as the decoder's own I420 buffers, are drawn there at
// the size the sink draws into an RGB32 image from the stream's buffer pool and handed to
// the sink; the client thread adds and removes streams.
class FfiRemoteVideo {
public:
    static FfiRemoteVideo &instance();

    void add(std::uint64_t stream, VideoFrameSinkPtr sink);
    void remove(std::uint64_t stream);

    // Library thread: one decoded frame. Anything but I420 (or BGRA) of a sane size whose
    // planes hold every pixel is skipped; nothing is read past what the frame declares.
    void deliver(const FfiEvent &frame);
    // Frames handed to a sink so far.
    std::uint64_t framesDelivered() const { return m_delivered.load(std::memory_order_relaxed); }

private:
    std::mutex m_mutex;
    // A stream's frames come one after another; the lock only guards against a library
    // that would hand over two at once.
    struct DrawScratch {
        std::mutex mutex;
        I420DrawScratch scratch;
    };
    struct Stream {
        VideoFrameSinkPtr sink;
        std::shared_ptr<VideoFramePool> pool;
        std::shared_ptr<DrawScratch> scratch;
    };
    std::unordered_map<std::uint64_t, Stream> m_streams;
    std::atomic<std::uint64_t> m_delivered{0};
};

} // namespace mirvane
