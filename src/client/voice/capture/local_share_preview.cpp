#include "client/voice/capture/local_share_preview.h"

#include "client/voice/capture/capture_size.h"

#include <QImage>
#include <algorithm>
#include <libyuv.h>

namespace mirvane {

LocalSharePreview::LocalSharePreview(QSize bounds, int maxFrameRate)
    : m_bounds(bounds), m_intervalUs(1000000 / std::clamp(maxFrameRate, 1, 120))
{
}

void LocalSharePreview::setSink(VideoFrameSinkPtr sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

bool LocalSharePreview::hasSink()
{
    std::lock_guard lock(m_mutex);
    return m_sink != nullptr;
}

void LocalSharePreview::push(const I420Frame &frame)
{
    if (frame.width < 2 || frame.height < 2 || !hasSink())
        return;
    // A little slack so a 30 fps capture shows every second frame, not every third.
    if (m_lastShownUs >= 0 && frame.timestampUs - m_lastShownUs < m_intervalUs - m_intervalUs / 8
        && frame.timestampUs >= m_lastShownUs)
        return;
    m_lastShownUs = frame.timestampUs;

    const QSize out = fitCaptureSize(QSize(frame.width, frame.height), m_bounds);
    if (out.isEmpty())
        return;
    const I420Frame *source = &frame;
    if (out != QSize(frame.width, frame.height)) {
        m_scaled.resize(out.width(), out.height());
        libyuv::I420Scale(frame.y(), frame.width, frame.u(), frame.width / 2, frame.v(), frame.width / 2, frame.width,
                          frame.height, m_scaled.y(), m_scaled.width, m_scaled.u(), m_scaled.width / 2, m_scaled.v(),
                          m_scaled.width / 2, m_scaled.width, m_scaled.height, libyuv::kFilterBilinear);
        source = &m_scaled;
    }
    QImage image = m_pool->image(out, QImage::Format_RGB32);
    if (image.isNull())
        return;
    // libyuv's "ARGB" is B, G, R, A in memory: RGB32 on little-endian machines.
    libyuv::I420ToARGB(source->y(), source->width, source->u(), source->width / 2, source->v(), source->width / 2,
                       image.bits(), int(image.bytesPerLine()), source->width, source->height);

    // Held while handing over, so a sink replaced meanwhile never gets this frame. Sinks
    // only store the frame and post; they never wait on another thread.
    std::lock_guard lock(m_mutex);
    if (m_sink)
        m_sink->push(image);
}

} // namespace mirvane
