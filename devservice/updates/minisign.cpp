/*
 * Creates, stores, reads back and checks Ed25519 signing keys and detached signatures in
 * minisign's text layout, using libsodium. Every key or signature file has a free comment line,
 * then one base64 line of a two-byte algorithm tag, the 8-byte key id and the key or signature
 * bytes. signatureFile signs the BLAKE2b digest of the data, and then signs that signature
 * together with the trusted comment. verify repeats both checks against a public key file, so a
 * key from generate() or readSecretKeyFile() can be tested end to end.
 */
#include "updates/minisign.h"

#include <QList>
#include <sodium.h>

namespace mirvane::devservice::minisign {

namespace {

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// BLAKE2b with its largest output of 64 bytes and no key, the prehash that the "ED" signature form
// signs in place of the data.
QByteArray digest(const QByteArray &data)
{
    QByteArray out(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()), bytes(data), quint64(data.size()), nullptr, 0);
    return out;
}

QByteArray sign(const QByteArray &secretKey, const QByteArray &message)
{
    QByteArray out(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(out.data()), nullptr, bytes(message), quint64(message.size()), bytes(secretKey));
    return out;
}

// The id is shown in reversed byte order: id bytes 01 02 03 04 05 06 07 08 are printed as
// 0807060504030201.
QByteArray hexId(const QByteArray &keyId)
{
    QByteArray reversed(keyId);
    std::reverse(reversed.begin(), reversed.end());
    return reversed.toHex().toUpper();
}

} // namespace

KeyPair generate()
{
    KeyPair key;
    key.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    key.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(key.publicKey.data()), reinterpret_cast<unsigned char *>(key.secretKey.data()));
    // The key id is 8 random bytes, used only to pair a signature with its public key.
    key.keyId.resize(8);
    randombytes_buf(key.keyId.data(), 8);
    return key;
}

QByteArray publicKeyFile(const KeyPair &key)
{
    return "untrusted comment: minisign public key " + hexId(key.keyId) + "\n"
           + (QByteArray("Ed") + key.keyId + key.publicKey).toBase64() + "\n";
}

QByteArray secretKeyFile(const KeyPair &key)
{
    return "untrusted comment: mirvane update signing key " + hexId(key.keyId) + " (unencrypted)\n"
           + (QByteArray("Ed") + key.keyId + key.secretKey).toBase64() + "\n";
}

// Only the second line matters; it must decode to exactly 2 + 8 + crypto_sign_SECRETKEYBYTES (64)
// = 74 bytes that begin with "Ed".
std::optional<KeyPair> readSecretKeyFile(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(lines[1].trimmed());
    if (raw.size() != 2 + 8 + crypto_sign_SECRETKEYBYTES || !raw.startsWith("Ed"))
        return std::nullopt;
    KeyPair key;
    key.keyId = raw.mid(2, 8);
    key.secretKey = raw.mid(10);
    // The public key is not stored in the secret file; libsodium derives it from the 64-byte
    // secret key.
    key.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(key.publicKey.data()), bytes(key.secretKey));
    return key;
}

QByteArray signatureFile(const KeyPair &key, const QByteArray &data, const QString &trustedComment)
{
    const QByteArray signature = sign(key.secretKey, digest(data));
    const QByteArray comment = trustedComment.toUtf8();
    // The global signature covers the data signature followed by the comment bytes, so editing the
    // trusted comment makes verification fail.
    const QByteArray global = sign(key.secretKey, signature + comment);
    return "untrusted comment: signature from mirvane update key\n"
           + (QByteArray("ED") + key.keyId + signature).toBase64() + "\n"
           + "trusted comment: " + comment + "\n" + global.toBase64() + "\n";
}

bool verify(const QByteArray &publicKeyText, const QByteArray &signatureText, const QByteArray &data)
{
    const QList<QByteArray> keyLines = publicKeyText.split('\n');
    const QList<QByteArray> lines = signatureText.split('\n');
    if (keyLines.size() < 2 || lines.size() < 4 || !lines[2].startsWith("trusted comment: "))
        return false;
    const QByteArray key = QByteArray::fromBase64(keyLines[1].trimmed());
    const QByteArray signature = QByteArray::fromBase64(lines[1].trimmed());
    const QByteArray global = QByteArray::fromBase64(lines[3].trimmed());
    // 42 = "Ed" + 8-byte id + 32-byte public key, and 74 = "ED" + 8-byte id + 64-byte signature;
    // the key ids in both files must match.
    if (key.size() != 42 || signature.size() != 74 || global.size() != crypto_sign_BYTES || !signature.startsWith("ED")
        || key.mid(2, 8) != signature.mid(2, 8))
        return false;
    const QByteArray publicKey = key.mid(10);
    const QByteArray sig = signature.mid(10);
    const QByteArray hashed = digest(data);
    // 17 is the length of "trusted comment: ", so `comment` holds the bytes after that prefix, the
    // same bytes signatureFile signed.
    const QByteArray comment = lines[2].mid(17);
    const QByteArray globalMessage = sig + comment;
    // Both checks must pass: the file digest under `sig`, and `sig` plus comment under the global
    // signature.
    return crypto_sign_verify_detached(bytes(sig), bytes(hashed), quint64(hashed.size()), bytes(publicKey)) == 0
           && crypto_sign_verify_detached(bytes(global), bytes(globalMessage), quint64(globalMessage.size()), bytes(publicKey)) == 0;
}

} // namespace mirvane::devservice::minisign
