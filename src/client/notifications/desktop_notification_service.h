#pragma once
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

namespace mirvane {

struct NotificationAction {
    QString id;
    QString title;
};

struct DesktopNotificationRequest {
    QString title;
    QString body;
    // Handed back with an action performed on this notification.
    QJsonObject extra;
    // A registered action type, or empty for none.
    QString actionTypeId;
    // Dismiss the notification once an action was performed on it.
    bool autoCancel = true;
};

// The host's desktop notification service. Every call reports failure as false and
// never throws.
class DesktopNotificationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<bool> isPermissionGranted() = 0;
    // Whether permission is granted once asked.
    virtual QCoro::Task<bool> requestPermission() = 0;
    // False when the platform cannot show these actions.
    virtual QCoro::Task<bool> registerActionType(QString typeId, QList<NotificationAction> actions) = 0;
    virtual QCoro::Task<bool> show(DesktopNotificationRequest request) = 0;

signals:
    // The user picked an action on one of the notifications shown by this service.
    void actionPerformed(const QString &actionId, const QJsonObject &extra);
};

} // namespace mirvane
