/*
 * Keeps the session's tokens and user record and refreshes them. Tokens come from the secret
 * storage and the user record from persistent storage as compact JSON; storeSession writes both
 * from an auth reply. Refreshes are shared: refreshSession starts runRefresh only when m_inFlight
 * is empty, and every caller awaits that same RefreshFlight. A SessionTicket taken at the start
 * lets runRefresh drop an answer arriving after clearStoredSession advanced the generation. The
 * realtime restart hook runs after a successful refresh only if some joining caller asked for it.
 */
#include "client/session/session_tokens.h"

#include "client/api/http_exchange.h"
#include "client/api/service_addresses.h"
#include "client/session/key_value_storage.h"
#include "client/session/token_expiry.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <QCoroSignal>

namespace mirvane {

Q_LOGGING_CATEGORY(lcSession, "mirvane.session", QtWarningMsg)

// The one refresh in flight; every caller that joins it waits for its result.
class RefreshFlight final : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    const std::optional<QJsonObject> &result() const { return m_result; }
    // The result is stored before the signal, so a waiter reading result() on resumption sees it;
    // callers joining after this skip the wait through isDone().
    void finish(std::optional<QJsonObject> result)
    {
        m_result = std::move(result);
        m_done = true;
        emit finished();
    }
signals:
    void finished();

private:
    std::optional<QJsonObject> m_result;
    bool m_done = false;
};

namespace {

QString keyName(const char *key) { return QString::fromLatin1(key); }

// Whitespace-only text counts as no token.
bool isTokenText(const QJsonValue &value) { return value.isString() && !value.toString().trimmed().isEmpty(); }

} // namespace

// Example: {"accessToken":"a","refreshToken":" ","user":{}} fails, since the refresh token trims
// to empty.
bool isAuthReply(const QJsonObject &reply)
{
    return isTokenText(reply.value(QLatin1String("accessToken"))) &&
           isTokenText(reply.value(QLatin1String("refreshToken"))) && reply.value(QLatin1String("user")).isObject();
}

// An empty apiBase falls back to the current service addresses; m_clock can be swapped to drive
// expiry checks.
SessionTokens::SessionTokens(KeyValueStorage &secrets, KeyValueStorage &storage, KeyValueStorage &perRunStorage,
                             QString apiBase, QObject *parent)
    : QObject(parent), m_secrets(secrets), m_storage(storage), m_perRunStorage(perRunStorage),
      m_apiBase(apiBase.isEmpty() ? ServiceAddresses::current().apiBase() : std::move(apiBase)),
      m_network(createNetworkAccessManager(this)), m_clock(&currentEpochSeconds)
{
}

SessionTokens::~SessionTokens() = default;

std::optional<QString> SessionTokens::readToken(const char *key) const
{
    const auto stored = m_secrets.get(keyName(key));
    if (!stored)
        return std::nullopt;
    // A stored value of only spaces reads as no token.
    const QString token = stored->trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

std::optional<QString> SessionTokens::readAccessToken() const { return readToken(session_keys::accessToken); }

std::optional<QString> SessionTokens::readRefreshToken() const { return readToken(session_keys::refreshToken); }

std::optional<QJsonObject> SessionTokens::readUser() const
{
    const auto stored = m_storage.get(keyName(session_keys::user));
    if (!stored)
        return std::nullopt;
    // Unparsable text or JSON that is not an object reads as no user.
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

void SessionTokens::storeSession(const QJsonObject &authReply)
{
    const QJsonObject user = authReply.value(QLatin1String("user")).toObject();
    m_secrets.set(keyName(session_keys::accessToken), authReply.value(QLatin1String("accessToken")).toString());
    m_secrets.set(keyName(session_keys::refreshToken), authReply.value(QLatin1String("refreshToken")).toString());
    if (!m_storage.set(keyName(session_keys::user), QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact))))
        qCWarning(lcSession) << "[session] the user record could not be stored";
    // Emitted after both tokens and the user record were written, so listeners read the new
    // values.
    emit sessionStored(user);
}

void SessionTokens::clearStoredSession()
{
    // Advancing first makes every ticket taken by a running refresh stale before the tokens
    // disappear.
    m_generation.advance();
    // A refresh still on its way belongs to the ended session: a later sign-in's refresh
    // must not join it.
    m_inFlight.reset();
    // A restart asked for by the ended session is not carried into the next one.
    m_restartRequested = false;
    m_secrets.remove(keyName(session_keys::accessToken));
    m_secrets.remove(keyName(session_keys::refreshToken));
    m_storage.remove(keyName(session_keys::user));
    m_perRunStorage.remove(keyName(session_keys::voiceResume));
}

QCoro::Task<std::optional<QJsonObject>> SessionTokens::refreshSession(RefreshOptions options)
{
    const auto refreshToken = readRefreshToken();
    if (!refreshToken)
        co_return std::nullopt;
    // Requests accumulate over joiners: if caller A starts a flight without restart and caller B
    // joins asking for one, the flight's success restarts the hub.
    m_restartRequested = m_restartRequested || options.restartRealtime;
    std::shared_ptr<RefreshFlight> flight = m_inFlight;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        m_inFlight = flight;
        // The task is not awaited here; callers learn its outcome only through the flight.
        runRefresh(flight, *refreshToken, sessionTicket());
    }
    // Checking isDone avoids waiting for a signal that has already been emitted.
    if (!flight->isDone())
        co_await qCoro(flight.get(), &RefreshFlight::finished);
    // Every caller of one flight gets the same reply, or none on failure.
    co_return flight->result();
}

QCoro::Task<void> SessionTokens::runRefresh(std::shared_ptr<RefreshFlight> flight, QString refreshToken,
                                            SessionTicket ticket)
{
    QNetworkRequest request(QUrl(m_apiBase + QStringLiteral("/auth/refresh")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QJsonObject body;
    body.insert(QLatin1String("token"), refreshToken);
    const HttpResult result = co_await exchangeHttp(*m_network, request, QByteArrayLiteral("POST"), jsonBytes(body));

    std::optional<QJsonObject> reply;
    if (!ticket.isCurrent()) {
        // Signed out meanwhile: the new pair belongs to a session that is over and must
        // not sign anyone back in (clearStoredSession already freed the slot).
        flight->finish(std::nullopt);
        co_return;
    }
    if (result.ok()) {
        const QJsonValue parsed = parseJsonBody(result.body);
        // A successful exchange whose body is not a full auth reply counts as a failure, and the
        // stored tokens stay as they were.
        if (parsed.isObject() && isAuthReply(parsed.toObject()))
            reply = parsed.toObject();
        else
            qCWarning(lcSession) << "[session] token refresh answered without an auth reply";
    } else {
        // The status is logged as 0 when the result carries none.
        qCWarning(lcSession) << "[session] token refresh failed with status" << result.status.value_or(0);
    }

    bool restart = false;
    if (reply) {
        // sessionStored fires before the flight finishes, so listeners have the new tokens before
        // waiting callers resume.
        storeSession(*reply);
        restart = m_restartRequested;
    }
    // Cleared on failure too, so a restart request never carries into a later flight.
    m_restartRequested = false;
    // Free the slot before restarting the hub: the restart asks for a token of its
    // own and must never wait on the refresh that triggered it.
    if (m_inFlight == flight)
        m_inFlight.reset();

    if (restart && m_hooks.restartRealtime) {
        // The hook is copied so that replacing m_hooks during the restart cannot destroy the
        // function being awaited.
        const auto restartRealtime = m_hooks.restartRealtime;
        // A throwing restart is logged and swallowed so the flight still finishes and its waiters
        // are released.
        try {
            co_await restartRealtime();
        } catch (...) {
            qCWarning(lcSession) << "[session] hub restart after token refresh failed";
        }
    }
    // Waiters resume only after the restart attempt has ended.
    flight->finish(std::move(reply));
}

QCoro::Task<std::optional<QString>> SessionTokens::getValidAccessToken(TokenOptions options)
{
    const auto token = readAccessToken();
    if (!token)
        co_return std::nullopt;
    // Unless forced, a token that isTokenExpiring does not flag against m_clock is returned
    // without any network call.
    if (!options.forceRefresh && !isTokenExpiring(*token, options.minValiditySeconds, m_clock()))
        co_return token;
    RefreshOptions refreshOptions;
    refreshOptions.restartRealtime = options.restartRealtime;
    const auto reply = co_await refreshSession(refreshOptions);
    if (!reply)
        co_return std::nullopt;
    // isAuthReply already required this field to be non-blank text, so the trimmed result is never
    // empty.
    co_return reply->value(QLatin1String("accessToken")).toString().trimmed();
}

} // namespace mirvane

#include "session_tokens.moc"
