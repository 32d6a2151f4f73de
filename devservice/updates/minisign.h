#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace mirvane::devservice::minisign {

// Ed25519 keys and detached signatures in minisign's text formats (prehashed "ED" form:
// the file's BLAKE2b-512 digest is signed, plus a global signature over the trusted comment).
struct KeyPair
{
    QByteArray keyId;     // 8 bytes
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};

KeyPair generate();
QByteArray publicKeyFile(const KeyPair &key);
// The secret key kept by this tool (unencrypted; the file is written readable by its owner only).
QByteArray secretKeyFile(const KeyPair &key);
std::optional<KeyPair> readSecretKeyFile(const QByteArray &text);
QByteArray signatureFile(const KeyPair &key, const QByteArray &data, const QString &trustedComment);
// Checks a signature file against a public key file; used by tests and for a quick self-check.
bool verify(const QByteArray &publicKeyText, const QByteArray &signatureText, const QByteArray &data);

} // namespace mirvane::devservice::minisign
