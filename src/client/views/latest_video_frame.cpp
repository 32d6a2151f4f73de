/*
 * The media thread pushes frames into a one-frame slot, and the receiver's thread takes them. A
 * mutex guards the frame, the receiver and the draw size. An atomic flag allows at most one queued
 * wake-up at a time.
 */
#include "client/views/latest_video_frame.h"

#include <QMetaObject>

namespace mirvane {

LatestVideoFrame::LatestVideoFrame(QObject *receiver, std::function<void()> wake)
    : m_receiver(receiver), m_wake(std::move(wake))
{
}

void LatestVideoFrame::detach()
{
    QMutexLocker lock(&m_mutex);
    m_receiver = nullptr;
}

void LatestVideoFrame::push(const QImage &frame)
{
    QMutexLocker lock(&m_mutex);
    m_frame = frame;
    // A newer frame overwrites the stored one. A wake is posted only when none is pending, so
    // several pushes before a take cost one wake.
    if (!m_receiver || m_wakePending.exchange(true))
        return;
    // Posted while the receiver is known to live; Qt drops it if the receiver goes first.
    QMetaObject::invokeMethod(m_receiver, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            // The flag is cleared before the wake runs, so a frame pushed during the take posts a
            // new wake.
            self->m_wakePending = false;
            self->m_wake();
        }
    }, Qt::QueuedConnection);
}

QSize LatestVideoFrame::drawSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_drawSize;
}

void LatestVideoFrame::setDrawSize(QSize size)
{
    QMutexLocker lock(&m_mutex);
    m_drawSize = size;
}

QImage LatestVideoFrame::take()
{
    QMutexLocker lock(&m_mutex);
    // A null image is left behind, so a second take before the next push returns null.
    return std::exchange(m_frame, QImage());
}

} // namespace mirvane
