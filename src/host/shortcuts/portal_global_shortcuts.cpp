/*
 * Binds shortcuts through the desktop portal's GlobalShortcuts interface over D-Bus and passes on
 * its Activated and Deactivated signals, as activated and deactivated, only for the bound session.
 * bind first closes any current session, then awaits createSession and then bindInSession. Each of
 * those sends a method call, then waits through a PortalRequest for the portal's Response and its
 * results. The counter m_binding is raised by every bind and close, so a coroutine that resumes
 * after a newer bind or a close closes the session it made instead of keeping it. After every
 * await a QPointer check returns early if the object was destroyed while suspended.
 */
#include "host/shortcuts/portal_global_shortcuts.h"

#include "host/shortcuts/accelerator.h"
#include "client/portal/portal_request.h"
#include "host/shortcuts/portal_shortcut_list.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPointer>
#include <QSet>
#include <memory>

namespace mirvane::host {

namespace {

const QString activatedSignal = QStringLiteral("Activated");
const QString deactivatedSignal = QStringLiteral("Deactivated");
// Limit in milliseconds for the method reply alone; the user's answer is covered by answerTimeout.
constexpr int callTimeoutMs = 5000;
// Binding may show the desktop's own dialog, where the user confirms or changes the keys.
constexpr std::chrono::minutes answerTimeout{3};

QDBusMessage portalCall(const QString &interface, const QString &method)
{
    // Every call here goes to the portal's fixed service and object; closeSession builds its own
    // message because a session is an object of its own.
    return QDBusMessage::createMethodCall(QLatin1String(PortalGlobalShortcuts::serviceName),
                                          QLatin1String(PortalGlobalShortcuts::objectPath), interface, method);
}

// The handle named in a method reply (an object path), empty on an error reply.
QString replyHandle(const QDBusMessage &reply)
{
    // The first argument of a method reply is the request handle; an error reply yields an empty
    // string, which callers treat as failure.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

// "session_handle" is a string in the portal's documents and an object path in some
// implementations: either is taken.
QString sessionHandleOf(const QVariantMap &results)
{
    const QVariant value = results.value(QStringLiteral("session_handle"));
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    const QString text = value.toString();
    // A string that is not a path gives an empty result, so createSession fails instead of storing
    // a handle that no signal would ever match.
    return text.startsWith(u'/') ? text : QString();
}

} // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
    // Registration has to come before the shortcut list is marshalled in bindInSession and before
    // replies are decoded.
    registerPortalShortcutTypes();
    const QString service = QLatin1String(serviceName);
    const QString path = QLatin1String(objectPath);
    const QString interface = QLatin1String(interfaceName);
    // The && stops at the first failed connect; the object is still built, but no key signals will
    // arrive.
    const bool listening =
        m_bus.connect(service, path, interface, activatedSignal, this,
                      SLOT(onActivated(QDBusMessage))) &&
        m_bus.connect(service, path, interface, deactivatedSignal, this,
                      SLOT(onDeactivated(QDBusMessage)));
    if (!listening)
        qWarning("global shortcuts: cannot listen to the desktop portal's key signals");
}

// Closing the session on destruction makes the portal release the keys; close only sends a message
// and waits for nothing.
PortalGlobalShortcuts::~PortalGlobalShortcuts() { close(); }

QCoro::Task<uint> PortalGlobalShortcuts::version()
{
    // The first answer is cached even when it is 0 after an error, so a failed lookup is not
    // retried.
    if (m_version)
        co_return *m_version;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QLatin1String(interfaceName) << QStringLiteral("version");
    QPointer<PortalGlobalShortcuts> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    // On destruction 0 is returned without touching the cache.
    if (!self)
        co_return 0u;
    uint found = 0;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        found = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
    m_version = found;
    co_return found;
}

QString PortalGlobalShortcuts::nextToken()
{
    // For pid 4242 and m_tokens at 0 the two tokens of one CreateSession are "mirvane_4242_1" and
    // "mirvane_4242_2"; the pre-increment keeps every token of this process distinct.
    return QStringLiteral("mirvane_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_tokens);
}

QCoro::Task<std::optional<QString>> PortalGlobalShortcuts::createSession()
{
    const QString token = nextToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("session_handle_token"), nextToken());
    QDBusMessage call = portalCall(QLatin1String(interfaceName), QStringLiteral("CreateSession"));
    call << options;
    // The request listens on the path predicted from the token before the call is sent, so a
    // Response that comes before the method reply is not missed.
    auto request = std::make_unique<PortalRequest>(m_bus, QLatin1String(serviceName), token);
    QPointer<PortalGlobalShortcuts> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    const QString handle = replyHandle(reply);
    if (!self || handle.isEmpty())
        co_return std::nullopt;
    // Moves the listening to the handle the portal actually returned, in case it differs from the
    // predicted one.
    request->follow(handle);
    // nullopt covers a timeout after answerTimeout, a non-zero response code and destruction of
    // the request.
    const std::optional<QVariantMap> results = co_await request->results(answerTimeout);
    if (!self || !results)
        co_return std::nullopt;
    const QString session = sessionHandleOf(*results);
    if (session.isEmpty())
        co_return std::nullopt;
    co_return session;
}

QCoro::Task<bool> PortalGlobalShortcuts::bindInSession(QString session, QStringList shortcuts)
{
    // Any text Accelerator cannot parse fails the whole bind before anything is sent.
    PortalShortcutList wanted;
    for (const QString &shortcut : shortcuts) {
        const std::optional<Accelerator> accelerator = Accelerator::parse(shortcut);
        if (!accelerator)
            co_return false;
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), QStringLiteral("Push to talk (%1)").arg(shortcut));
        properties.insert(QStringLiteral("preferred_trigger"), accelerator->portalTrigger());
        wanted.append(PortalShortcut{shortcut, properties});
    }
    const QString token = nextToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = portalCall(QLatin1String(interfaceName), QStringLiteral("BindShortcuts"));
    // BindShortcuts takes the session path, the list, a parent window identifier (empty here: no
    // parent window) and the options.
    call << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(wanted) << QString() << options;
    auto request = std::make_unique<PortalRequest>(m_bus, QLatin1String(serviceName), token);
    QPointer<PortalGlobalShortcuts> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    const QString handle = replyHandle(reply);
    if (!self || handle.isEmpty())
        co_return false;
    request->follow(handle);
    const std::optional<QVariantMap> results = co_await request->results(answerTimeout);
    if (!self || !results)
        co_return false;
    // Every shortcut asked for must be among those the portal bound.
    QSet<QString> bound;
    // portalShortcutsFrom gives an empty list for an unexpected type, so a malformed answer fails
    // every asked-for shortcut; extra ids the portal reports are ignored.
    for (const PortalShortcut &shortcut : portalShortcutsFrom(results->value(QStringLiteral("shortcuts"))))
        bound.insert(shortcut.id);
    for (const QString &shortcut : shortcuts) {
        if (!bound.contains(shortcut))
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> PortalGlobalShortcuts::bind(QStringList shortcuts)
{
    // Closing first means nothing from the old set stays bound while the new bind is pending or if
    // it fails.
    close();
    // close has already raised the counter; raising it again gives this call its own value to
    // compare after each await.
    const quint64 binding = ++m_binding;
    // An empty set binds nothing and still succeeds, leaving no session.
    if (shortcuts.isEmpty())
        co_return true;
    QPointer<PortalGlobalShortcuts> self(this);
    const std::optional<QString> session = co_await createSession();
    if (!self)
        co_return false;
    if (!session)
        co_return false;
    // Example: this bind holds 2, and a later bind raises m_binding to 4 while this one waits; 2
    // != 4, so this session is closed and dropped.
    if (binding != m_binding) { // a newer bind or a close came first
        closeSession(*session);
        co_return false;
    }
    const bool bound = co_await bindInSession(*session, shortcuts);
    if (!self)
        co_return false;
    // This also catches a close or newer bind that ran while bindInSession was waiting.
    if (!bound || binding != m_binding) {
        closeSession(*session);
        co_return false;
    }
    // Only now does the session pass keyOfCurrentSession, so signals arrive only for a fully bound
    // set.
    m_session = *session;
    co_return true;
}

void PortalGlobalShortcuts::close()
{
    // The counter is raised even with no session, so a bind still in flight drops the session it
    // gets.
    ++m_binding;
    if (m_session.isEmpty())
        return;
    closeSession(m_session);
    m_session.clear();
}

void PortalGlobalShortcuts::closeSession(const QString &session)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(serviceName), session,
                                                             QStringLiteral("org.freedesktop.portal.Session"),
                                                             QStringLiteral("Close"));
    // Sent without waiting for a reply, so it can run from the destructor.
    m_bus.send(call);
}

void PortalGlobalShortcuts::onActivated(const QDBusMessage &signal)
{
    if (const std::optional<QString> id = keyOfCurrentSession(signal))
        emit activated(*id);
}

void PortalGlobalShortcuts::onDeactivated(const QDBusMessage &signal)
{
    if (const std::optional<QString> id = keyOfCurrentSession(signal))
        emit deactivated(*id);
}

// The shortcut id of an Activated/Deactivated signal (session, id, timestamp, options) for
// the bound session; nullopt for any other session or a malformed signal.
std::optional<QString> PortalGlobalShortcuts::keyOfCurrentSession(const QDBusMessage &signal) const
{
    const QList<QVariant> arguments = signal.arguments();
    // Only the session path and the id are read; the timestamp and options are not checked.
    if (m_session.isEmpty() || arguments.size() < 2 || arguments.at(0).userType() != qMetaTypeId<QDBusObjectPath>() ||
        arguments.at(1).userType() != QMetaType::QString)
        return std::nullopt;
    if (arguments.at(0).value<QDBusObjectPath>().path() != m_session)
        return std::nullopt;
    return arguments.at(1).toString();
}

} // namespace mirvane::host
