/*
 * Builds and checks HS256 compact tokens. sign encodes a fixed header and the claims as compact
 * JSON in unpadded base64url, then appends an HMAC-SHA256 of 'header.payload' under the shared
 * secret. verify checks in order: three dot-separated parts, an HS256 header, and a 32-byte
 * signature compared in constant time against a freshly computed MAC. It then needs decodable
 * claims with a numeric exp later than now. signature exposes the same MAC for any data.
 */
#include "auth/jwt.h"

#include <QJsonDocument>
#include <sodium.h>

namespace mirvane::devservice {

namespace {

// Unpadded base64url is the form compact tokens use, so no '=' characters appear in a token.
constexpr auto kEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray mac(const QByteArray &secret, const QByteArray &data)
{
    // crypto_auth_hmacsha256 with keys of any length goes through the init/update/final form.
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(secret.constData()),
                                size_t(secret.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(data.constData()),
                                  quint64(data.size()));
    QByteArray out(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

std::optional<QJsonObject> decodePart(const QByteArray &part)
{
    // Strict decoding: any character outside the base64url alphabet makes the whole part invalid
    // instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    // Valid JSON that is not an object, such as an array, is rejected as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QString Jwt::sign(const QJsonObject &claims) const
{
    const QByteArray header = QJsonDocument(QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}})
                                  .toJson(QJsonDocument::Compact).toBase64(kEncoding);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kEncoding);
    const QByteArray input = header + '.' + payload;
    return QString::fromLatin1(input + '.' + mac(m_secret, input).toBase64(kEncoding));
}

QString Jwt::signature(const QByteArray &data) const
{
    return QString::fromLatin1(mac(m_secret, data).toBase64(kEncoding));
}

std::optional<QJsonObject> Jwt::verify(const QString &token, qint64 now) const
{
    const QByteArray bytes = token.toLatin1();
    const QList<QByteArray> parts = bytes.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto header = decodePart(parts[0]);
    // A header naming any algorithm other than HS256 is refused before its signature is examined.
    if (!header || header->value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return std::nullopt;
    const auto signature = QByteArray::fromBase64Encoding(parts[2], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != crypto_auth_hmacsha256_BYTES)
        return std::nullopt;
    // The MAC is recomputed over the first two parts exactly as received, so nothing has to be
    // re-encoded.
    const QByteArray expected = mac(m_secret, parts[0] + '.' + parts[1]);
    // Compares in constant time. The size check above guarantees that both buffers hold 32 bytes.
    if (crypto_verify_32(reinterpret_cast<const unsigned char *>(expected.constData()),
                         reinterpret_cast<const unsigned char *>(signature.decoded.constData())) != 0)
        return std::nullopt;
    const auto claims = decodePart(parts[1]);
    if (!claims)
        return std::nullopt;
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    // exp must be a JSON number. An exp equal to now counts as expired, and a fractional exp is
    // truncated: 100.9 with now at 100 fails.
    if (!exp.isDouble() || qint64(exp.toDouble()) <= now)
        return std::nullopt;
    return claims;
}

} // namespace mirvane::devservice
