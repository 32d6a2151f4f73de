#pragma once

#include <QJsonObject>
#include <QString>

namespace mirvane::devservice {

class Service;

bool hasBlocked(Service &service, const QString &blockerId, const QString &blockedId);
bool isBlockedEitherWay(Service &service, const QString &a, const QString &b);
// The friendship row between two users in any state, else empty.
QJsonObject friendshipBetween(Service &service, const QString &a, const QString &b);
bool areFriends(Service &service, const QString &a, const QString &b);
// The direct conversation of two users, else empty.
QJsonObject directConversation(Service &service, const QString &a, const QString &b);

} // namespace mirvane::devservice
