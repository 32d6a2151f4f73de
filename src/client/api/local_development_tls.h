#pragma once
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace mirvane {

// The development setting of file transfers: MIRVANE_ACCEPT_LOCAL_SELF_SIGNED=1 lets an
// https address on a local development host present a certificate that does not verify.
bool acceptsLocalSelfSignedFromEnvironment();

// localhost, 127.0.0.1, ::1, host.docker.internal, host.containers.internal (exact,
// lower-case host text).
bool isLocalTransferHost(const QString &host);

// Whether a transfer to `url` may skip certificate trust under the setting `accept`.
bool relaxesCertificateTrust(const QUrl &url, bool accept);

// Waives only the certificate's trust on `reply`; a host name that does not match still fails.
void acceptUnverifiedCertificate(QNetworkReply *reply);

} // namespace mirvane
