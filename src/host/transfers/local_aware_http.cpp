/*
 * Builds one HTTP client per transfer. buildLocalAwareHttpClient decides from the URL and the
 * settings whether certificate errors may be accepted. LocalAwareHttpClient owns a network manager
 * that uses the system proxies and applies that choice to each GET.
 */
#include "host/transfers/local_aware_http.h"

#include "client/api/local_development_tls.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>

namespace mirvane::host {
namespace {

class SystemProxyFactory : public QNetworkProxyFactory {
public:
    // Consulted for each request and answers with the platform's proxy list for that query.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override { return systemProxyForQuery(query); }
};

} // namespace

TransferSettings TransferSettings::fromEnvironment()
{
    return TransferSettings{acceptsLocalSelfSignedFromEnvironment()};
}

LocalAwareHttpClient::LocalAwareHttpClient(bool acceptUnverifiedCertificates)
    : m_manager(std::make_unique<QNetworkAccessManager>()), m_acceptUnverified(acceptUnverifiedCertificates)
{
    // The manager takes ownership of the factory.
    m_manager->setProxyFactory(new SystemProxyFactory);
    // Zero turns off Qt's transfer timeout, so the manager never cuts off a slow transfer.
    m_manager->setTransferTimeout(0);
}

QNetworkReply *LocalAwareHttpClient::get(const QUrl &url)
{
    QNetworkReply *reply = m_manager->get(QNetworkRequest(url));
    // Applied per reply, so a client built without relaxation never touches certificate handling.
    if (m_acceptUnverified) {
        acceptUnverifiedCertificate(reply);
    }
    return reply;
}

std::unique_ptr<LocalAwareHttpClient> buildLocalAwareHttpClient(const QUrl &url, const TransferSettings &settings)
{
    const bool relaxed = relaxesCertificateTrust(url, settings.acceptLocalSelfSignedCertificates);
    return std::make_unique<LocalAwareHttpClient>(relaxed);
}

} // namespace mirvane::host
