/*
 * Imitates the ScreenCast side of the desktop portal over its own named bus connection. The test
 * sets the public fields, calls publish(), and then the client drives CreateSession,
 * SelectSources, Start and OpenPipeWireRemote. Each request returns a Request path built from the
 * caller's unique name and its handle_token, then sends the Response signal from a zero-delay
 * timer. CreateSession binds the single `session` object at the new session path and remembers it
 * in lastSession, which closeSession later uses to emit Closed.
 */
#pragma once
// A desktop portal for tests: org.freedesktop.portal.Desktop on a connection of its own,
// offering org.freedesktop.portal.ScreenCast. Requests answer through their Request handles
// after the method's reply, as the real portal does; `startCode` is what the picker ends
// with (0 chosen, 1 cancelled, 2 failed). Sessions can be closed from the portal's side.
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QSize>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace mirvane::testing {

// One entry of a Start response's `streams` (a(ua{sv})).
struct FakeCastStream {
    // The PipeWire node id reported for the stream, paired with its a{sv} properties.
    uint node = 0;
    QVariantMap properties;
};
using FakeCastStreams = QList<FakeCastStream>;

} // namespace mirvane::testing

// Lets a QVariant hold a stream, which QVariant::fromValue needs in Start.
Q_DECLARE_METATYPE(mirvane::testing::FakeCastStream)

namespace mirvane::testing {

// Writes the stream as a (u a{sv}) structure, the element type of `streams`.
inline QDBusArgument &operator<<(QDBusArgument &argument, const FakeCastStream &stream)
{
    argument.beginStructure();
    argument << stream.node << stream.properties;
    argument.endStructure();
    return argument;
}

// The reading side, which qDBusRegisterMetaType requires alongside the writer.
inline const QDBusArgument &operator>>(const QDBusArgument &argument, FakeCastStream &stream)
{
    argument.beginStructure();
    argument >> stream.node >> stream.properties;
    argument.endStructure();
    return argument;
}

// A session object: the client closes it with Close.
class FakePortalSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    // Every session registered by CreateSession is this one object, so the count adds up across
    // sessions.
    int closes = 0;
public slots:
    void Close() { ++closes; }
};

class FakeScreenCastPortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.ScreenCast")
    Q_PROPERTY(uint version READ version)
    Q_PROPERTY(uint AvailableSourceTypes READ availableSourceTypes)
    Q_PROPERTY(uint AvailableCursorModes READ availableCursorModes)
public:
    // A separately named connection gives the portal its own unique name, so the client's calls
    // really cross the bus and message().service() reports the client.
    explicit FakeScreenCastPortal(const QString &connectionName)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
        // Registered before Start can wrap streams in a variant.
        qDBusRegisterMetaType<FakeCastStream>();
        qDBusRegisterMetaType<FakeCastStreams>();
    }
    ~FakeScreenCastPortal() override { QDBusConnection::disconnectFromBus(m_bus.name()); }

    bool publish()
    {
        // Registers the object before claiming the name, so callers find it once the name appears;
        // the && skips the name if registration fails.
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
               && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    uint version() const { return 4; }
    uint availableSourceTypes() const { return 1 | 2 | 4; }
    uint availableCursorModes() const { return 1 | 2; }

    uint startCode = 0;
    uint node = 42;
    int width = 1280;
    int height = 720;
    uint sourceType = 2;
    bool malformedStreams = false; // `streams` of the wrong type
    QString pipeWireSocket; // OpenPipeWireRemote connects there (else hands out /dev/null)
    QVariantMap selected;  // the last SelectSources options
    // Registered at each new session path, so its Close count spans all sessions.
    FakePortalSession session; // its Close count
    QString lastSession;

    // The portal ends the session (the desktop's own stop).
    void closeSession()
    {
        // Emits from the most recent CreateSession's path, so call it only after one.
        QDBusMessage closed = QDBusMessage::createSignal(lastSession, QStringLiteral("org.freedesktop.portal.Session"),
                                                         QStringLiteral("Closed"));
        closed << QVariantMap();
        m_bus.send(closed);
    }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap &options)
    {
        lastSession = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(senderPathPart(), options.value(QStringLiteral("session_handle_token")).toString());
        // Unregisters first so a repeated token can bind the path again.
        m_bus.unregisterObject(lastSession);
        m_bus.registerObject(lastSession, &session, QDBusConnection::ExportAllSlots);
        QVariantMap results;
        results.insert(QStringLiteral("session_handle"), lastSession);
        return answerLater(options, 0, results);
    }

    QDBusObjectPath SelectSources(const QDBusObjectPath &, const QVariantMap &options)
    {
        selected = options;
        return answerLater(options, 0, {});
    }

    QDBusObjectPath Start(const QDBusObjectPath &, const QString &, const QVariantMap &options)
    {
        QVariantMap properties;
        properties.insert(QStringLiteral("source_type"), sourceType);
        // QSize goes on the bus as (ii).
        properties.insert(QStringLiteral("size"), QSize(width, height)); // (ii)
        QVariantMap results;
        // A non-zero startCode leaves `streams` out; with the malformed flag set, a string stands
        // in for a(ua{sv}).
        if (startCode == 0 && malformedStreams)
            results.insert(QStringLiteral("streams"), QStringLiteral("not streams"));
        else if (startCode == 0)
            results.insert(QStringLiteral("streams"), QVariant::fromValue(FakeCastStreams{FakeCastStream{node, properties}}));
        return answerLater(options, startCode, results);
    }

    QDBusUnixFileDescriptor OpenPipeWireRemote(const QDBusObjectPath &, const QVariantMap &)
    {
        int fd = -1;
        if (pipeWireSocket.isEmpty()) {
            fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        } else {
            fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = pipeWireSocket.toLocal8Bit();
            // The copy stops one byte short, so the zeroed address keeps its terminating NUL.
            std::memcpy(address.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof(address.sun_path) - 1));
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        }
        QDBusUnixFileDescriptor remote(fd); // duplicates it
        ::close(fd);
        return remote;
    }

private:
    QString senderPathPart() const
    {
        // A unique name such as ":1.42" becomes "1_42"; message() is only valid during a bus call,
        // so use this only from slots invoked over D-Bus.
        QString sender = message().service();
        return sender.remove(0, 1).replace(u'.', u'_');
    }

    QDBusObjectPath answerLater(const QVariantMap &options, uint code, const QVariantMap &results)
    {
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                   .arg(senderPathPart(), options.value(QStringLiteral("handle_token")).toString());
        // Deferring the signal lets the method's reply, carrying the handle, go out first; the
        // lambda copies everything it needs because it runs later.
        QTimer::singleShot(0, this, [this, handle, code, results] {
            QDBusMessage response = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                               QStringLiteral("Response"));
            // Response carries (u a{sv}): the code, then the results.
            response << code << results;
            m_bus.send(response);
        });
        return QDBusObjectPath(handle);
    }

    QDBusConnection m_bus;
};

} // namespace mirvane::testing
