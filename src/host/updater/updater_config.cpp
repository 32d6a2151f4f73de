/*
 * Builds the updater configuration from a feed address, key text and the running version. A key
 * override is honoured only when the feed host counts as local development; otherwise the build's
 * own key is parsed. Errors are written to error only when it is non-null.
 */
#include "host/updater/updater_config.h"

#include "client/api/service_addresses.h"
#include "mirvane/build_settings.h"

namespace mirvane::host {

std::optional<UpdaterConfig> updaterConfig(const QString &feedUrl, const QString &buildKey, const QString &keyOverride,
                                           const QString &currentVersion, QString *error)
{
    const QUrl url(feedUrl, QUrl::StrictMode);
    // The feed must be an absolute http or https address with a host.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"https" && url.scheme() != u"http")) {
        if (error)
            *error = QStringLiteral("the update feed address is not usable");
        return std::nullopt;
    }
    const bool localFeed = mirvane::isLocalDevelopmentHost(url.host());
    // An empty override falls back to the build key, as does any override while the feed host is
    // not local.
    const QString keyText = !keyOverride.isEmpty() && localFeed ? keyOverride : buildKey;
    // A bad override is not retried with the build key; it fails the whole configuration.
    const auto key = SignatureKey::parse(keyText);
    if (!key) {
        if (error)
            *error = QStringLiteral("the updater public key is not a minisign public key");
        return std::nullopt;
    }
    return UpdaterConfig{url, *key, currentVersion};
}

std::optional<UpdaterConfig> updaterConfigFromBuild(QString *error)
{
    return updaterConfig(ServiceAddresses::current().updateFeedUrl(), QString::fromLatin1(build::updaterPublicKey),
                         qEnvironmentVariable("MIRVANE_UPDATER_PUBLIC_KEY"), QString::fromLatin1(build::version), error);
}

} // namespace mirvane::host
