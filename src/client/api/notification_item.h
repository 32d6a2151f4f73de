#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace mirvane {

// The category a service notification type falls into (channelTag, reply, reaction,
// friendRequest, friendAccepted, conversation, conversationVoicePing, else system).
QString notificationCategory(const QString &serviceType);

// A service Notification as the notification centre keeps it: ids and names copied,
// the actor flattened, `preview` = `body`, `rawType` = the service type and `type`
// = its category. Members of the wrong type read as null (ids, names) or empty.
QJsonObject notificationItemFromRecord(const QJsonObject &notification);

// A notification list reply: a bare list or {notifications: list}; anything else is empty.
QList<QJsonObject> notificationItemsFromReply(const QJsonValue &body);

} // namespace mirvane
