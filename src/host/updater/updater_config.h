#pragma once
#include "host/updater/package_signature.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace mirvane::host {

// What the updater is built from: the feed endpoint and the public key of the build
// settings, and the running version.
struct UpdaterConfig {
    QUrl feedUrl;
    SignatureKey key;
    QString currentVersion;
};

// The build's configuration. For development and tests MIRVANE_UPDATER_PUBLIC_KEY replaces
// the key, but only while the feed is on a local development host (MIRVANE_WEBSITE_URL):
// a released program never trusts another key for the real feed. Nothing (with the reason)
// when the endpoint or the key cannot be read.
std::optional<UpdaterConfig> updaterConfigFromBuild(QString *error);

// The same rule over explicit values, for tests.
std::optional<UpdaterConfig> updaterConfig(const QString &feedUrl, const QString &buildKey, const QString &keyOverride,
                                           const QString &currentVersion, QString *error);

} // namespace mirvane::host
