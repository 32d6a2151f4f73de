// The updater's readers of outside input: the update feed document, the version texts in
// it, the minisign public key (a setting) and the detached signature of a package.
// An offered release always has an http(s) address with a host, a signature and a version
// newer than the running one; a version's canonical text reads back as the same version.
#include "fuzz_support.h"
#include "host/updater/package_signature.h"
#include "host/updater/semantic_version.h"
#include "host/updater/update_feed.h"

#include <cstdlib>
#include <sodium.h>

using namespace mirvane;
using namespace mirvane::host;

namespace {

const QString runningVersion = QStringLiteral("1.2.3");

// A fixed key pair, so the corpus can hold signatures that verify and the fuzzer explores
// past the format checks. The seed is 32 bytes of 'M', the key id "mirvane!".
const SignatureKey &fixedKey()
{
    static const SignatureKey key = [] {
        unsigned char seed[crypto_sign_SEEDBYTES];
        std::fill(std::begin(seed), std::end(seed), 'M');
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_seed_keypair(publicKey, secretKey, seed);
        return SignatureKey{QByteArray("mirvane!"),
                            QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey)};
    }();
    return key;
}

void checkFeed(const QByteArray &input)
{
    const FeedReading reading = readUpdateFeed(input, QString(updateTarget), runningVersion);
    if (reading.kind == FeedReading::Kind::Unusable && reading.error.isEmpty())
        std::abort();
    if (reading.kind != FeedReading::Kind::Offered)
        return;
    const UpdateRelease &release = reading.release;
    const QString scheme = release.url.scheme();
    if ((scheme != u"http" && scheme != u"https") || release.url.host().isEmpty() || release.signature.isEmpty())
        std::abort();
    if (!isNewerVersion(release.version, runningVersion))
        std::abort();
}

void checkVersion(const QString &text)
{
    const auto version = SemanticVersion::parse(text);
    if (!version)
        return;
    const auto again = SemanticVersion::parse(version->toString());
    if (!again || compareVersions(*version, *again) != 0 || again->toString() != version->toString())
        std::abort();
    if (isNewerVersion(version->toString(), version->toString()))
        std::abort();
}

void checkKey(const QString &text)
{
    const auto key = SignatureKey::parse(text);
    if (key && (key->keyId.size() != 8 || key->publicKey.size() != crypto_sign_PUBLICKEYBYTES))
        std::abort();
}

void checkSignature(const QByteArray &input)
{
    // The signed package of the corpus is the text "mirvane package".
    PackageVerifier verifier;
    verifier.add(QByteArrayLiteral("mirvane "));
    verifier.add(QByteArrayLiteral("package"));
    (void)verifier.verify(fixedKey(), input);
    // A verifier gives one answer: a second call is always refused.
    if (verifier.verify(fixedKey(), input))
        std::abort();
}

} // namespace

MIRVANE_FUZZ_INITIALISE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(input);
    checkFeed(input);
    checkVersion(text);
    checkKey(text);
    checkSignature(input);
    return 0;
}
