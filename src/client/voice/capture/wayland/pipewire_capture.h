#pragma once
#include "client/voice/capture/i420_frame.h"

#include <QSize>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace mirvane {

// Reads a PipeWire video node (the stream the desktop portal hands out on Wayland) on a
// PipeWire thread loop of its own: negotiates raw BGRx/BGRA/RGBx/RGBA in shared memory,
// scales each frame to fit the asked size, converts it to I420 (libyuv) and hands it to
// the sink there. The capture ends by itself when the node goes away or the connection
// breaks (`onEnded` is called on the PipeWire thread; it must not wait on anything).
class PipeWireCapture {
public:
    struct Options {
        int fd = -1;           // the portal's PipeWire remote (taken over); -1: the default remote
        std::uint32_t node = 0; // the stream's node id
        QSize bounds{1920, 1080};
        int frameRate = 30;    // frames coming faster than this are dropped
    };
    struct Stats {
        std::uint64_t frames = 0;   // handed to the sink
        std::uint64_t dropped = 0;  // skipped to keep the frame rate, or unreadable
        QSize sourceSize;           // the negotiated size
    };

    PipeWireCapture(Options options, std::shared_ptr<I420FrameSink> sink, std::function<void()> onEnded);
    ~PipeWireCapture();
    PipeWireCapture(const PipeWireCapture &) = delete;
    PipeWireCapture &operator=(const PipeWireCapture &) = delete;

    // Connects and asks for the node; frames flow from the thread loop from here on.
    // False with `error` set when PipeWire cannot be reached.
    bool start(QString *error);
    // Ends the capture; returns once the thread loop has stopped.
    void stop();
    bool running() const { return m_running.load(std::memory_order_acquire); }
    Stats stats() const;

private:
    struct Loop;
    friend struct Loop;
    void end();

    Options m_options;
    std::shared_ptr<I420FrameSink> m_sink;
    std::function<void()> m_onEnded;
    std::unique_ptr<Loop> m_loop;
    std::atomic<bool> m_running{false};
    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<std::uint64_t> m_dropped{0};
    std::atomic<int> m_sourceWidth{0};
    std::atomic<int> m_sourceHeight{0};
};

} // namespace mirvane
