#pragma once

#include <QJsonObject>
#include <QString>

namespace mirvane::devservice {

class Service;

// Auth reply {accessToken, refreshToken, user} for a user; stores the refresh token's digest.
QJsonObject issueSession(Service &service, const QString &userId);
// A one-use code that /auth/handoff/exchange turns into a session; valid for ten minutes.
QString issueHandoffCode(Service &service, const QString &userId);

} // namespace mirvane::devservice
