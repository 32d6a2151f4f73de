#pragma once
#include <QString>

class QUrl;

namespace mirvane {
struct ServiceAddresses;
}

namespace mirvane::host {

// Where the client UI may load images, media, fonts and other fetched content from:
// its own resources (qrc:, data:) and https on the service domain or any subdomain
// (default port only). When the service address points at a local development host,
// http and https on local development hosts are allowed as well.
struct ContentPolicy {
    QString serviceDomain;
    bool allowLocalDevelopment = false;

    bool allows(const QUrl &url) const;

    static ContentPolicy fromAddresses(const ServiceAddresses &addresses);
};

} // namespace mirvane::host
