#pragma once
#include "client/voice/screen_share_media.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

namespace mirvane {

// Made with std::make_shared. A video sink that keeps only the newest frame: the media thread replaces it, the
// client thread takes it when it draws. At most one wake-up is on its way at a time, so
// a slow client thread drops frames instead of queueing them.
class LatestVideoFrame final : public VideoFrameSink, public std::enable_shared_from_this<LatestVideoFrame> {
public:
    // `wake` runs on `receiver`'s thread after a new frame arrived.
    LatestVideoFrame(QObject *receiver, std::function<void()> wake);
    // Called by the receiver before it goes: no wake-up reaches it afterwards.
    void detach();

    void push(const QImage &frame) override;
    QSize drawSize() const override;
    // Receiver's thread: the size it draws at now (device pixels).
    void setDrawSize(QSize size);
    // The frame that arrived since the last take, else a null image.
    QImage take();

private:
    mutable QMutex m_mutex;
    QObject *m_receiver;
    std::function<void()> m_wake;
    QImage m_frame;
    QSize m_drawSize;
    std::atomic<bool> m_wakePending{false};
};

} // namespace mirvane
