#pragma once
#include "client/voice/capture/i420_frame.h"

#include <QCoroTask>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace mirvane {

class PipeWireCapture;
class PortalScreenCast;

// A screen share in a Wayland session: the desktop portal's picker chooses the source and
// opens its PipeWire stream, which is then read like the X11 capture (I420 to the sink, on
// a thread of its own). The share ends when the stream goes or the portal closes the
// session; stopping closes the session.
class WaylandScreenShare final : public QObject {
    Q_OBJECT
public:
    // A Wayland session: the platform plugin is Wayland's, or only a Wayland display is set,
    // or the desktop says so (an X11 program under XWayland sees no other windows).
    static bool inSession();
    // Whether the portal offers ScreenCast; true while the first answer is still coming
    // (the start then tells). Asks once, without waiting.
    static bool portalOffered();

    explicit WaylandScreenShare(QObject *parent = nullptr);
    ~WaylandScreenShare() override;

    // The portal's picker; "" when a source was chosen, `screenShareCancelled()` when the
    // user closed it, else why it failed.
    QCoro::Task<QString> choose();
    // "monitor", "window" or empty, from what the portal said.
    QString surface() const { return m_surface; }
    // Reads the chosen stream into `sink`; `onEnded` runs on any thread and must not wait.
    bool start(QSize bounds, int frameRate, std::shared_ptr<I420FrameSink> sink, std::function<void()> onEnded,
               QString *error);
    bool running() const;
    void stop();

private:
    PortalScreenCast *m_portal = nullptr;
    std::unique_ptr<PipeWireCapture> m_capture;
    std::function<void()> m_onEnded;
    int m_fd = -1;
    std::uint32_t m_node = 0;
    QString m_surface;
    bool m_closed = false; // the portal ended the session
};

} // namespace mirvane
