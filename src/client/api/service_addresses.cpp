/*
 * Builds the client's service and website base URLs from the build settings, then lets two
 * override values replace them when acceptOverride allows it. resolve starts from the build
 * values, checks each non-empty override, strips trailing slashes from accepted ones and logs
 * rejected ones. current runs resolve once over MIRVANE_SERVICE_URL and MIRVANE_WEBSITE_URL and
 * keeps the result. isLocalDevelopmentHost decides both whether plain http is allowed and whether
 * localDevelopment is set; serviceDomain always stays the build value.
 */
#include "client/api/service_addresses.h"

#include "mirvane/build_settings.h"

#include <QHostAddress>
#include <QLoggingCategory>

namespace mirvane {

Q_LOGGING_CATEGORY(lcAddresses, "mirvane.addresses", QtWarningMsg)

bool isLocalDevelopmentHost(const QString &host)
{
    // Lowercasing lets "LOCALHOST" and "Api.Localhost" match as well.
    const QString h = host.toLower();
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    // A host that does not parse as a literal IPv4 or IPv6 address, such as any other domain name,
    // is not local.
    if (!address.setAddress(h))
        return false;
    return address.isLoopback();
}

namespace {

QString stripSlash(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// An override is taken when it is an https URL, or http on a local development host.
bool acceptOverride(const QString &value, bool &local)
{
    // StrictMode makes malformed text invalid instead of being repaired; the empty-host check
    // rejects values such as "https:" or bare words.
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const bool isLocal = isLocalDevelopmentHost(url.host());
    if (url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && isLocal)) {
        // Only ever raised, never cleared, so a local host in either override sets
        // localDevelopment, including https on localhost.
        local = local || isLocal;
        return true;
    }
    return false;
}

} // namespace

ServiceAddresses ServiceAddresses::resolve(const QString &serviceOverride, const QString &websiteOverride)
{
    ServiceAddresses a;
    a.serviceBaseUrl = QString::fromUtf8(build::serviceBaseUrl);
    a.websiteBaseUrl = QString::fromUtf8(build::websiteBaseUrl);
    a.serviceDomain = QString::fromUtf8(build::serviceDomain);
    // An empty value means the variable is unset, so the build value stays without a warning.
    if (!serviceOverride.isEmpty()) {
        if (acceptOverride(serviceOverride, a.localDevelopment))
            a.serviceBaseUrl = stripSlash(serviceOverride);
        else
            qCWarning(lcAddresses) << "ignoring MIRVANE_SERVICE_URL: https, or http on a local host, is required";
    }
    if (!websiteOverride.isEmpty()) {
        if (acceptOverride(websiteOverride, a.localDevelopment))
            a.websiteBaseUrl = stripSlash(websiteOverride);
        else
            qCWarning(lcAddresses) << "ignoring MIRVANE_WEBSITE_URL: https, or http on a local host, is required";
    }
    return a;
}

const ServiceAddresses &ServiceAddresses::current()
{
    // A function-local static: the environment is read on the first call only, and later changes
    // to the variables are not seen.
    static const ServiceAddresses addresses = resolve(qEnvironmentVariable("MIRVANE_SERVICE_URL"),
                                                      qEnvironmentVariable("MIRVANE_WEBSITE_URL"));
    return addresses;
}

} // namespace mirvane
