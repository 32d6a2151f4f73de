#pragma once

#include <QJsonObject>
#include <QString>

namespace mirvane::devservice {

class Service;

// Stores a notification for the recipient and pushes it with the new counts. `fields` holds the
// Notification members that apply (ids, names, title, body); `actorId` is who caused it.
void notify(Service &service, const QString &recipientId, const QString &type, const QString &actorId,
            QJsonObject fields);
void pushNotificationCounts(Service &service, const QString &userId);

void registerNotificationRoutes(Service &service);

} // namespace mirvane::devservice
