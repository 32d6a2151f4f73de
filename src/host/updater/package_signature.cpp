/*
 * Parses public keys and checks streamed packages against detached signatures with libsodium.
 * SignatureKey::parse decodes the last non-blank line of the key text into an 8-byte key id and an
 * Ed25519 key. PackageVerifier keeps a BLAKE2b state that add extends chunk by chunk. verify
 * finalises it once, then checks the signature over the digest and the global signature over that
 * signature plus the trusted comment.
 */
#include "host/updater/package_signature.h"

#include <QList>
#include <sodium.h>

namespace mirvane::host {

namespace {

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

QByteArray strictBase64(const QByteArray &text)
{
    // Any invalid character fails the whole decode and yields an empty array, which the callers'
    // size checks then reject.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

} // namespace

std::optional<SignatureKey> SignatureKey::parse(const QString &text)
{
    QList<QByteArray> lines = text.toLatin1().split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return std::nullopt;
    const QByteArray raw = strictBase64(lines.last());
    // Two algorithm bytes, eight key-id bytes and the 32-byte key make 42 bytes in all.
    if (raw.size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || !raw.startsWith("Ed"))
        return std::nullopt;
    return SignatureKey{raw.mid(2, 8), raw.mid(10)};
}

struct PackageVerifier::State {
    crypto_generichash_state hash;
    bool finished = false;
};

PackageVerifier::PackageVerifier() : m_state(std::make_unique<State>())
{
    // If the library cannot start, the verifier begins finished, so add ignores data and verify
    // returns false.
    if (sodium_init() < 0)
        m_state->finished = true; // nothing verifies without the library
    // The output length is set to the 64-byte maximum, the same size verify finalises into.
    crypto_generichash_init(&m_state->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
}

PackageVerifier::~PackageVerifier() = default;

void PackageVerifier::add(const QByteArray &chunk)
{
    if (!m_state->finished)
        crypto_generichash_update(&m_state->hash, bytes(chunk), quint64(chunk.size()));
}

bool PackageVerifier::verify(const SignatureKey &key, const QByteArray &signatureText)
{
    if (m_state->finished)
        return false;
    // Set before any check, so a second call returns false even after a failed first one, and the
    // hash is finalised only once.
    m_state->finished = true;
    QByteArray digest(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash_final(&m_state->hash, reinterpret_cast<unsigned char *>(digest.data()), size_t(digest.size()));

    // untrusted comment / signature / trusted comment / global signature
    const QList<QByteArray> lines = signatureText.split('\n');
    if (lines.size() < 4 || !lines.at(0).startsWith("untrusted comment: ") || !lines.at(2).startsWith("trusted comment: "))
        return false;
    const QByteArray signature = strictBase64(lines.at(1));
    const QByteArray global = strictBase64(lines.at(3));
    // A signature line decodes to 2 + 8 + 64 = 74 bytes; the global signature is a bare 64-byte
    // signature.
    if (signature.size() != 2 + 8 + crypto_sign_BYTES || global.size() != crypto_sign_BYTES)
        return false;
    // Only the prehashed form: the legacy one would need the whole file in memory.
    if (!signature.startsWith("ED") || signature.mid(2, 8) != key.keyId || key.publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    const QByteArray fileSignature = signature.mid(10);
    // The trusted comment is taken without its prefix and without a trailing carriage return, so
    // text with CRLF line endings verifies the same.
    QByteArray trustedComment = lines.at(2).mid(int(qstrlen("trusted comment: ")));
    if (trustedComment.endsWith('\r'))
        trustedComment.chop(1);
    const QByteArray globalMessage = fileSignature + trustedComment;
    // Both checks must pass: the first ties the key to the file's digest, the second ties the
    // trusted comment to that signature.
    return crypto_sign_verify_detached(bytes(fileSignature), bytes(digest), quint64(digest.size()), bytes(key.publicKey)) == 0
           && crypto_sign_verify_detached(bytes(global), bytes(globalMessage), quint64(globalMessage.size()),
                                          bytes(key.publicKey)) == 0;
}

} // namespace mirvane::host
