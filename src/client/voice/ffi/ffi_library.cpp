/*
 * Loads the media library at run time and wraps its three C entry points. A single process-wide
 * instance is made, and requests are serialized and sent synchronously. Events come back on the
 * library's thread through onEvent: frame events go to a locked handler and are freed at once.
 * Other events are queued to this object's thread, where deliver resolves the promise expect()
 * registered for their async id, or emits roomEvent. Handles of events nobody takes are dropped.
 */
#include "client/voice/ffi/ffi_library.h"

#include "livekit_ffi.pb.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QTimer>
#include <dlfcn.h>
#include <vector>

namespace mirvane {

namespace {

// This is set only after a successful load, and onEvent reads it to find the object.
FfiLibrary *loaded = nullptr;
QString loadError;

// Where the library and its napi stub are: MIRVANE_MEDIA_LIBRARY_DIR, next to the program
// (lib/), the packaged program's library folder (../lib), or the build's own folder.
QStringList libraryFolders()
{
    QStringList folders;
    const QString configured = qEnvironmentVariable("MIRVANE_MEDIA_LIBRARY_DIR");
    // A set variable replaces all other folders rather than adding to them.
    if (!configured.isEmpty())
        return {configured};
    // The application-relative folders need a QCoreApplication; without one, only the build folder
    // is searched.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/lib")
                << QCoreApplication::applicationDirPath() + QStringLiteral("/../lib");
    folders << QStringLiteral(MIRVANE_MEDIA_LIBRARY_DIR);
    return folders;
}

} // namespace

FfiLibrary *FfiLibrary::instance(QString *error)
{
    // Loading is tried once per process; a failure is remembered, and its message is returned to
    // every later caller.
    static bool tried = false;
    if (!tried) {
        tried = true;
        qRegisterMetaType<mirvane::FfiEvent>();
        auto *library = new FfiLibrary; // lives as long as the process: the library never unloads
        if (library->load(&loadError)) {
            loaded = library;
        } else {
            qWarning().noquote() << "[voice] media library unavailable:" << loadError;
            delete library;
        }
    }
    if (!loaded && error)
        *error = loadError;
    return loaded;
}

bool FfiLibrary::load(QString *error)
{
    // The first folder holding both files is used. A folder with only one of them is skipped, but
    // a dlopen failure in the chosen folder ends the search.
    for (const QString &folder : libraryFolders()) {
        const QString stub = QDir(folder).filePath(QStringLiteral("libnapi_stub.so"));
        const QString binary = QDir(folder).filePath(QStringLiteral("livekit_ffi.so"));
        if (!QFile::exists(stub) || !QFile::exists(binary))
            continue;
        // The stub's napi_* symbols must be global before the library binds them (BIND_NOW).
        if (!dlopen(QFile::encodeName(stub).constData(), RTLD_NOW | RTLD_GLOBAL)) {
            *error = QString::fromLocal8Bit(dlerror());
            return false;
        }
        void *handle = dlopen(QFile::encodeName(binary).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            *error = QString::fromLocal8Bit(dlerror());
            return false;
        }
        m_initialize = reinterpret_cast<Initialize>(dlsym(handle, "livekit_ffi_initialize"));
        m_request = reinterpret_cast<Request>(dlsym(handle, "livekit_ffi_request"));
        m_dropHandle = reinterpret_cast<DropHandle>(dlsym(handle, "livekit_ffi_drop_handle"));
        if (!m_initialize || !m_request || !m_dropHandle) {
            *error = QStringLiteral("%1 lacks the media library's functions").arg(binary);
            return false;
        }
        // From here the library calls onEvent, which needs `loaded`; events that arrive before
        // instance() sets it are decoded and then returned from.
        m_initialize(&FfiLibrary::onEvent, false, "mirvane", "1.0");
        return true;
    }
    *error = QStringLiteral("the media library is not installed (looked in %1)").arg(libraryFolders().join(u", "));
    return false;
}

bool FfiLibrary::request(const livekit::proto::FfiRequest &request, livekit::proto::FfiResponse &response)
{
    std::string bytes;
    // A request missing a required field would fail in the library; never send one.
    if (!request.IsInitialized() || !request.SerializeToString(&bytes)) {
        qWarning() << "[voice] media request incomplete:" << int(request.message_case());
        return false;
    }
    const std::uint8_t *reply = nullptr;
    std::size_t replyLength = 0;
    // A zero handle means the library rejected the request and produced no reply.
    const std::uint64_t handle = m_request(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(),
                                           &reply, &replyLength);
    if (handle == 0) {
        qWarning() << "[voice] media request refused:" << int(request.message_case());
        return false;
    }
    // The reply bytes belong to the returned handle, so parsing must finish before m_dropHandle
    // releases them.
    const bool parsed = reply && replyLength <= std::size_t(INT32_MAX) && response.ParseFromArray(reply, int(replyLength));
    m_dropHandle(handle);
    if (!parsed)
        qWarning() << "[voice] media reply unreadable:" << int(request.message_case());
    return parsed;
}

void FfiLibrary::drop(std::uint64_t handle)
{
    // Zero is the no-handle value throughout the events, so dropping it is skipped.
    if (handle != 0)
        m_dropHandle(handle);
}

QFuture<FfiEvent> FfiLibrary::expect(std::uint64_t asyncId, int timeoutMs)
{
    auto promise = std::make_shared<QPromise<FfiEvent>>();
    promise->start();
    m_pending.insert(asyncId, promise);
    // The timer fires on this object's thread and does nothing if deliver or forget already took
    // the promise. Otherwise the future resolves with an error event, for example after the 10000
    // ms that disconnectAndDrop waits.
    QTimer::singleShot(timeoutMs, this, [this, asyncId] {
        const auto waiting = m_pending.take(asyncId);
        if (!waiting)
            return;
        FfiEvent timedOut;
        timedOut.asyncId = asyncId;
        timedOut.error = QStringLiteral("the media server did not answer in time");
        waiting->addResult(timedOut);
        waiting->finish();
    });
    return promise->future();
}

void FfiLibrary::forget(std::uint64_t asyncId)
{
    // This is for a request whose sending failed, so the future resolves at once instead of
    // waiting out its timeout.
    if (const auto waiting = m_pending.take(asyncId)) {
        FfiEvent refused;
        refused.asyncId = asyncId;
        refused.error = QStringLiteral("the media library refused the request");
        waiting->addResult(refused);
        waiting->finish();
    }
}

void FfiLibrary::setFrameHandler(FrameHandler handler)
{
    // onEvent holds the same mutex while it calls the handler, so once this returns the old
    // handler is never called again.
    std::lock_guard lock(m_frameMutex);
    m_frameHandler = std::move(handler);
}

void FfiLibrary::onEvent(const std::uint8_t *data, std::size_t size)
{
    // Library thread; the bytes are freed when this returns.
    FfiEvent event = decodeFfiEvent(data, size);
    FfiLibrary *self = loaded;
    if (!self) {
        return;
    }
    switch (event.kind) {
    case FfiEvent::Kind::AudioFrame:
    case FfiEvent::Kind::VideoFrame: {
        {
            std::lock_guard lock(self->m_frameMutex);
            // The handler runs on the library thread under the lock and must copy what it needs,
            // because the frame is dropped right after.
            if (self->m_frameHandler)
                self->m_frameHandler(event);
        }
        self->m_dropHandle(event.frameHandle);
        return;
    }
    case FfiEvent::Kind::CaptureDone:
    case FfiEvent::Kind::Ignored:
        self->dropAll(event);
        return;
    default:
        // Everything else is copied into a queued call and reaches deliver on this object's
        // thread.
        QMetaObject::invokeMethod(self, [self, event] { self->deliver(event); }, Qt::QueuedConnection);
    }
}

void FfiLibrary::deliver(FfiEvent event)
{
    if (event.kind == FfiEvent::Kind::Panic) {
        qWarning().noquote() << "[voice] media library failure:" << event.error;
        return;
    }
    // Room events for rooms not in m_rooms only have their handles released.
    if (event.kind == FfiEvent::Kind::Room && !m_rooms.contains(event.roomHandle)) {
        dropAll(event);
        return;
    }
    if (event.kind == FfiEvent::Kind::Room || event.kind == FfiEvent::Kind::AudioStreamEnded
        || event.kind == FfiEvent::Kind::VideoStreamEnded) {
        emit roomEvent(event);
        return;
    }
    const auto waiting = m_pending.take(event.asyncId);
    if (!waiting) {
        // Nobody waits any more (timed out or the room went away): release what it carries.
        if (event.kind == FfiEvent::Kind::Connected && event.roomHandle != 0) {
            QList<std::uint64_t> handles = event.ownedHandles;
            handles.removeAll(event.roomHandle);
            disconnectAndDrop(event.roomHandle, handles);
        } else {
            dropAll(event);
        }
        return;
    }
    waiting->addResult(event);
    waiting->finish();
}

void FfiLibrary::disconnectAndDrop(std::uint64_t roomHandle, QList<std::uint64_t> handles)
{
    // The room is removed before the request, so deliver drops any further events of this room.
    removeRoom(roomHandle);
    livekit::proto::FfiRequest request;
    const std::uint64_t asyncId = nextAsyncId();
    request.mutable_disconnect()->set_room_handle(roomHandle);
    request.mutable_disconnect()->set_request_async_id(asyncId);
    handles << roomHandle;
    // The handles go only after the library answered: dropping a room mid-leave is not safe.
    QFuture<FfiEvent> done = expect(asyncId, 10000);
    livekit::proto::FfiResponse response;
    if (!this->request(request, response))
        forget(asyncId);
    done.then(this, [this, handles](const FfiEvent &) {
        for (const std::uint64_t handle : handles)
            drop(handle);
    });
}

void FfiLibrary::dropAll(const FfiEvent &event)
{
    for (const std::uint64_t handle : event.ownedHandles)
        drop(handle);
}

} // namespace mirvane
