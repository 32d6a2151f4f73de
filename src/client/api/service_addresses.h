#pragma once
#include <QString>
#include <QUrl>

namespace mirvane {

// The addresses the client talks to. They come from the build settings; for
// development and tests MIRVANE_SERVICE_URL and MIRVANE_WEBSITE_URL override the two
// base URLs at run time (plain http is accepted only for local development hosts).
struct ServiceAddresses {
    QString serviceBaseUrl; // https origin, no trailing slash
    QString websiteBaseUrl;
    QString serviceDomain;  // registrable domain: the content policy allows it and its subdomains
    bool localDevelopment = false; // a base URL points at a local development host

    QString apiBase() const { return serviceBaseUrl + QStringLiteral("/api"); }
    QString hubUrl() const { return serviceBaseUrl + QStringLiteral("/hubs/chat"); }
    QString updateFeedUrl() const { return websiteBaseUrl + QStringLiteral("/downloads/desktop/latest.json"); }

    // Build settings with the environment overrides applied (read once, then cached).
    static const ServiceAddresses &current();
    // The same rule over explicit values, for tests.
    static ServiceAddresses resolve(const QString &serviceOverride, const QString &websiteOverride);
};

// localhost, *.localhost, 127.0.0.0/8 and [::1].
bool isLocalDevelopmentHost(const QString &host);

} // namespace mirvane
