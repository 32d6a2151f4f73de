/*
 * Decides when a file transfer may accept a certificate that fails verification: the environment
 * setting must be exactly 1, the address must use https, and its host must be one of the named
 * local hosts. acceptUnverifiedCertificate then waives the verification errors on a reply unless a
 * host name mismatch is among them.
 */
#include "client/api/local_development_tls.h"

#include <QNetworkReply>
#include <QSslError>

namespace mirvane {

bool acceptsLocalSelfSignedFromEnvironment()
{
    // Any other value, including unset or "true", leaves the setting off.
    return qEnvironmentVariable("MIRVANE_ACCEPT_LOCAL_SELF_SIGNED") == QLatin1String("1");
}

bool isLocalTransferHost(const QString &host)
{
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1" || host == u"host.docker.internal" ||
           host == u"host.containers.internal";
}

bool relaxesCertificateTrust(const QUrl &url, bool accept)
{
    // The host is lower-cased first because the list holds lower-case names only.
    return accept && url.scheme() == u"https" && isLocalTransferHost(url.host().toLower());
}

void acceptUnverifiedCertificate(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
        for (const QSslError &error : errors) {
            // One mismatch anywhere in the list leaves all errors in place, so the handshake fails
            // as usual.
            if (error.error() == QSslError::HostNameMismatch)
                return;
        }
        reply->ignoreSslErrors(errors);
    });
}

} // namespace mirvane
