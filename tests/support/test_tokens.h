/*
 * Builds made-up JWTs and auth replies for tests. A token is a fixed header and a JSON payload,
 * each base64url-encoded without padding, joined by dots with a constant last segment, so only the
 * payload claims vary. jwtExpiringIn sets exp from the wall clock, and makeAuthReply pairs two
 * tokens with a fixed user object.
 */
#pragma once
// JWTs and auth replies made up in tests.
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace mirvane::test {

inline QByteArray base64Url(const QByteArray &bytes)
{
    // URL-safe alphabet with trailing '=' dropped, as JWT segments use.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A token whose payload carries `exp` (when given) and a `sub` naming it.
inline QString makeJwt(std::optional<double> exp, const QString &subject = QStringLiteral("user"))
{
    QJsonObject payload{{QStringLiteral("sub"), subject}};
    // Without exp, the payload carries only sub.
    if (exp)
        payload.insert(QStringLiteral("exp"), *exp);
    return QString::fromLatin1(base64Url(R"({"alg":"HS256","typ":"JWT"})") + '.' +
                               base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + ".c2lnbmF0dXJl");
}

// Dividing by 1000.0 keeps the millisecond fraction.
inline double nowSeconds() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }

// A token that expires `seconds` from now.
inline QString jwtExpiringIn(double seconds, const QString &subject = QStringLiteral("user"))
{
    // The cast truncates to whole seconds, e.g. now 1000.7 plus 60 gives exp 1060.
    return makeJwt(static_cast<qint64>(nowSeconds() + seconds), subject);
}

inline QJsonObject makeAuthReply(const QString &accessToken, const QString &refreshToken,
                                 const QString &userName = QStringLiteral("ada"))
{
    return QJsonObject{{QStringLiteral("accessToken"), accessToken},
                       {QStringLiteral("refreshToken"), refreshToken},
                       {QStringLiteral("user"),
                        QJsonObject{{QStringLiteral("id"), QStringLiteral("6f1c2e0a-1b2c-4d5e-8f90-0123456789ab")},
                                    {QStringLiteral("username"), userName}}}};
}

} // namespace mirvane::test
