/*
 * Drives the desktop portal's ScreenCast interface over D-Bus with coroutines. `start` checks the
 * portal's version and creates a session. Then `selectAndStart` asks for sources, starts the
 * picker and opens the PipeWire remote, returning the stream and a duplicated descriptor.
 * Request-style calls go through `ask`, which listens for the portal's Response before sending. A
 * generation counter bumped by `close`, together with a QPointer to the object, lets every step
 * after an await notice that the cast was closed or the object destroyed, and fail instead.
 */
#include "client/voice/capture/wayland/portal_screen_cast.h"

#include <QCoroDBusPendingCall>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QPointer>

#include <fcntl.h>

namespace mirvane {

namespace {

const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
constexpr int callTimeoutMs = 10000;
// CreateSession and SelectSources answers may take this long; Start waits pickerTimeout instead,
// since the picker is shown there.
constexpr std::chrono::seconds answerTimeout{30};
// Bit flags, ORed into masks and tested against the portal's AvailableSourceTypes and
// AvailableCursorModes.
constexpr uint sourceMonitor = 1;
constexpr uint sourceWindow = 2;
constexpr uint cursorEmbedded = 2;

// The object path in a method reply's first argument, or empty for an error reply or one without
// arguments.
QString replyPath(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

// The first argument of a Properties.Get reply as a uint. Errors, empty replies and variants of
// any other type all give 0, which callers read as nothing offered.
uint replyUint(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return value.userType() == QMetaType::UInt ? value.toUInt() : 0;
}

} // namespace

// Builds a Properties.Get for one property of the ScreenCast interface; used by `version` and
// `selectAndStart`.
QDBusMessage PortalScreenCast::propertyCall(const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(PortalScreenCast::serviceName),
                                                       QLatin1String(PortalScreenCast::objectPath),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QLatin1String(PortalScreenCast::interfaceName) << name;
    return call;
}

namespace {

ScreenCastStart failed(const QString &why)
{
    ScreenCastStart result;
    result.error = why;
    return result;
}

} // namespace

PortalScreenCast::PortalScreenCast(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus)) {}

PortalScreenCast::~PortalScreenCast() { close(); }

QDBusMessage PortalScreenCast::portalCall(const QString &method) const
{
    return QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
                                          QLatin1String(interfaceName), method);
}

// Tokens never repeat for this object's lifetime, so one request's Response is never taken for
// another's.
QString PortalScreenCast::nextToken() { return QStringLiteral("mirvane_cast%1").arg(++m_tokens); }

QCoro::Task<uint> PortalScreenCast::version()
{
    const QDBusMessage call = propertyCall(QStringLiteral("version"));
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    co_return replyUint(reply);
}

QCoro::Task<PortalScreenCast::Answer> PortalScreenCast::ask(QDBusMessage call, QString token,
                                                             std::chrono::milliseconds timeout)
{
    // Listening before the call: the answer may come right after the reply.
    PortalRequest request(m_bus, QLatin1String(serviceName), token);
    // Recorded so `close` can abandon this wait while the coroutine is suspended.
    m_request = &request;
    QPointer<PortalScreenCast> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    // The object may have been destroyed while the call was pending; if so, nothing of it is
    // touched.
    if (!self)
        co_return Answer{};
    // An error reply, or a reply without a handle, gives a default Answer without waiting for a
    // Response.
    const QString handle = replyPath(reply);
    if (handle.isEmpty())
        co_return Answer{};
    request.follow(handle); // older portals name a handle of their own
    const Answer answer = co_await request.answer(timeout);
    co_return answer;
}

QCoro::Task<ScreenCastStart> PortalScreenCast::start()
{
    // Closes any earlier session and bumps the generation, so steps still pending from an older
    // start see themselves as stale.
    close();
    const quint64 generation = m_generation;
    QPointer<PortalScreenCast> self(this);
    const uint offered = co_await version();
    // After each await the object may be gone, or closed meanwhile; either way the start fails
    // without touching a newer session.
    if (!self || generation != m_generation)
        co_return failed(QStringLiteral("the screen cast was closed"));
    // Zero also covers an error reply or a property of another type, since replyUint returns 0 for
    // those.
    if (offered == 0)
        co_return failed(QStringLiteral("the desktop portal offers no screen cast"));

    QVariantMap options;
    // The first token names the request that `ask` listens for; the second names the session.
    const QString token = nextToken();
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("session_handle_token"), nextToken());
    QDBusMessage call = portalCall(QStringLiteral("CreateSession"));
    call << options;
    const Answer created = co_await ask(call, token, answerTimeout);
    if (!self || generation != m_generation)
        co_return failed(QStringLiteral("the screen cast was closed"));
    const QVariant sessionHandle = created.results.value(QStringLiteral("session_handle"));
    // The portal documents a string; some portals send an object path.
    QString session = sessionHandle.userType() == qMetaTypeId<QDBusObjectPath>()
                          ? sessionHandle.value<QDBusObjectPath>().path()
                          : sessionHandle.toString();
    // A nonzero code, an empty handle, or one that does not come out of QDBusObjectPath as a path
    // starting with '/' counts as a refusal.
    if (created.code != 0 || session.isEmpty() || !QDBusObjectPath(session).path().startsWith(u'/'))
        co_return failed(QStringLiteral("the screen cast session was refused"));
    // Stored before sources are selected, so a `close` from here on also closes the session on the
    // portal.
    m_session = session;
    // Subscribed only once a session exists; `close` and `onSessionClosed` both drop the
    // subscription.
    m_bus.connect(QLatin1String(serviceName), m_session, sessionInterface, QStringLiteral("Closed"), this,
                  SLOT(onSessionClosed()));
    ScreenCastStart result = co_await selectAndStart(offered);
    if (!self)
        co_return failed(QStringLiteral("the screen cast was closed"));
    // A descriptor already opened for a superseded start is closed here instead of being returned.
    if (generation != m_generation && result.fd >= 0) {
        ::close(result.fd);
        co_return failed(QStringLiteral("the screen cast was closed"));
    }
    // Any outcome but Started, a cancel included, closes the session on the portal.
    if (result.outcome != ScreenCastStart::Outcome::Started)
        close();
    co_return result;
}

QCoro::Task<ScreenCastStart> PortalScreenCast::selectAndStart(uint version)
{
    const quint64 generation = m_generation;
    const QString session = m_session;
    QPointer<PortalScreenCast> self(this);
    // Captures by reference, so it rereads m_generation after each await.
    const auto stale = [&] { return !self || generation != m_generation; };

    const QDBusMessage typesCall = propertyCall(QStringLiteral("AvailableSourceTypes"));
    const QDBusMessage typesReply = co_await m_bus.asyncCall(typesCall, callTimeoutMs);
    if (stale())
        co_return failed(QStringLiteral("the screen cast was closed"));
    const uint available = replyUint(typesReply);
    // If the portal reports no types (or the property is unreadable), monitors are asked for.
    // Otherwise only the monitor and window bits are kept, so 7 becomes 3.
    const uint types = available == 0 ? sourceMonitor : (available & (sourceMonitor | sourceWindow));
    if (types == 0)
        co_return failed(QStringLiteral("the desktop portal offers neither screens nor windows"));

    QVariantMap select;
    const QString selectToken = nextToken();
    select.insert(QStringLiteral("handle_token"), selectToken);
    select.insert(QStringLiteral("types"), types);
    // Asks for a single source; `firstScreenCastStream` reads the first entry of the answer.
    select.insert(QStringLiteral("multiple"), false);
    // Cursor modes are queried only from version 2 on, and the embedded cursor is asked for only
    // when the portal lists that mode.
    if (version >= 2) {
        const QDBusMessage cursorCall = propertyCall(QStringLiteral("AvailableCursorModes"));
        const QDBusMessage cursorReply = co_await m_bus.asyncCall(cursorCall, callTimeoutMs);
        if (stale())
            co_return failed(QStringLiteral("the screen cast was closed"));
        if (replyUint(cursorReply) & cursorEmbedded)
            select.insert(QStringLiteral("cursor_mode"), cursorEmbedded);
    }
    if (version >= 4)
        select.insert(QStringLiteral("persist_mode"), uint(0)); // nothing is remembered
    QDBusMessage selectCall = portalCall(QStringLiteral("SelectSources"));
    selectCall << QVariant::fromValue(QDBusObjectPath(session)) << select;
    const Answer selected = co_await ask(selectCall, selectToken, answerTimeout);
    if (stale())
        co_return failed(QStringLiteral("the screen cast was closed"));
    if (selected.code != 0)
        co_return failed(QStringLiteral("the screen cast sources were refused"));

    QVariantMap startOptions;
    const QString startToken = nextToken();
    startOptions.insert(QStringLiteral("handle_token"), startToken);
    QDBusMessage startCall = portalCall(QStringLiteral("Start"));
    // The empty string is the parent window argument.
    startCall << QVariant::fromValue(QDBusObjectPath(session)) << QString() << startOptions;
    const Answer started = co_await ask(startCall, startToken, pickerTimeout);
    if (stale())
        co_return failed(QStringLiteral("the screen cast was closed"));
    // Code 1 is reported as Cancelled rather than as an error.
    if (started.code == 1) {
        ScreenCastStart cancelled;
        cancelled.outcome = ScreenCastStart::Outcome::Cancelled; // the user closed the picker
        co_return cancelled;
    }
    if (started.code != 0)
        co_return failed(QStringLiteral("the screen cast did not start"));
    const std::optional<ScreenCastStream> stream = firstScreenCastStream(started.results.value(QStringLiteral("streams")));
    if (!stream)
        co_return failed(QStringLiteral("the screen cast started without a stream"));

    QDBusMessage remoteCall = portalCall(QStringLiteral("OpenPipeWireRemote"));
    remoteCall << QVariant::fromValue(QDBusObjectPath(session)) << QVariantMap();
    // A plain method call rather than a request: the descriptor comes in the reply itself.
    const QDBusMessage remote = co_await m_bus.asyncCall(remoteCall, callTimeoutMs);
    if (stale())
        co_return failed(QStringLiteral("the screen cast was closed"));
    if (remote.type() != QDBusMessage::ReplyMessage || remote.arguments().isEmpty())
        co_return failed(QStringLiteral("the screen cast stream cannot be opened"));
    const QDBusUnixFileDescriptor fd = remote.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    if (!fd.isValid())
        co_return failed(QStringLiteral("the screen cast stream cannot be opened"));
    ScreenCastStart result;
    result.outcome = ScreenCastStart::Outcome::Started;
    result.stream = *stream;
    // F_DUPFD_CLOEXEC with a minimum of 3 keeps the copy off the standard descriptors and closed
    // across exec.
    result.fd = fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3); // ours past the message
    if (result.fd < 0)
        co_return failed(QStringLiteral("the screen cast stream cannot be opened"));
    co_return result;
}

// Runs when the portal closes the session on its own. A session already cleared by `close` is
// ignored, so `closed` is emitted at most once per session.
void PortalScreenCast::onSessionClosed()
{
    if (m_session.isEmpty())
        return;
    m_bus.disconnect(QLatin1String(serviceName), m_session, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(onSessionClosed()));
    m_session.clear();
    emit closed();
}

void PortalScreenCast::close()
{
    // Bumped first, so every pending step of `start` turns stale even when no session exists yet.
    ++m_generation;
    // A request still waiting ends now rather than at its timeout.
    if (m_request)
        m_request->abandon();
    if (m_session.isEmpty())
        return;
    m_bus.disconnect(QLatin1String(serviceName), m_session, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(onSessionClosed()));
    const QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(serviceName), m_session, sessionInterface,
                                                             QStringLiteral("Close"));
    // Not awaited: the reply is ignored and the session is forgotten at once.
    m_bus.asyncCall(call, callTimeoutMs);
    m_session.clear();
}

} // namespace mirvane
