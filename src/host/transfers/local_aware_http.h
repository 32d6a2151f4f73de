#pragma once
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkReply;

namespace mirvane::host {

// The text for a client that cannot be built (uploads and downloads share it).
inline constexpr QLatin1String httpClientError{"Yükleme istemcisi hazırlanamadı."};

// Host settings of the file transfers. Off by default; the environment variable
// MIRVANE_ACCEPT_LOCAL_SELF_SIGNED=1 turns it on for development.
struct TransferSettings {
    bool acceptLocalSelfSignedCertificates = false;
    static TransferSettings fromEnvironment();
};

// An HTTP client for one transfer: system proxy settings, no time-outs, certificate and
// host-name verification on, except that with the development setting an https address on
// a local development host also accepts a certificate that does not verify (host-name
// checks stay).
class LocalAwareHttpClient {
public:
    explicit LocalAwareHttpClient(bool acceptUnverifiedCertificates);

    QNetworkAccessManager &manager() { return *m_manager; }
    bool acceptsUnverifiedCertificates() const { return m_acceptUnverified; }
    // Starts a GET with no extra headers.
    QNetworkReply *get(const QUrl &url);

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    bool m_acceptUnverified = false;
};

std::unique_ptr<LocalAwareHttpClient> buildLocalAwareHttpClient(const QUrl &url, const TransferSettings &settings);

} // namespace mirvane::host
