#pragma once
#include "client/api/http_exchange.h"
#include "client/api/rest_transport.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace mirvane {

class SessionTokens;

// A request for authorizedFetch: a full address plus these.
struct FetchRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct FetchOptions {
    double minValiditySeconds = 60;
    bool retryUnauthorized = true;
    bool restartRealtimeOnRefresh = true;
};

// The REST client: every catalogue call goes through send(), which attaches a bearer
// token valid for at least 45 s, renews the tokens once after a 401 and ends the session
// when renewal is impossible or the account is banned platform-wide. A call whose
// session ended that way completes with an ApiError marked sessionEnded (the client UI
// is reloading; callers show nothing for it).
class RestClient final : public QObject, public RestTransport {
    Q_OBJECT
public:
    // apiBase: the service base URL + "/api"; empty means the configured one.
    explicit RestClient(SessionTokens &session, QString apiBase = {}, QObject *parent = nullptr);

    QCoro::Task<ApiReply> send(ApiRequest request) override;
    SessionTicket sessionTicket() const override;

    // For the realtime layer: attaches a token and retries once after a 401, but never
    // ends the session. Yields the reply whatever its status (no status when no reply
    // arrived), or none when no access token could be had (then nothing was sent) or the
    // session ended while it ran.
    QCoro::Task<std::optional<HttpResult>> authorizedFetch(QUrl url, FetchRequest request, FetchOptions options = {});

    // Stops the hub, clears the stored session and reloads the client UI.
    QCoro::Task<void> signOutAfterFailedRefresh();

    QUrl urlFor(const ApiRequest &request) const;

private:
    QCoro::Task<HttpResult> sendFetch(const QUrl &url, const FetchRequest &request, const QString &token);

    SessionTokens &m_session;
    QString m_apiBase;
    QNetworkAccessManager *m_network;
};

// A 403 whose message names a restriction on the whole platform (a ban).
bool isPlatformWideRestriction(const ApiError &error);

} // namespace mirvane
