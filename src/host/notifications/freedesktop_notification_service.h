#pragma once
#include "client/host/host_services.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <memory>

namespace mirvane {

// Desktop notifications through org.freedesktop.Notifications on the session bus, in
// the shapes of HostServices so that the host's services can hand calls straight on.
// Permission is granted wherever the service answers; actions need its "actions"
// capability. Only activations of notifications shown by this object are reported.
class FreedesktopNotificationService final : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

    explicit FreedesktopNotificationService(QDBusConnection bus = QDBusConnection::sessionBus(),
                                            QObject *parent = nullptr);

    QCoro::Task<std::optional<bool>> isPermissionGranted();
    // "granted" or "denied": there is nothing to ask on this platform.
    QCoro::Task<std::optional<QString>> requestPermission();
    // False when the service cannot show actions.
    QCoro::Task<bool> registerActionTypes(QList<NotificationActionType> types);
    QCoro::Task<bool> show(DesktopNotification notification);
    // The callback gets {"title", "body", "extra", "actionId"} of the activated notification.
    Unsubscribe onAction(std::function<void(const QJsonObject &)> callback);

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    using Callback = std::function<void(const QJsonObject &)>;

    // Asks the service what it can do; none when it does not answer.
    QCoro::Task<std::optional<QStringList>> fetchCapabilities();
    void closeNotification(uint id);

    QDBusConnection m_bus;
    bool m_subscribed = false;
    QStringList m_capabilities;
    QHash<QString, QList<NotificationAction>> m_actionTypes;
    // What was shown, by the service's id, as handed to an action callback.
    QHash<uint, std::pair<QJsonObject, bool>> m_shown; // {notification, autoCancel}
    // Shared so that an Unsubscribe called after this object is gone does nothing.
    std::shared_ptr<QHash<quint64, Callback>> m_callbacks = std::make_shared<QHash<quint64, Callback>>();
    quint64 m_nextCallback = 0;
};

} // namespace mirvane
