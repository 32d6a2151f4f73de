/*
 * Creates sessions and handoff codes. Each secret is written only as its digest, together with a
 * userId and an expiresAt in epoch seconds, and the plain value goes back to the caller.
 */
#include "auth/sessions.h"

#include "auth/jwt.h"
#include "auth/passwords.h"
#include "core/clock.h"
#include "core/service.h"
#include "users/user_records.h"

namespace mirvane::devservice {

namespace {
constexpr qint64 kRefreshLifetimeSeconds = 30 * 24 * 3600;
constexpr qint64 kHandoffLifetimeSeconds = 10 * 60;
} // namespace

QJsonObject issueSession(Service &service, const QString &userId)
{
    const QJsonObject user = findUser(service, userId);
    const qint64 now = nowSeconds();
    // The access-token lifetime comes from the service options; the refresh token's 30 days do not
    // depend on it.
    const QString accessToken = service.jwt().sign(QJsonObject{
        {"sub", userId},
        {"name", user.value("username")},
        {"iat", double(now)},
        {"exp", double(now + service.options().tokenLifetimeSeconds)},
        {"jti", newId()},
    });
    // 32 random bytes become 43 base64url characters. Only their digest is stored.
    const QString refreshToken = randomToken(32);
    service.state().table(QStringLiteral("refreshTokens")).put(QJsonObject{
        {"id", secretDigest(refreshToken)},
        {"userId", userId},
        {"expiresAt", double(now + kRefreshLifetimeSeconds)},
    });
    service.state().changed();
    return QJsonObject{{"accessToken", accessToken}, {"refreshToken", refreshToken}, {"user", selfUserRecord(user)}};
}

QString issueHandoffCode(Service &service, const QString &userId)
{
    // 24 random bytes become 32 base64url characters. The code expires ten minutes after it is
    // issued.
    const QString code = randomToken(24);
    service.state().table(QStringLiteral("handoffCodes")).put(QJsonObject{
        {"id", secretDigest(code)},
        {"userId", userId},
        {"expiresAt", double(nowSeconds() + kHandoffLifetimeSeconds)},
    });
    service.state().changed();
    return code;
}

} // namespace mirvane::devservice
