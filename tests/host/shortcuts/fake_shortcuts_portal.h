/*
 * Stands in for the desktop portal in tests. It owns the portal's well-known name on a session-bus
 * connection of its own, and at the portal path it exports either itself, with the GlobalShortcuts
 * slots, or an empty object. CreateSession and BindShortcuts each return a Request handle built
 * from the caller's unique name and its handle_token, then send the Response signal on that handle
 * from a zero-delay timer. Each bind is recorded in bindings, and activate()/deactivate() emit key
 * signals against a bound session. So publish() must come before the client's calls, and a bind
 * before any press.
 */
#pragma once
// A desktop portal for tests: org.freedesktop.portal.Desktop on a connection of its own,
// offering org.freedesktop.portal.GlobalShortcuts (or, with `offerShortcuts` false, only an
// unrelated interface). Requests answer through their Request handles as the real portal
// does; the test presses and releases bound shortcuts with activate()/deactivate().
#include "host/shortcuts/portal_shortcut_list.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>

namespace mirvane::testing {

// QDBusContext lets the slots read the calling message, which senderPathPart needs. The class info
// names the interface under which the slots and the version property are exported.
class FakeShortcutsPortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    // One BindShortcuts call as it arrived: the session path it named and the shortcuts it asked
    // for, without the added trigger_description.
    struct Binding {
        QString session;
        host::PortalShortcutList shortcuts;
    };

    // Each instance opens a session-bus connection under the given name, so the portal name is
    // owned by a connection other than the client's. The shortcut types are registered before any
    // call that carries them can arrive.
    explicit FakeShortcutsPortal(const QString &connectionName)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
        host::registerPortalShortcutTypes();
    }
    ~FakeShortcutsPortal() override { QDBusConnection::disconnectFromBus(m_bus.name()); }

    // With offerShortcuts false, the exported object is a bare QObject, so the path exists but
    // offers no GlobalShortcuts interface. The name is requested only if registering the object
    // succeeded, and either failure returns false.
    bool publish(bool offerShortcuts)
    {
        QObject *object = offerShortcuts ? static_cast<QObject *>(this) : &m_otherInterface;
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), object,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    uint version() const { return 1; }
    // Every bind, in arrival order; emitKey falls back to the last one's session.
    QList<Binding> bindings;
    // Counts CreateSession calls for the life of the fake; it is never reset.
    int sessionsCreated = 0;

    // On the last bound session unless another is named.
    void activate(const QString &id, const QString &session = {}) { emitKey(QStringLiteral("Activated"), id, session); }
    // Deactivated always names the last bound session.
    void deactivate(const QString &id) { emitKey(QStringLiteral("Deactivated"), id, {}); }

public slots:
    // The session path joins the caller's converted unique name and its session_handle_token. For
    // example, sender ':1.42' with token 't' gives .../session/1_42/t. The client learns it only
    // from the later Response, as session_handle.
    QDBusObjectPath CreateSession(const QVariantMap &options)
    {
        const QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                                    .arg(senderPathPart(), options.value(QStringLiteral("session_handle_token")).toString());
        ++sessionsCreated;
        QVariantMap results;
        results.insert(QStringLiteral("session_handle"), session);
        return answerLater(options, results);
    }

    // The unnamed string argument is ignored. Each shortcut is echoed back with
    // trigger_description set to its preferred_trigger.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath &session, const mirvane::host::PortalShortcutList &shortcuts,
                                  const QString &, const QVariantMap &options)
    {
        // Recorded before any reply, exactly as the client sent it.
        bindings.append(Binding{session.path(), shortcuts});
        host::PortalShortcutList bound;
        // The loop iterates by value, so the inserted property goes into a copy and the recorded
        // binding keeps the client's list unchanged.
        for (host::PortalShortcut shortcut : shortcuts) {
            shortcut.properties.insert(QStringLiteral("trigger_description"),
                                       shortcut.properties.value(QStringLiteral("preferred_trigger")));
            bound.append(shortcut);
        }
        QVariantMap results;
        results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
        return answerLater(options, results);
    }

private:
    // Reads the calling message, so it is valid only while a D-Bus call is being handled. The
    // leading ':' is dropped and dots become underscores; for example ':1.42' becomes '1_42'.
    QString senderPathPart() const
    {
        QString sender = message().service();
        return sender.remove(0, 1).replace(u'.', u'_');
    }

    // The Response comes after the method's reply, as from the real portal.
    QDBusObjectPath answerLater(const QVariantMap &options, const QVariantMap &results)
    {
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                   .arg(senderPathPart(), options.value(QStringLiteral("handle_token")).toString());
        // handle and results are captured by value because the lambda runs after this call has
        // returned.
        QTimer::singleShot(0, this, [this, handle, results] {
            QDBusMessage response =
                QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            // Response code 0 means success in the Request interface, followed by the results map.
            response << uint(0) << results;
            m_bus.send(response);
        });
        return QDBusObjectPath(handle);
    }

    // The arguments follow the GlobalShortcuts signals: session handle, shortcut id, a timestamp
    // (always 0 here) and an empty options map. With no session given, at least one bind must
    // already be recorded.
    void emitKey(const QString &name, const QString &id, const QString &session)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), name);
        signal << QVariant::fromValue(QDBusObjectPath(session.isEmpty() ? bindings.last().session : session)) << id << qulonglong(0) << QVariantMap();
        m_bus.send(signal);
    }

    // The fake's own connection; it carries the exported object, the owned name and every signal
    // sent.
    QDBusConnection m_bus;
    QObject m_otherInterface; // a portal object without the shortcuts interface
};

} // namespace mirvane::testing
