#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace mirvane::devservice {

// HS256 JSON web tokens (HMAC-SHA256 through libsodium).
class Jwt
{
public:
    explicit Jwt(QByteArray secret) : m_secret(std::move(secret)) {}

    QString sign(const QJsonObject &claims) const;
    // The claims of a token whose signature matches and whose `exp` lies after `now`.
    std::optional<QJsonObject> verify(const QString &token, qint64 now) const;
    // HMAC-SHA256 of any data under the same secret, as base64url text (signed addresses).
    QString signature(const QByteArray &data) const;

private:
    QByteArray m_secret;
};

} // namespace mirvane::devservice
