/*
 * Publishes a PipeWire output stream that drives its own graph cycles and paints each buffer one
 * solid colour. start() connects on a private thread loop and offers a single BGRx format at the
 * given size and 30 fps. The loop thread then calls three handlers. onState records the node id
 * and arms a 33 ms timer only while streaming. onParam answers the fixed format with buffer
 * requirements. onProcess fills and returns a buffer each time the timer asks for a cycle. stop()
 * disarms the timer and tears everything down under the loop lock, and the destructor calls it.
 */
#pragma once
// A PipeWire video source for tests: a stream of its own that drives itself at 30 fps and
// fills every frame with one BGRx colour (rows padded past the pixels, as some producers do).
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <QSize>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace mirvane::testing {

class SolidColourProducer {
public:
    // Stored in memory order blue, green, red, then a 0xff filler byte, which is the BGRx layout
    // offered in start; it is copied whole into each pixel.
    SolidColourProducer(QSize size, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        : m_size(size), m_pixel{blue, green, red, 0xff}
    {
    }
    ~SolidColourProducer() { stop(); }

    // Four bytes a pixel plus 64 bytes of padding, so a 640-wide source has rows of 2624 bytes.
    // onParam and onProcess both use it, so buffer size, chunk stride and fill agree.
    int stride() const { return m_size.width() * 4 + 64; }
    // Stays SPA_ID_INVALID until onState has seen the stream reach paused or streaming; it is
    // atomic because the loop thread writes it while the test thread polls it.
    std::uint32_t nodeId() const { return m_node.load(); }

    bool start()
    {
        pw_init(nullptr, nullptr);
        m_loop = pw_thread_loop_new("test-producer", nullptr);
        m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
        if (!m_loop || !m_context || pw_thread_loop_start(m_loop) < 0)
            return false;
        // Calls on objects owned by a running thread loop must hold its lock, so everything up to
        // the connect happens inside it.
        pw_thread_loop_lock(m_loop);
        m_core = pw_context_connect(m_context, nullptr, 0);
        if (!m_core) {
            pw_thread_loop_unlock(m_loop);
            return false;
        }
        // One event table serves all instances; each listener reaches its own producer through the
        // data pointer registered with it.
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = &SolidColourProducer::onState;
            e.param_changed = &SolidColourProducer::onParam;
            e.process = &SolidColourProducer::onProcess;
            return e;
        }();
        m_stream = pw_stream_new(m_core, "test-solid-colour",
                                 pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_NODE_NAME, "test-solid-colour", nullptr));
        pw_stream_add_listener(m_stream, &m_listener, &events, this);
        // Created unarmed; onState arms it once the stream is streaming.
        m_timer = pw_loop_add_timer(pw_thread_loop_get_loop(m_loop), &SolidColourProducer::onTimer, this);
        std::uint8_t buffer[512];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        spa_rectangle size = SPA_RECTANGLE(std::uint32_t(m_size.width()), std::uint32_t(m_size.height()));
        spa_fraction rate = SPA_FRACTION(30, 1);
        // The pod lives in the 512-byte stack buffer and is only needed until pw_stream_connect
        // returns.
        const spa_pod *format = static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format, SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
        // DRIVER makes this stream start graph cycles itself, which is why the timer triggers
        // process; MAP_BUFFERS gives onProcess a CPU pointer in plane.data.
        const int connected = pw_stream_connect(
            m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), &format, 1);
        pw_thread_loop_unlock(m_loop);
        return connected >= 0;
    }

    // The node goes away (as when the portal's source ends).
    void stop()
    {
        // A no-op before start and after an earlier stop, since the pointers are cleared at the
        // end; the destructor relies on this.
        if (!m_loop)
            return;
        // Timer, stream and core are removed in that order while holding the lock, so the loop
        // thread runs no callback in between.
        pw_thread_loop_lock(m_loop);
        if (m_timer)
            pw_loop_destroy_source(pw_thread_loop_get_loop(m_loop), m_timer);
        if (m_stream)
            pw_stream_destroy(m_stream);
        if (m_core)
            pw_core_disconnect(m_core);
        // The lock is released before pw_thread_loop_stop, which waits for the loop thread to end;
        // only then are context and loop destroyed.
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_stop(m_loop);
        pw_context_destroy(m_context);
        pw_thread_loop_destroy(m_loop);
        m_loop = nullptr;
        m_stream = nullptr;
        m_core = nullptr;
        m_timer = nullptr;
    }

private:
    // Runs on the loop thread for each state change; the old state and the error text are ignored.
    static void onState(void *data, pw_stream_state, pw_stream_state state, const char *)
    {
        auto *self = static_cast<SolidColourProducer *>(data);
        if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING)
            self->m_node.store(pw_stream_get_node_id(self->m_stream));
        // Fires after 1 ns and then every 33 ms, about 30 times a second; any state but streaming
        // passes null values and disarms it, so a paused or failed stream stops producing.
        timespec start{0, 1};
        timespec interval{0, 33 * 1000 * 1000};
        pw_loop_update_timer(pw_thread_loop_get_loop(self->m_loop), self->m_timer,
                             state == PW_STREAM_STATE_STREAMING ? &start : nullptr,
                             state == PW_STREAM_STATE_STREAMING ? &interval : nullptr, false);
    }

    // Each tick asks the driving stream for one cycle, which leads to onProcess.
    static void onTimer(void *data, std::uint64_t)
    {
        pw_stream_trigger_process(static_cast<SolidColourProducer *>(data)->m_stream);
    }

    // A null param (format cleared) or any id other than Format is ignored; once a format is
    // fixed, the stream is told its buffer needs.
    static void onParam(void *data, std::uint32_t id, const spa_pod *param)
    {
        auto *self = static_cast<SolidColourProducer *>(data);
        if (!param || id != SPA_PARAM_Format)
            return;
        std::uint8_t buffer[512];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        const int stride = self->stride();
        // Asks for 4 buffers (2 to 8 accepted), each one data block of stride × height bytes, e.g.
        // 2624 × 480 = 1,259,520 for 640×480, in mapped memory or a memfd.
        const spa_pod *buffers = static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
            SPA_POD_Int(stride * self->m_size.height()), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
        pw_stream_update_params(self->m_stream, &buffers, 1);
    }

    static void onProcess(void *data)
    {
        auto *self = static_cast<SolidColourProducer *>(data);
        // Null when no buffer is free; that cycle is skipped.
        pw_buffer *buffer = pw_stream_dequeue_buffer(self->m_stream);
        if (!buffer)
            return;
        spa_data &plane = buffer->buffer->datas[0];
        const int stride = self->stride();
        // A buffer without a mapping or smaller than a full frame is queued back unfilled, with
        // its chunk untouched.
        if (plane.data && plane.maxsize >= std::uint32_t(stride * self->m_size.height())) {
            auto *row = static_cast<std::uint8_t *>(plane.data);
            for (int y = 0; y < self->m_size.height(); ++y, row += stride) {
                for (int x = 0; x < self->m_size.width(); ++x)
                    std::memcpy(row + x * 4, self->m_pixel, 4);
                // The 64 padding bytes after each row's pixels are zeroed, not coloured, so a
                // reader that treats rows as packed picks up black bytes.
                std::memset(row + self->m_size.width() * 4, 0, std::size_t(stride - self->m_size.width() * 4));
            }
            // The chunk tells the consumer where valid data starts and how rows are laid out; size
            // includes the padding of every row.
            plane.chunk->offset = 0;
            plane.chunk->stride = stride;
            plane.chunk->size = std::uint32_t(stride * self->m_size.height());
        }
        // Every dequeued buffer is queued again, filled or not, so none is kept from the stream.
        pw_stream_queue_buffer(self->m_stream, buffer);
    }

    QSize m_size;
    std::uint8_t m_pixel[4];
    pw_thread_loop *m_loop = nullptr;
    pw_context *m_context = nullptr;
    pw_core *m_core = nullptr;
    pw_stream *m_stream = nullptr;
    spa_source *m_timer = nullptr;
    // Registered in start and dropped together with the stream in stop.
    spa_hook m_listener{};
    std::atomic<std::uint32_t> m_node{SPA_ID_INVALID};
};

} // namespace mirvane::testing
