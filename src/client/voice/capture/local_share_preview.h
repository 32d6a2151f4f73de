#pragma once
#include "client/voice/capture/i420_frame.h"
#include "client/voice/capture/video_frame_pool.h"
#include "client/voice/screen_share_media.h"

#include <QSize>
#include <cstdint>
#include <mutex>

namespace mirvane {

// The preview of one's own share: on the capture thread, at most `maxFrameRate` frames a
// second are scaled to fit `bounds` and converted to RGB32, then handed to the attached
// sink. Without a sink nothing is converted. After `setSink` returns, the previous sink
// gets no further frame.
class LocalSharePreview final : public I420FrameSink {
public:
    explicit LocalSharePreview(QSize bounds = QSize(1280, 800), int maxFrameRate = 15);

    // Any thread; null stops the preview.
    void setSink(VideoFrameSinkPtr sink);
    bool hasSink();

    void push(const I420Frame &frame) override;

private:
    const QSize m_bounds;
    const std::int64_t m_intervalUs;
    std::mutex m_mutex;
    VideoFrameSinkPtr m_sink;       // under m_mutex
    std::int64_t m_lastShownUs = -1; // capture thread only
    I420Frame m_scaled;             // capture thread only
    const std::shared_ptr<VideoFramePool> m_pool = std::make_shared<VideoFramePool>();
};

// Hands each captured frame to two sinks in turn (the publication, then the preview).
class I420FrameTee final : public I420FrameSink {
public:
    I420FrameTee(std::shared_ptr<I420FrameSink> first, std::shared_ptr<I420FrameSink> second)
        : m_first(std::move(first)), m_second(std::move(second))
    {
    }
    void push(const I420Frame &frame) override
    {
        m_first->push(frame);
        m_second->push(frame);
    }

private:
    const std::shared_ptr<I420FrameSink> m_first;
    const std::shared_ptr<I420FrameSink> m_second;
};

} // namespace mirvane
