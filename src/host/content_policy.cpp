/*
 * Decides whether a URL may be fetched. Valid qrc and data URLs always pass. When enabled, http
 * and https on local development hosts pass. Any other URL passes only if it uses https on the
 * service domain or one of its subdomains, at the default port.
 */
#include "host/content_policy.h"

#include "client/api/service_addresses.h"

#include <QUrl>

namespace mirvane::host {

namespace {

bool onDomain(const QString &host, const QString &domain)
{
    if (domain.isEmpty() || host.isEmpty())
        return false;
    // The leading dot keeps look-alike hosts out. For domain "svc.test", both "svc.test" and
    // "api.svc.test" match, but "xsvc.test" does not.
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

} // namespace

bool ContentPolicy::allows(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("qrc") || scheme == QLatin1String("data"))
        return true;
    const bool https = scheme == QLatin1String("https");
    if (!https && scheme != QLatin1String("http"))
        return false;
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (allowLocalDevelopment && isLocalDevelopmentHost(url.host()))
        return true;
    const int port = url.port();
    return https && (port == -1 || port == 443) && onDomain(host, serviceDomain.toLower());
}

ContentPolicy ContentPolicy::fromAddresses(const ServiceAddresses &addresses)
{
    ContentPolicy policy;
    policy.serviceDomain = addresses.serviceDomain;
    policy.allowLocalDevelopment = addresses.localDevelopment;
    return policy;
}

} // namespace mirvane::host
