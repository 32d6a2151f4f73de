#pragma once

#include <QJsonObject>
#include <QStringList>

namespace mirvane::devservice {

class Service;

QJsonObject conversationSummary(Service &service, const QJsonObject &conversation);
QStringList conversationMemberIds(const QJsonObject &conversation);
// A new conversation row (stored), direct or group.
QJsonObject createConversation(Service &service, const QString &type, const QString &ownerId,
                               const QStringList &memberIds, const QJsonValue &name);
// ConversationUpdated to every member.
void announceConversation(Service &service, const QJsonObject &conversation);

} // namespace mirvane::devservice
