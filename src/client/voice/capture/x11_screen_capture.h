#pragma once
#include "client/voice/capture/i420_frame.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace mirvane {

// Captures an area of the X11 root window, or one top-level window, through shared memory
// on its own thread at a fixed frame rate; scales each frame to fit the asked size and
// converts it to I420 there, then hands it to the sink. A window is read from its own
// pixmap (XComposite) so what covers it does not show; without XComposite the window's
// rectangle on the root window is read. The capture ends by itself when the window goes
// away (`onEnded` is called on the capture thread; it must not wait on anything).
class X11ScreenCapture {
public:
    struct Options {
        std::uint32_t window = 0; // 0: `area` of the root window
        QRect area;               // root-window pixels; empty with no window: the whole root
        QSize bounds{1920, 1080};
        int frameRate = 30;
    };
    struct Stats {
        std::uint64_t frames = 0;  // handed to the sink
        std::uint64_t dropped = 0; // frame times missed because a frame took too long
        std::uint64_t cpuNs = 0;   // CPU time of the capture thread
    };

    // True on an X11 display with the shared memory extension (not in a Wayland session).
    static bool available();

    X11ScreenCapture(Options options, std::shared_ptr<I420FrameSink> sink, std::function<void()> onEnded);
    ~X11ScreenCapture();
    X11ScreenCapture(const X11ScreenCapture &) = delete;
    X11ScreenCapture &operator=(const X11ScreenCapture &) = delete;

    // Opens the display and checks the target; the capture thread runs from here on.
    // False with `error` set when it cannot capture.
    bool start(QString *error);
    // Ends the capture; returns once the capture thread has ended.
    void stop();
    bool running() const { return m_running.load(std::memory_order_acquire); }
    Stats stats() const;

private:
    struct Display;
    void run();
    bool grab(I420Frame &frame, bool *gone);

    Options m_options;
    std::shared_ptr<I420FrameSink> m_sink;
    std::function<void()> m_onEnded;
    std::unique_ptr<Display> m_display;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false; // under m_mutex
    std::atomic<bool> m_running{false};
    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<std::uint64_t> m_dropped{0};
    std::atomic<std::uint64_t> m_cpuNs{0};
};

} // namespace mirvane
