/*
 * Sends JSON API requests and authorised raw fetches with the session's access token, and renews
 * or ends the session when a request is rejected. send runs its loop at most twice: on a first 401
 * with a stored session it refreshes and retries with the new token, and if the refresh fails it
 * signs out through signOutAfterFailedRefresh. A session ticket check follows every wait, so an
 * answer that arrives after sign-out or a session change reports an ended session and leaves the
 * new one untouched.
 */
#include "client/api/rest_client.h"

#include "client/api/service_addresses.h"
#include "client/session/session_tokens.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace mirvane {

// Messages below warning level stay off unless the category is enabled.
Q_LOGGING_CATEGORY(lcRest, "mirvane.rest", QtWarningMsg)

namespace {

QByteArray bearer(const QString &token) { return QByteArrayLiteral("Bearer ") + token.toUtf8(); }

// The session the call was made for ended while it ran: its outcome belongs to nobody.
ApiReply endedSession()
{
    ApiError error;
    error.sessionEnded = true;
    return ApiReply::failure(std::move(error));
}

} // namespace

bool isPlatformWideRestriction(const ApiError &error)
{
    // Only a 403 whose message contains one of the two phrases counts, and such an error makes
    // send sign out.
    if (error.status != 403 || !error.message)
        return false;
    return error.message->contains(QLatin1String("platform genelinde")) ||
           error.message->contains(QLatin1String("platform-wide"));
}

RestClient::RestClient(SessionTokens &session, QString apiBase, QObject *parent)
    : QObject(parent), m_session(session),
      m_apiBase(apiBase.isEmpty() ? ServiceAddresses::current().apiBase() : std::move(apiBase)),
      m_network(createNetworkAccessManager(this))
{
}

QUrl RestClient::urlFor(const ApiRequest &request) const
{
    QUrl url(m_apiBase + request.path);
    QByteArrayList pairs;
    for (const QueryItem &item : request.query) {
        // Items without a value are left out, so {before: none, limit: "50"} gives ?limit=50.
        // Names and values are percent-encoded first, which lets StrictMode take the joined query
        // as it is.
        if (item.value)
            pairs << QUrl::toPercentEncoding(item.name) + '=' + QUrl::toPercentEncoding(*item.value);
    }
    if (!pairs.isEmpty())
        url.setQuery(QString::fromLatin1(pairs.join('&')), QUrl::StrictMode);
    return url;
}

SessionTicket RestClient::sessionTicket() const { return m_session.sessionTicket(); }

QCoro::Task<ApiReply> RestClient::send(ApiRequest request)
{
    const SessionTicket ticket = m_session.sessionTicket();
    const QUrl url = urlFor(request);
    const QByteArray body = request.body ? jsonBytes(*request.body) : QByteArray();
    // Refresh calls are never retried on 401, so a failing refresh cannot trigger yet another
    // refresh.
    const bool isRefreshCall = url.toString().contains(QLatin1String("/auth/refresh"));
    bool retried = false;
    std::optional<QString> refreshedToken;

    for (;;) {
        TokenOptions tokenOptions;
        tokenOptions.minValiditySeconds = 45;
        std::optional<QString> token = co_await m_session.getValidAccessToken(tokenOptions);
        if (!token)
            token = refreshedToken;
        if (!ticket.isCurrent())
            co_return endedSession();

        QNetworkRequest netRequest(url);
        netRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (token)
            netRequest.setRawHeader(QByteArrayLiteral("Authorization"), bearer(*token));
        const HttpResult result = co_await exchangeHttp(*m_network, netRequest, request.method, body, request.cancel);
        if (!ticket.isCurrent())
            co_return endedSession();

        // A cancelled exchange is reported as cancelled, not as a missing reply.
        if (result.cancelled) {
            ApiError error;
            error.cancelled = true;
            co_return ApiReply::failure(std::move(error));
        }
        if (!result.status)
            co_return ApiReply::failure(ApiError::noReply());
        if (result.ok())
            co_return ApiReply::success(parseJsonBody(result.body));

        ApiError error = ApiError::fromReply(*result.status, result.body);
        // With nothing stored (sign-in, registration) there is no session to renew or
        // end: the 401 is the caller's answer, e.g. wrong credentials.
        const bool hasSession = m_session.readAccessToken() || m_session.readRefreshToken();
        // Only one refresh per call: after the retry, a second 401 falls through to the ordinary
        // error path.
        if (*result.status == 401 && !retried && !isRefreshCall && hasSession) {
            retried = true;
            RefreshOptions refreshOptions;
            refreshOptions.restartRealtime = true;
            const auto auth = co_await m_session.refreshSession(refreshOptions);
            // Signed out while the refresh ran: nothing to renew, and nothing of a later
            // session to end.
            if (!ticket.isCurrent())
                co_return endedSession();
            if (auth) {
                refreshedToken = auth->value(QLatin1String("accessToken")).toString().trimmed();
                // The loop repeats with the same URL, body and ticket, and retried stays set.
                continue;
            }
            co_await signOutAfterFailedRefresh();
            error.sessionEnded = true;
            co_return ApiReply::failure(std::move(error));
        }
        // The stored session is cleared, but the original 403 is still returned, without
        // sessionEnded set.
        if (isPlatformWideRestriction(error)) {
            qCWarning(lcRest) << "[api] account restricted platform-wide; ending the session";
            co_await signOutAfterFailedRefresh();
        }
        co_return ApiReply::failure(std::move(error));
    }
}

QCoro::Task<void> RestClient::signOutAfterFailedRefresh()
{
    const SessionTicket ticket = m_session.sessionTicket();
    const SessionHooks hooks = m_session.hooks();
    if (hooks.stopRealtime) {
        // A failure while stopping the hub is logged and swallowed, so the stored session is still
        // cleared.
        try {
            co_await hooks.stopRealtime();
        } catch (...) {
            qCWarning(lcRest) << "[api] stopping the hub failed";
        }
    }
    // Someone signed out while the hub stopped: a session stored since is not this one's.
    if (!ticket.isCurrent())
        co_return;
    m_session.clearStoredSession();
    if (hooks.reloadClientUi)
        hooks.reloadClientUi();
}

QCoro::Task<HttpResult> RestClient::sendFetch(const QUrl &url, const FetchRequest &request, const QString &token)
{
    QNetworkRequest netRequest(url);
    // Any Authorization header the caller gives is dropped whatever its case, so only the
    // session's bearer token is sent.
    for (const auto &[name, value] : request.headers) {
        if (name.compare(QByteArrayLiteral("Authorization"), Qt::CaseInsensitive) != 0)
            netRequest.setRawHeader(name, value);
    }
    netRequest.setRawHeader(QByteArrayLiteral("Authorization"), bearer(token));
    co_return co_await exchangeHttp(*m_network, netRequest, request.method, request.body);
}

QCoro::Task<std::optional<HttpResult>> RestClient::authorizedFetch(QUrl url, FetchRequest request, FetchOptions options)
{
    const SessionTicket ticket = m_session.sessionTicket();
    TokenOptions firstOptions;
    firstOptions.minValiditySeconds = options.minValiditySeconds;
    auto token = co_await m_session.getValidAccessToken(firstOptions);
    // None means there was no token or the session changed; callers then have no reply to act on.
    if (!token || !ticket.isCurrent())
        co_return std::nullopt;
    HttpResult reply = co_await sendFetch(url, request, *token);
    if (!ticket.isCurrent())
        co_return std::nullopt;
    // Any status other than 401, or a caller that opted out of retries, gets the first reply
    // unchanged.
    if (!options.retryUnauthorized || reply.status != 401)
        co_return reply;

    TokenOptions retryOptions;
    retryOptions.forceRefresh = true;
    retryOptions.minValiditySeconds = 0;
    retryOptions.restartRealtime = options.restartRealtimeOnRefresh;
    token = co_await m_session.getValidAccessToken(retryOptions);
    if (!ticket.isCurrent())
        co_return std::nullopt;
    // When the forced refresh yields no token, the original 401 reply is returned instead of none.
    if (!token)
        co_return reply;
    HttpResult retried = co_await sendFetch(url, request, *token);
    if (!ticket.isCurrent())
        co_return std::nullopt;
    co_return retried;
}

} // namespace mirvane
