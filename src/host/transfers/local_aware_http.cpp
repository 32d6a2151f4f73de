#include "host/transfers/local_aware_http.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslError>

namespace mirvane::host {
namespace {

class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override { return systemProxyForQuery(query); }
};

} // namespace

TransferSettings TransferSettings::fromEnvironment()
{
    return TransferSettings{qEnvironmentVariable("MIRVANE_ACCEPT_LOCAL_SELF_SIGNED") == QLatin1String("1")};
}

bool isLocalDevelopmentHost(const QString &host)
{
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1" || host == u"host.docker.internal" ||
           host == u"host.containers.internal";
}

LocalAwareHttpClient::LocalAwareHttpClient(bool acceptUnverifiedCertificates)
    : m_manager(std::make_unique<QNetworkAccessManager>()), m_acceptUnverified(acceptUnverifiedCertificates)
{
    m_manager->setProxyFactory(new SystemProxyFactory);
    m_manager->setTransferTimeout(0);
}

QNetworkReply *LocalAwareHttpClient::get(const QUrl &url)
{
    QNetworkReply *reply = m_manager->get(QNetworkRequest(url));
    if (m_acceptUnverified) {
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
            // Only the certificate's trust is waived; a name that does not match still fails.
            for (const QSslError &error : errors) {
                if (error.error() == QSslError::HostNameMismatch)
                    return;
            }
            reply->ignoreSslErrors(errors);
        });
    }
    return reply;
}

std::unique_ptr<LocalAwareHttpClient> buildLocalAwareHttpClient(const QUrl &url, const TransferSettings &settings)
{
    const bool relaxed = settings.acceptLocalSelfSignedCertificates && url.scheme() == u"https" &&
                         isLocalDevelopmentHost(url.host().toLower());
    return std::make_unique<LocalAwareHttpClient>(relaxed);
}

} // namespace mirvane::host
