#pragma once
#include "client/notifications/desktop_notification_service.h"

#include <QDBusConnection>
#include <QHash>
#include <QStringList>

namespace mirvane {

// Desktop notifications through org.freedesktop.Notifications on the session bus.
// Permission is granted wherever the service answers; actions need its "actions"
// capability. Only activations of notifications shown by this object are reported.
class FreedesktopNotificationService final : public DesktopNotificationService {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

    explicit FreedesktopNotificationService(QDBusConnection bus = QDBusConnection::sessionBus(),
                                            QObject *parent = nullptr);

    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<bool> registerActionType(QString typeId, QList<NotificationAction> actions) override;
    QCoro::Task<bool> show(DesktopNotificationRequest request) override;

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Shown {
        QJsonObject extra;
        bool autoCancel = true;
    };

    // Asks the service what it can do; none when it does not answer.
    QCoro::Task<std::optional<QStringList>> fetchCapabilities();
    void closeNotification(uint id);

    QDBusConnection m_bus;
    bool m_subscribed = false;
    QStringList m_capabilities;
    QHash<QString, QList<NotificationAction>> m_actionTypes;
    QHash<uint, Shown> m_shown;
};

} // namespace mirvane
