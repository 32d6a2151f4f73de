/*
 * Captures X11 screen content on a worker thread. start() opens a connection, checks the shared
 * memory extension and the target, stores them in a Display and spawns run(). run() wakes at each
 * due time and calls grab(). grab() reads the area or window into a shared memory segment and
 * converts it to I420 within the bounds. run() then pushes the frame to the sink and updates the
 * frame, drop and CPU counters. stop() sets m_stopping under the mutex, wakes and joins the
 * thread, undoes the composite redirect and drops the Display.
 */
#include "client/voice/capture/x11_screen_capture.h"

#include "client/voice/capture/raw_video_frame.h"

#include <xcb/composite.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace mirvane {

namespace {

// Gives the CPU time of the calling thread alone, in nanoseconds. run() adds the difference
// measured around each grab to m_cpuNs.
std::uint64_t threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::uint64_t(now.tv_sec) * 1000000000ull + std::uint64_t(now.tv_nsec);
}

bool waylandSession()
{
    const char *type = std::getenv("XDG_SESSION_TYPE");
    return type && std::string_view(type) == "wayland";
}

// Owns an xcb reply or error, which xcb allocates with malloc, and frees it at scope exit. A null
// value means the request failed. Copying is deleted so the pointer is freed only once.
template<typename T>
struct Reply {
    T *value = nullptr;
    explicit Reply(T *v) : value(v) {}
    ~Reply() { std::free(value); }
    Reply(const Reply &) = delete;
    T *operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};

} // namespace

// The display connection and the shared memory segment frames are read into.
struct X11ScreenCapture::Display {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    QSize rootSize;
    bool composite = false;
    xcb_pixmap_t pixmap = 0; // the window's named pixmap (XComposite)
    QSize pixmapSize;
    // The server-side id of the attached segment, or 0 when none is attached.
    xcb_shm_seg_t segment = 0;
    int shmId = -1;
    std::uint8_t *memory = nullptr;
    // The bytes currently attached. A frame that needs less reuses the segment.
    std::size_t capacity = 0;
    I420Frame full; // the grabbed area in I420 before scaling

    // The segment is released first, while the connection can still send the detach. The flush
    // sends the pixmap free and the detach before disconnecting.
    ~Display()
    {
        releaseSegment();
        if (connection) {
            if (pixmap)
                xcb_free_pixmap(connection, pixmap);
            xcb_flush(connection);
            xcb_disconnect(connection);
        }
    }

    void releaseSegment()
    {
        if (segment && connection)
            xcb_shm_detach(connection, segment);
        segment = 0;
        if (memory)
            shmdt(memory);
        memory = nullptr;
        capacity = 0;
    }

    // Grows the segment for a frame of `bytes`. The old segment is detached on both sides, a
    // private one is created and attached locally, and the server then attaches it through a
    // checked request, so a refusal is seen at once. For example, a 1920x1080 area needs 8294400
    // bytes, and a later 1280x720 area fits in that.
    bool ensureSegment(std::size_t bytes)
    {
        if (bytes <= capacity)
            return true;
        releaseSegment();
        shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shmId < 0)
            return false;
        void *attached = shmat(shmId, nullptr, 0);
        // Marked for removal at once: it goes when both sides have detached, even after a crash.
        shmctl(shmId, IPC_RMID, nullptr);
        if (attached == reinterpret_cast<void *>(-1))
            return false;
        memory = static_cast<std::uint8_t *>(attached);
        segment = xcb_generate_id(connection);
        Reply<xcb_generic_error_t> error(
            xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, std::uint32_t(shmId), 0)));
        // segment is zeroed before releaseSegment, so no detach is sent for a segment the server
        // never attached.
        if (error) {
            segment = 0;
            releaseSegment();
            return false;
        }
        // Set only after both attaches succeed. After a failure capacity stays 0, and the next
        // frame tries again.
        capacity = bytes;
        return true;
    }
};

bool X11ScreenCapture::available()
{
    // Probed once per process: the first call connects, checks the extension and disconnects.
    // Every later call returns that cached answer.
    static const bool result = [] {
        if (waylandSession())
            return false; // the desktop portal's path is not there yet
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display)
            return false;
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        bool ok = !xcb_connection_has_error(connection);
        if (ok) {
            const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
            ok = shm && shm->present;
        }
        xcb_disconnect(connection);
        return ok;
    }();
    return result;
}

X11ScreenCapture::X11ScreenCapture(Options options, std::shared_ptr<I420FrameSink> sink, std::function<void()> onEnded)
    : m_options(options), m_sink(std::move(sink)), m_onEnded(std::move(onEnded))
{
    // The clamp keeps the division in run() valid. At 1 fps the interval is 1 s, and at 120 fps it
    // is about 8.3 ms.
    m_options.frameRate = std::clamp(m_options.frameRate, 1, 120);
}

X11ScreenCapture::~X11ScreenCapture() { stop(); }

bool X11ScreenCapture::start(QString *error)
{
    const auto fail = [error](const char *reason) {
        if (error)
            *error = QString::fromLatin1(reason);
        return false;
    };
    // A joinable thread means an earlier start() was not followed by stop().
    if (m_thread.joinable() || !m_sink)
        return fail("the capture is already running");
    if (m_options.bounds.width() < 2 || m_options.bounds.height() < 2)
        return fail("the capture size is not valid");
    // Held in a unique_ptr until every check passes, so each early return disconnects through
    // ~Display.
    auto display = std::make_unique<Display>();
    display->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(display->connection))
        return fail("the display cannot be opened");
    xcb_connection_t *c = display->connection;
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present)
        return fail("the display has no shared memory capture");
    // Only the connection's first screen is used, and its root size bounds every area.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    display->root = screen->root;
    display->rootSize = QSize(screen->width_in_pixels, screen->height_in_pixels);

    if (m_options.window != 0) {
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, m_options.window), nullptr));
        if (!geometry)
            return fail("the window is not there");
        const xcb_query_extension_reply_t *composite = xcb_get_extension_data(c, &xcb_composite_id);
        if (composite && composite->present) {
            Reply<xcb_composite_query_version_reply_t> version(
                xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 2), nullptr));
            // Naming a window's pixmap needs version 0.2. An older server falls back to reading
            // the window's rectangle on the root.
            if (version && (version->major_version > 0 || version->minor_version >= 2)) {
                // Automatic: the server still paints the window; we also get its own pixmap.
                xcb_composite_redirect_window(c, m_options.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
                display->composite = true;
            }
        }
    } else {
        const QRect rootRect(QPoint(0, 0), display->rootSize);
        // A partly off-screen area is clipped. For example, (1800, 0, 400, 300) on a 1920-wide
        // root becomes (1800, 0, 120, 300).
        const QRect area = m_options.area.isEmpty() ? rootRect : m_options.area.intersected(rootRect);
        if (area.width() < 2 || area.height() < 2)
            return fail("the screen is not on the display");
        m_options.area = area;
    }
    // Everything run() reads is set before the thread starts.
    m_display = std::move(display);
    m_stopping = false;
    m_running.store(true, std::memory_order_release);
    m_thread = std::thread([this] { run(); });
    return true;
}

void X11ScreenCapture::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined before the redirect is undone and the Display reset, because grab() uses both on the
    // thread.
    if (m_thread.joinable())
        m_thread.join();
    if (m_display && m_display->composite && m_display->connection)
        xcb_composite_unredirect_window(m_display->connection, m_options.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    m_display.reset();
    m_running.store(false, std::memory_order_release);
}

X11ScreenCapture::Stats X11ScreenCapture::stats() const
{
    return Stats{m_frames.load(std::memory_order_relaxed), m_dropped.load(std::memory_order_relaxed),
                 m_cpuNs.load(std::memory_order_relaxed)};
}

void X11ScreenCapture::run()
{
    using Clock = std::chrono::steady_clock;
    // For example, 30 fps gives 33333333 ns.
    const auto interval = std::chrono::nanoseconds(1000000000ll / m_options.frameRate);
    const auto begin = Clock::now();
    auto due = begin;
    I420Frame frame;
    bool gone = false;
    while (true) {
        {
            std::unique_lock lock(m_mutex);
            // Sleeps until the due time. It returns true, ending the loop, as soon as stop() sets
            // m_stopping, even in the middle of the wait.
            if (m_wake.wait_until(lock, due, [this] { return m_stopping; }))
                break;
        }
        const std::uint64_t cpuBefore = threadCpuNs();
        const bool grabbed = grab(frame, &gone);
        if (grabbed) {
            // Measured from the thread's start at the moment of reading, not from `due`.
            frame.timestampUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count();
            m_sink->push(frame);
            m_frames.fetch_add(1, std::memory_order_relaxed);
        }
        m_cpuNs.fetch_add(threadCpuNs() - cpuBefore, std::memory_order_relaxed);
        // A failed grab without `gone` just waits for the next frame time.
        if (gone)
            break;
        due += interval;
        const auto now = Clock::now();
        // At 30 fps, a grab that ends 100 ms past due gives (now - due) / interval = 3. Those 3
        // frame times are counted as dropped, and due moves to the last slot not after now. The
        // next grab then runs at once, and later grabs keep the normal spacing.
        if (now > due + interval) {
            // Too slow for the rate: skip the missed frame times instead of bursting.
            const auto missed = (now - due) / interval;
            m_dropped.fetch_add(std::uint64_t(missed), std::memory_order_relaxed);
            due += interval * missed;
        }
    }
    // Cleared here as well, so running() turns false when the window goes, before stop() is
    // called.
    m_running.store(false, std::memory_order_release);
    // Only a lost window or connection calls onEnded; a loop ended by stop() does not.
    if (gone && m_onEnded)
        m_onEnded();
}

bool X11ScreenCapture::grab(I420Frame &frame, bool *gone)
{
    Display &d = *m_display;
    xcb_connection_t *c = d.connection;
    // The capture ends here, as it does for a closed window.
    if (xcb_connection_has_error(c)) {
        *gone = true;
        return false;
    }
    xcb_drawable_t drawable = d.root;
    QRect area = m_options.area;
    if (m_options.window != 0) {
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, m_options.window), nullptr));
        if (!geometry) {
            *gone = true; // the window was closed
            return false;
        }
        // The size counts the border on both sides: an 800x600 window with a 1-pixel border gives
        // 802x602.
        const QSize size(geometry->width + 2 * geometry->border_width, geometry->height + 2 * geometry->border_width);
        if (d.composite) {
            // A named pixmap keeps the size it had when it was named, so after a resize a new one
            // is named.
            if (d.pixmap == 0 || size != d.pixmapSize) {
                if (d.pixmap)
                    xcb_free_pixmap(c, d.pixmap);
                d.pixmap = xcb_generate_id(c);
                Reply<xcb_generic_error_t> error(
                    xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, m_options.window, d.pixmap)));
                if (error) {
                    d.pixmap = 0; // not viewable just now (unmapped): try again next frame
                    return false;
                }
                d.pixmapSize = size;
            }
            drawable = d.pixmap;
            area = QRect(QPoint(0, 0), size);
        } else {
            // The window's origin is translated to root coordinates and its rectangle clipped to
            // the root. For example, a 400x300 window at (-100, 50) reads (0, 50, 300, 300).
            Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, m_options.window, d.root, 0, 0), nullptr));
            if (!origin) {
                *gone = true;
                return false;
            }
            area = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)
                       .intersected(QRect(QPoint(0, 0), d.rootSize));
        }
    }
    // I420 wants even sides; the odd last row or column is left out.
    area.setWidth(area.width() & ~1);
    // For example, 1365x767 becomes 1364x766.
    area.setHeight(area.height() & ~1);
    // Skipped without ending the capture, because a window clipped to almost nothing may grow
    // back.
    if (area.width() < 2 || area.height() < 2)
        return false;
    // Four bytes per pixel, so 1364x766 needs 4179296 bytes.
    const std::size_t bytes = std::size_t(area.width()) * area.height() * 4;
    if (!d.ensureSegment(bytes))
        return false;
    xcb_generic_error_t *imageError = nullptr;
    // The server writes the pixels straight into the segment at offset 0.
    Reply<xcb_shm_get_image_reply_t> image(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, drawable, std::int16_t(area.x()), std::int16_t(area.y()), std::uint16_t(area.width()),
                          std::uint16_t(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, d.segment, 0),
        &imageError));
    std::free(imageError); // BadMatch or BadDrawable: the window changed or went; seen next frame
    if (!image || image->size < bytes) {
        // A named pixmap that no longer matches the window is dropped.
        if (m_options.window != 0 && d.composite) {
            xcb_free_pixmap(c, d.pixmap); // name it again next frame
            d.pixmap = 0;
        }
        return false; // 24/32-bit depths only; other visuals are not captured
    }
    // Z pixmaps of depth 24/32 are B, G, R, X in memory.
    RawVideoFrame raw;
    // The frame is converted in place from the segment, and run() pushes it before the next grab
    // overwrites the segment.
    raw.data = d.memory;
    raw.size = bytes;
    raw.width = area.width();
    raw.height = area.height();
    raw.stride = area.width() * 4;
    raw.layout = RawVideoLayout::Bgrx;
    return convertRawVideoFrame(raw, m_options.bounds, frame, d.full);
}

} // namespace mirvane
