/*
 * Reads a JWT's expiry claim without checking the signature and judges whether a token is close to
 * it. decodeTokenExpiry turns the base64url payload into standard base64, decodes it, parses the
 * JSON and reads a numeric exp claim. isTokenExpiring compares that claim with a given time and
 * treats a token it cannot read as not expiring.
 */
#include "client/session/token_expiry.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace mirvane {

std::optional<double> decodeTokenExpiry(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // A token with no dot has no payload part, so there is no expiry to read.
    if (parts.size() < 2)
        return std::nullopt;
    QByteArray payload = parts.at(1).toLatin1();
    // Base64url uses - and _ and drops the padding. Restoring + and / and padding to a multiple of
    // 4 lets the strict decoder accept it: a 22-character payload gets two '='.
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // The payload is read as Latin-1 text: the claims we need are plain ASCII.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QString::fromLatin1(*decoded).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue exp = doc.object().value(QLatin1String("exp"));
    // A missing claim, or one sent as a string, gives none rather than zero.
    if (!exp.isDouble())
        return std::nullopt;
    return exp.toDouble();
}

double currentEpochSeconds()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

bool isTokenExpiring(const QString &token, double minValiditySeconds, double nowSeconds)
{
    const auto exp = decodeTokenExpiry(token);
    if (!exp)
        return false;
    // The check is inclusive: exp 1000, now 940 and minimum 60 give 60 <= 60, so the token counts
    // as expiring.
    return *exp - nowSeconds <= minValiditySeconds;
}

} // namespace mirvane
