#pragma once
#include "client/voice/ffi/ffi_event.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace livekit::proto {
class FfiRequest;
class FfiResponse;
}

namespace mirvane {

// The media library (LiveKit's C FFI), loaded once per process at run time. Requests go
// out from any thread; events come back on the library's threads and are decoded there:
// remote audio and video frames go straight to the frame handler, everything else
// is queued to the thread that owns this object.
class FfiLibrary final : public QObject {
    Q_OBJECT
public:
    // The loaded library, or null with `error` set (nothing else happens then).
    static FfiLibrary *instance(QString *error = nullptr);

    // A synchronous request; false (and the reason logged) when the library refused it.
    bool request(const livekit::proto::FfiRequest &request, livekit::proto::FfiResponse &response);
    void drop(std::uint64_t handle);
    std::uint64_t nextAsyncId() { return m_nextAsyncId.fetch_add(1, std::memory_order_relaxed); }

    // The callback event of an asynchronous request, registered before the request is made.
    // After `timeoutMs` the future gets an event with an error; a result that comes later
    // has its handles dropped.
    QFuture<FfiEvent> expect(std::uint64_t asyncId, int timeoutMs);
    // Ends a registration whose request was refused (its future gets an error event).
    void forget(std::uint64_t asyncId);

    // Library threads: remote audio and video frames. The handler copies what it needs; the frame's
    // handle is dropped when it returns.
    // Rooms alive in this process: room events of any other room have their handles dropped.
    void addRoom(std::uint64_t roomHandle) { m_rooms.insert(roomHandle); }
    void removeRoom(std::uint64_t roomHandle) { m_rooms.remove(roomHandle); }
    // Leaves a room nobody uses any more and releases its handles once the library is done.
    void disconnectAndDrop(std::uint64_t roomHandle, QList<std::uint64_t> handles);

    using FrameHandler = std::function<void(const FfiEvent &)>;
    void setFrameHandler(FrameHandler handler);

signals:
    // A room event (client thread). The receiver drops the handles it does not keep.
    void roomEvent(const mirvane::FfiEvent &event);

private:
    FfiLibrary() = default;
    bool load(QString *error);
    static void onEvent(const std::uint8_t *data, std::size_t size);
    void deliver(FfiEvent event);
    void dropAll(const FfiEvent &event);

    using Initialize = void (*)(void (*)(const std::uint8_t *, std::size_t), bool, const char *, const char *);
    using Request = std::uint64_t (*)(const std::uint8_t *, std::size_t, const std::uint8_t **, std::size_t *);
    using DropHandle = bool (*)(std::uint64_t);
    Initialize m_initialize = nullptr;
    Request m_request = nullptr;
    DropHandle m_dropHandle = nullptr;

    std::atomic<std::uint64_t> m_nextAsyncId{1};
    QHash<std::uint64_t, std::shared_ptr<QPromise<FfiEvent>>> m_pending; // client thread
    QSet<std::uint64_t> m_rooms;                                          // client thread
    std::mutex m_frameMutex;
    FrameHandler m_frameHandler;
};

} // namespace mirvane

Q_DECLARE_METATYPE(mirvane::FfiEvent)
