#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace mirvane::host {

// A minisign public key: the base64 line "Ed" + key id + Ed25519 key (a whole .pub file is
// accepted too; its last line is the key).
struct SignatureKey {
    QByteArray keyId;     // 8 bytes
    QByteArray publicKey; // 32 bytes
    static std::optional<SignatureKey> parse(const QString &text);
};

// Checks a downloaded package against its minisign signature ("ED": the BLAKE2b-512 digest
// of the file is signed, plus a global signature over the signature and trusted comment).
// The package is fed chunk by chunk as it arrives, so it is never held in memory.
class PackageVerifier {
public:
    PackageVerifier();
    ~PackageVerifier();
    PackageVerifier(const PackageVerifier &) = delete;
    PackageVerifier &operator=(const PackageVerifier &) = delete;

    void add(const QByteArray &chunk);
    // Ends the digest. True only when `signatureText` is a well-formed minisign signature
    // by `key` over everything added.
    bool verify(const SignatureKey &key, const QByteArray &signatureText);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace mirvane::host
