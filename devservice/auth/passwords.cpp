/*
 * Wraps libsodium for password hashing and for the digests of one-use secrets.
 */
#include "auth/passwords.h"

#include <QByteArray>
#include <sodium.h>

namespace mirvane::devservice {

QString hashPassword(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Uses the interactive cost limits. The output string embeds the algorithm, parameters and
    // salt; on failure an empty string is returned.
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &stored, const QString &password)
{
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    // An empty or oversize stored string is refused before libsodium reads it. The verifier
    // expects a NUL-terminated string within crypto_pwhash_STRBYTES.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

QString secretDigest(const QString &secret)
{
    const QByteArray utf8 = secret.toUtf8();
    unsigned char out[crypto_generichash_BYTES];
    // An unkeyed BLAKE2b digest of crypto_generichash_BYTES (32) bytes, returned as 64 hex
    // characters.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(utf8.constData()),
                       quint64(utf8.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

} // namespace mirvane::devservice
