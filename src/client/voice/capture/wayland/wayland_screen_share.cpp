/*
 * Runs a Wayland screen share in two steps. choose() awaits the portal's start and keeps the
 * PipeWire fd, node and surface it returns. start() then hands the fd and node to a
 * PipeWireCapture, which owns the fd from then on. The portal's closed signal sets m_closed and
 * calls the end callback, and stop() clears that callback before stopping the capture and closing
 * the session. A file-level flag caches whether the portal offers ScreenCast.
 */
#include "client/voice/capture/wayland/wayland_screen_share.h"

#include "client/voice/capture/wayland/pipewire_capture.h"
#include "client/voice/capture/wayland/portal_screen_cast.h"
#include "client/voice/screen_share_media.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>

#include <unistd.h>

namespace mirvane {

namespace {
enum class Offer { Unknown, Asking, Yes, No };
// Unknown until the first portalOffered call and Asking while that read is pending. It then
// becomes Yes or No for the rest of the process.
Offer offer = Offer::Unknown; // client thread only
} // namespace

bool WaylandScreenShare::inSession()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    return qgetenv("XDG_SESSION_TYPE") == "wayland";
}

bool WaylandScreenShare::portalOffered()
{
    if (offer == Offer::Unknown) {
        offer = Offer::Asking;
        const QDBusMessage call = PortalScreenCast::propertyCall(QStringLiteral("version"));
        // The watcher deletes itself from its own finished handler. A call that fails or passes
        // 10000 ms carries no UInt, so it ends as No.
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 10000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher *done) {
            const QDBusMessage reply = done->reply();
            const QVariant value = reply.arguments().isEmpty()
                                       ? QVariant()
                                       : reply.arguments().constFirst().value<QDBusVariant>().variant();
            // A UInt version of 1 or more counts as offered. Version 0, another type or no
            // argument gives No.
            offer = value.userType() == QMetaType::UInt && value.toUInt() >= 1 ? Offer::Yes : Offer::No;
            done->deleteLater();
        });
    }
    return offer != Offer::No;
}

WaylandScreenShare::WaylandScreenShare(QObject *parent)
    : QObject(parent), m_portal(new PortalScreenCast(QDBusConnection::sessionBus(), this))
{
    // The desktop ended the cast (its own stop button, the window closed).
    connect(m_portal, &PortalScreenCast::closed, this, [this] {
        // Remembered so that a later start() refuses a stream whose node is gone. m_onEnded is
        // empty before start() and after stop(), so then nothing is called.
        m_closed = true;
        if (m_onEnded)
            m_onEnded();
    });
}

WaylandScreenShare::~WaylandScreenShare()
{
    // An fd that choose() got and start() never took is still owned here.
    stop();
    if (m_fd >= 0)
        ::close(m_fd);
}

QCoro::Task<QString> WaylandScreenShare::choose()
{
    // The portal call can outlast this object, so the guard is checked before any member is
    // touched after the await.
    QPointer<WaylandScreenShare> self(this);
    const ScreenCastStart started = co_await m_portal->start();
    if (!self) {
        // Nothing is left to own the fd the portal opened, so it is closed here.
        if (started.fd >= 0)
            ::close(started.fd);
        co_return QStringLiteral("the screen share was stopped");
    }
    if (started.outcome == ScreenCastStart::Outcome::Cancelled)
        co_return screenShareCancelled();
    if (started.outcome != ScreenCastStart::Outcome::Started)
        co_return started.error;
    // A second choose() replaces the earlier stream, which was never started.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = started.fd;
    m_node = started.stream.node;
    m_surface = started.stream.surface;
    co_return QString();
}

bool WaylandScreenShare::start(QSize bounds, int frameRate, std::shared_ptr<I420FrameSink> sink,
                               std::function<void()> onEnded, QString *error)
{
    if (m_fd < 0 || m_closed) {
        // Closed between the choice and here: its node is gone and would never be reported.
        if (error)
            *error = m_closed ? QStringLiteral("the screen cast was closed") : QStringLiteral("no screen cast was chosen");
        return false;
    }
    // A copy is kept for the portal's closed signal, and the original is moved into the capture
    // below.
    m_onEnded = onEnded;
    PipeWireCapture::Options options;
    options.fd = m_fd; // the capture owns it from here
    // Cleared so that neither the destructor nor a later choose() closes the fd the capture now
    // owns.
    m_fd = -1;
    options.node = m_node;
    options.bounds = bounds;
    options.frameRate = frameRate;
    m_capture = std::make_unique<PipeWireCapture>(options, std::move(sink), std::move(onEnded));
    return m_capture->start(error);
}

bool WaylandScreenShare::running() const { return m_capture && m_capture->running(); }

void WaylandScreenShare::stop()
{
    // Cleared first, so a closed signal that arrives during this teardown runs nothing.
    m_onEnded = nullptr;
    if (m_capture)
        m_capture->stop();
    m_portal->close();
}

} // namespace mirvane
