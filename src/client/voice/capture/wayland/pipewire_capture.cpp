/*
 * Reads a screen cast node through a PipeWire stream running on a thread loop of its own. `start`
 * builds the loop, context, core connection (on the portal's descriptor when one is given),
 * registry and stream, then connects the stream offering the formats from `enumFormat`. Loop
 * callbacks record the negotiated layout and size and ask for shared-memory buffers. On each
 * process event they keep only the newest buffer, convert it through convertRawVideoFrame and push
 * it to the sink. Core errors, node removal and stream failure all go through `end`. `stop`
 * destroys the Loop, which tears everything down.
 */
#include "client/voice/capture/wayland/pipewire_capture.h"

#include "client/voice/capture/raw_video_frame.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace mirvane {

namespace {

using Clock = std::chrono::steady_clock;

void initPipeWire()
{
    // pw_init is process-wide; call_once keeps concurrent first starts from running it twice.
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// What we can read: packed 32-bit pixels, in the order we prefer them.
const spa_pod *enumFormat(spa_pod_builder &builder, int frameRate)
{
    // The preferred size and rate are only defaults. The ranges let the producer pick any size
    // from 2x2 to 16384x16384 and any rate up to 1000 a second.
    spa_rectangle size = SPA_RECTANGLE(1920, 1080);
    spa_rectangle minSize = SPA_RECTANGLE(2, 2);
    spa_rectangle maxSize = SPA_RECTANGLE(16384, 16384);
    spa_fraction rate = SPA_FRACTION(std::uint32_t(frameRate), 1);
    spa_fraction minRate = SPA_FRACTION(0, 1);
    spa_fraction maxRate = SPA_FRACTION(1000, 1);
    // In an enum choice the first value is the default, so BGRx appears twice: once as the default
    // and once among the four alternatives, five ids in all.
    return static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &minSize, &maxSize), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate)));
}

} // namespace

// The PipeWire objects; every callback runs on the thread loop.
struct PipeWireCapture::Loop {
    // Callbacks reach the capture through this pointer; it is set before any listener is added.
    PipeWireCapture *owner = nullptr;
    pw_thread_loop *thread = nullptr;
    pw_context *context = nullptr;
    pw_core *core = nullptr;
    pw_registry *registry = nullptr;
    pw_stream *stream = nullptr;
    spa_hook coreListener{};
    spa_hook registryListener{};
    spa_hook streamListener{};
    // Becomes true on the first STREAMING state and is never cleared.
    bool streaming = false;
    // Stays zero until a usable format arrives, and `take` refuses buffers while it is zero.
    int width = 0;
    int height = 0;
    RawVideoLayout layout = RawVideoLayout::Bgrx;
    // Left at its default until the first frame is delivered, which turns off the rate check for
    // that frame.
    Clock::time_point lastFrame{};
    // The origin of frame timestamps, taken when the Loop is made.
    Clock::time_point begin = Clock::now();
    // Reused across frames, so a steady size does not reallocate; only `take`, on the loop thread,
    // touches these.
    I420Frame frame;
    I420Frame scratch;

    // Stream, registry and core are destroyed under the loop lock, so no callback runs against
    // them mid-teardown. The thread is stopped before the context it ran on is destroyed. Each
    // step is skipped when `start` failed before making its object.
    ~Loop()
    {
        if (thread)
            pw_thread_loop_lock(thread);
        if (stream)
            pw_stream_destroy(stream);
        if (registry)
            pw_proxy_destroy(reinterpret_cast<pw_proxy *>(registry));
        if (core)
            pw_core_disconnect(core);
        if (thread) {
            pw_thread_loop_unlock(thread);
            pw_thread_loop_stop(thread);
        }
        if (context)
            pw_context_destroy(context);
        if (thread)
            pw_thread_loop_destroy(thread);
    }

    static void onCoreError(void *data, std::uint32_t id, int, int res, const char *)
    {
        // The connection itself broke (the portal's remote closed, the daemon went).
        if (id == PW_ID_CORE && res == -EPIPE)
            static_cast<Loop *>(data)->owner->end();
    }

    // Only the removal of the node this capture reads ends it; other globals coming and going are
    // ignored.
    static void onGlobalRemove(void *data, std::uint32_t id)
    {
        auto *self = static_cast<Loop *>(data);
        if (id == self->owner->m_options.node)
            self->owner->end();
    }

    static void onStateChanged(void *data, pw_stream_state, pw_stream_state state, const char *)
    {
        auto *self = static_cast<Loop *>(data);
        // ERROR always ends the capture; UNCONNECTED ends it only once the stream has reached
        // STREAMING.
        if (state == PW_STREAM_STATE_STREAMING)
            self->streaming = true;
        else if (state == PW_STREAM_STATE_ERROR || (state == PW_STREAM_STATE_UNCONNECTED && self->streaming))
            self->owner->end();
    }

    // Runs when the format is settled. BGRA and RGBA read as BGRx and RGBx, since I420 keeps no
    // alpha and the fourth byte is ignored.
    static void onParamChanged(void *data, std::uint32_t id, const spa_pod *param)
    {
        auto *self = static_cast<Loop *>(data);
        if (!param || id != SPA_PARAM_Format)
            return;
        std::uint32_t mediaType = 0;
        std::uint32_t mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video
            || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
            return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0)
            return;
        switch (info.format) {
        case SPA_VIDEO_FORMAT_BGRx:
        case SPA_VIDEO_FORMAT_BGRA:
            self->layout = RawVideoLayout::Bgrx;
            break;
        case SPA_VIDEO_FORMAT_RGBx:
        case SPA_VIDEO_FORMAT_RGBA:
            self->layout = RawVideoLayout::Rgbx;
            break;
        default:
            return; // not one we offered: no buffers are asked for, nothing flows
        }
        // A size outside the range leaves width at its earlier value (zero on a first format), so
        // `take` keeps refusing frames.
        if (info.size.width < 2 || info.size.height < 2 || info.size.width > 16384 || info.size.height > 16384)
            return;
        self->width = int(info.size.width);
        self->height = int(info.size.height);
        // Published for `stats`, which reads them from other threads; relaxed order suffices for
        // values read on their own.
        self->owner->m_sourceWidth.store(self->width, std::memory_order_relaxed);
        self->owner->m_sourceHeight.store(self->height, std::memory_order_relaxed);

        // Mapped shared memory only; DMA-BUF would need a GPU read-back.
        std::uint8_t buffer[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        const spa_pod *buffers = static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
        // Buffer negotiation goes on only once this param is sent; the early returns above never
        // send it.
        pw_stream_update_params(self->stream, &buffers, 1);
    }

    // Drains the queue down to the newest buffer, requeueing each older one unread and counting it
    // as dropped. The kept buffer is requeued after `take` either way. For example, with three
    // ready buffers, two are dropped and the third is converted.
    static void onProcess(void *data)
    {
        auto *self = static_cast<Loop *>(data);
        pw_buffer *buffer = pw_stream_dequeue_buffer(self->stream);
        if (!buffer)
            return;
        // Only the newest frame matters.
        while (pw_buffer *newer = pw_stream_dequeue_buffer(self->stream)) {
            pw_stream_queue_buffer(self->stream, buffer);
            self->owner->m_dropped.fetch_add(1, std::memory_order_relaxed);
            buffer = newer;
        }
        if (!self->take(buffer->buffer))
            self->owner->m_dropped.fetch_add(1, std::memory_order_relaxed);
        pw_stream_queue_buffer(self->stream, buffer);
    }

    // Reads only plane 0, as a packed frame. False counts the buffer as dropped; true covers both
    // a delivered frame and one skipped for rate.
    bool take(const spa_buffer *buffer)
    {
        if (width == 0 || !buffer || buffer->n_datas < 1)
            return false;
        const spa_data &plane = buffer->datas[0];
        if (!plane.data || !plane.chunk || (plane.type != SPA_DATA_MemPtr && plane.type != SPA_DATA_MemFd))
            return false;
        if (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)
            return false;
        // An offset at or past maxsize leaves no readable bytes. It is checked before subtracting,
        // so `room` below cannot wrap.
        const std::uint32_t offset = plane.chunk->offset;
        if (offset >= plane.maxsize)
            return false;
        const auto now = Clock::now();
        // frameRate is clamped to 1..120, so the divisor is never zero. At 30 fps the interval is
        // 33,333 µs, so a frame within 29,999 µs of the last delivered one is skipped.
        const auto interval = std::chrono::microseconds(1000000 / owner->m_options.frameRate);
        if (lastFrame != Clock::time_point{} && now - lastFrame < interval * 9 / 10)
            return true; // faster than asked: this one is left out (not counted as lost)
        RawVideoFrame raw;
        raw.data = static_cast<const std::uint8_t *>(plane.data) + offset;
        // A size of 0 means "the whole buffer" for some producers; never past its end.
        const std::uint32_t room = plane.maxsize - offset;
        raw.size = plane.chunk->size == 0 ? room : std::min(plane.chunk->size, room);
        raw.width = width;
        raw.height = height;
        // A stride of zero or below falls back to tightly packed rows of four bytes a pixel;
        // convertRawVideoFrame still checks it against the width and size.
        raw.stride = plane.chunk->stride > 0 ? plane.chunk->stride : width * 4;
        raw.layout = layout;
        if (!convertRawVideoFrame(raw, owner->m_options.bounds, frame, scratch))
            return false;
        // The rate clock advances only for delivered frames, so a rejected buffer does not hold
        // back the next one.
        lastFrame = now;
        frame.timestampUs = std::chrono::duration_cast<std::chrono::microseconds>(now - begin).count();
        // Pushed on the loop thread; the same `frame` object is overwritten by the next
        // conversion.
        owner->m_sink->push(frame);
        owner->m_frames.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
};

PipeWireCapture::PipeWireCapture(Options options, std::shared_ptr<I420FrameSink> sink, std::function<void()> onEnded)
    : m_options(options), m_sink(std::move(sink)), m_onEnded(std::move(onEnded))
{
    // Clamped once here, so `take` can divide by it and the format offer never asks for 0 or more
    // than 120.
    m_options.frameRate = std::clamp(m_options.frameRate, 1, 120);
}

// The Loop is gone before the portal's descriptor is closed; the core was given its own duplicate.
PipeWireCapture::~PipeWireCapture()
{
    stop();
    if (m_options.fd >= 0)
        close(m_options.fd);
}

bool PipeWireCapture::start(QString *error)
{
    if (m_loop || !m_sink) {
        // A running capture is left as it is.
        if (error)
            *error = QStringLiteral("the capture is already running");
        return false;
    }
    // Every failure destroys the half-built Loop, whose destructor skips the objects that were
    // never made.
    const auto fail = [this, error](const char *reason) {
        m_loop.reset();
        if (error)
            *error = QString::fromLatin1(reason);
        return false;
    };
    if (m_options.bounds.width() < 2 || m_options.bounds.height() < 2)
        return fail("the capture size is not valid");
    initPipeWire();
    // Static, since listeners keep a pointer to their events table for as long as they are
    // attached.
    static const pw_core_events coreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.error = &Loop::onCoreError;
        return events;
    }();
    static const pw_registry_events registryEvents = [] {
        pw_registry_events events{};
        events.version = PW_VERSION_REGISTRY_EVENTS;
        events.global_remove = &Loop::onGlobalRemove;
        return events;
    }();
    static const pw_stream_events streamEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &Loop::onStateChanged;
        events.param_changed = &Loop::onParamChanged;
        events.process = &Loop::onProcess;
        return events;
    }();

    m_loop = std::make_unique<Loop>();
    Loop &loop = *m_loop;
    loop.owner = this;
    loop.thread = pw_thread_loop_new("mirvane-screencast", nullptr);
    if (!loop.thread)
        return fail("the PipeWire loop cannot be made");
    loop.context = pw_context_new(pw_thread_loop_get_loop(loop.thread), nullptr, 0);
    if (!loop.context)
        return fail("the PipeWire context cannot be made");
    if (pw_thread_loop_start(loop.thread) < 0)
        return fail("the PipeWire loop cannot start");
    // The objects below are made under the loop lock because the loop thread is already running
    // and could dispatch events to them.
    pw_thread_loop_lock(loop.thread);
    const auto unlockAndFail = [&](const char *reason) {
        pw_thread_loop_unlock(loop.thread);
        return fail(reason);
    };
    if (m_options.fd >= 0) {
        // The core takes over the descriptor it is given; ours stays for the destructor.
        const int fd = fcntl(m_options.fd, F_DUPFD_CLOEXEC, 3);
        // A failed duplicate leaves `core` null, which leads to the unreachable error below.
        loop.core = fd >= 0 ? pw_context_connect_fd(loop.context, fd, nullptr, 0) : nullptr;
    } else {
        loop.core = pw_context_connect(loop.context, nullptr, 0);
    }
    if (!loop.core)
        return unlockAndFail("PipeWire cannot be reached");
    pw_core_add_listener(loop.core, &loop.coreListener, &coreEvents, &loop);
    loop.registry = pw_core_get_registry(loop.core, PW_VERSION_REGISTRY, 0);
    // Without a registry the capture still runs, but it cannot hear of the node's removal.
    if (loop.registry)
        pw_registry_add_listener(loop.registry, &loop.registryListener, &registryEvents, &loop);
    loop.stream = pw_stream_new(loop.core, "mirvane-screen-share",
                                pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                  PW_KEY_MEDIA_ROLE, "Screen", PW_KEY_NODE_NAME, "mirvane-screen-share", nullptr));
    if (!loop.stream)
        return unlockAndFail("the PipeWire stream cannot be made");
    pw_stream_add_listener(loop.stream, &loop.streamListener, &streamEvents, &loop);
    // The format pod is built in this stack buffer and only needs to live through
    // pw_stream_connect.
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod *format = enumFormat(builder, m_options.frameRate);
    // Set before connecting and cleared again if the connect fails, so a successful start is
    // already marked running when frames or `end` can arrive.
    m_running.store(true, std::memory_order_release);
    // AUTOCONNECT links the stream to the given node id. MAP_BUFFERS has PipeWire map the buffers,
    // so `take` can read plane.data directly.
    const int connected = pw_stream_connect(
        loop.stream, PW_DIRECTION_INPUT, m_options.node,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), &format, 1);
    if (connected < 0) {
        m_running.store(false, std::memory_order_release);
        return unlockAndFail("the screen cast stream cannot be connected");
    }
    pw_thread_loop_unlock(loop.thread);
    return true;
}

void PipeWireCapture::stop()
{
    // Not running first: tearing the stream down is not the source ending.
    m_running.store(false, std::memory_order_release);
    // Destroying the Loop stops and joins the thread loop, so no callback runs after this returns.
    m_loop.reset();
}

void PipeWireCapture::end()
{
    // Loop thread: reported once, the owner stops it later from its own thread.
    if (m_running.exchange(false, std::memory_order_acq_rel) && m_onEnded)
        m_onEnded();
}

// Each value is loaded on its own, so the counts and size may come from slightly different
// moments.
PipeWireCapture::Stats PipeWireCapture::stats() const
{
    return Stats{m_frames.load(std::memory_order_relaxed), m_dropped.load(std::memory_order_relaxed),
                 QSize(m_sourceWidth.load(std::memory_order_relaxed), m_sourceHeight.load(std::memory_order_relaxed))};
}

} // namespace mirvane
