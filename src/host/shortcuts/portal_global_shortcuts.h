#pragma once
#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace mirvane::host {

// Global shortcuts through the desktop portal (org.freedesktop.portal.GlobalShortcuts), the
// way to take keys on Wayland. Each binding is a session of its own: the portal binds a
// session's shortcuts once, so a changed set opens a new session and closes the old one.
// The shortcut ids are the shortcut texts; the preferred trigger comes from the text.
class PortalGlobalShortcuts final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.freedesktop.portal.Desktop";
    static constexpr const char *objectPath = "/org/freedesktop/portal/desktop";
    static constexpr const char *interfaceName = "org.freedesktop.portal.GlobalShortcuts";

    explicit PortalGlobalShortcuts(QDBusConnection bus, QObject *parent = nullptr);
    ~PortalGlobalShortcuts() override;

    // The interface's version, 0 when the portal does not offer it (asked once).
    QCoro::Task<uint> version();
    // Binds exactly `shortcuts` in a new session (the old one is closed). True when the
    // portal took every one of them; false leaves nothing bound.
    QCoro::Task<bool> bind(QStringList shortcuts);
    // Closes the session: nothing stays bound.
    void close();

signals:
    void activated(const QString &shortcut);
    void deactivated(const QString &shortcut);

private slots:
    void onActivated(const QDBusMessage &signal);
    void onDeactivated(const QDBusMessage &signal);

private:
    std::optional<QString> keyOfCurrentSession(const QDBusMessage &signal) const;
    QString nextToken();
    QCoro::Task<std::optional<QString>> createSession();
    QCoro::Task<bool> bindInSession(QString session, QStringList shortcuts);
    void closeSession(const QString &session);

    QDBusConnection m_bus;
    std::optional<uint> m_version;
    QString m_session;   // the bound session, empty when none
    quint64 m_binding = 0; // counts binds: an answer for an older one is dropped
    quint64 m_tokens = 0;
};

} // namespace mirvane::host
