#pragma once
// A notification daemon for tests: owns org.freedesktop.Notifications on its own bus
// connection, records every call and emits ActionInvoked on request.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace mirvane::test {

struct NotifyCall {
    uint id = 0;
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    int expireTimeout = 0;
};

class TestNotificationDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    QList<NotifyCall> calls;
    QList<uint> closed;

    // Connects under its own name so that the program under test sees another peer.
    explicit TestNotificationDaemon(const QString &connectionName = QStringLiteral("test-notification-daemon"))
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
    }
    ~TestNotificationDaemon() override { QDBusConnection::disconnectFromBus(m_bus.name()); }

    bool start()
    {
        return m_bus.registerObject(path(), this, QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // Sends ActionInvoked from this connection (the service owner, unless start() was skipped).
    void invokeAction(uint id, const QString &actionKey)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(path(), QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << actionKey;
        m_bus.send(signal);
    }

    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }

public slots:
    QStringList GetCapabilities() { return capabilities; }

    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &, int expireTimeout)
    {
        NotifyCall call{m_nextId++, appName, replacesId, icon, summary, body, actions, expireTimeout};
        calls << call;
        return call.id;
    }

    void CloseNotification(uint id) { closed << id; }

private:
    QDBusConnection m_bus;
    uint m_nextId = 1;
};

} // namespace mirvane::test
