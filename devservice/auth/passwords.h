#pragma once

#include <QString>

namespace mirvane::devservice {

// Argon2id through crypto_pwhash; the stored text carries its own parameters and salt.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &stored, const QString &password);
// A digest for looking up one-use secrets (refresh tokens, handoff codes) without storing them.
QString secretDigest(const QString &secret);

} // namespace mirvane::devservice
