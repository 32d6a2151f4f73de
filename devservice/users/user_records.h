#pragma once

#include <QJsonObject>
#include <QString>

namespace mirvane::devservice {

class Service;

QString normalizedPresence(const QString &status);
// The presence others see: offline while the user has no hub connection (unless the user is a
// demo person marked `fixedPresence`, who never connects).
QString presenceOf(Service &service, const QJsonObject &user);

// The signed-in user's own record (User).
QJsonObject selfUserRecord(const QJsonObject &user);
// {userId, username, displayName, avatarUrl, status}: the shape many records embed.
QJsonObject userSummary(Service &service, const QJsonObject &user);

QJsonObject findUser(Service &service, const QString &userId);

} // namespace mirvane::devservice
