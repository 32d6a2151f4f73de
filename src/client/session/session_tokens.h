#pragma once
#include "client/session/session_generation.h"
#include "client/session/session_hooks.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

class QNetworkAccessManager;

namespace mirvane {

class KeyValueStorage;
class RefreshFlight;

namespace session_keys {
inline constexpr const char *accessToken = "accessToken";
inline constexpr const char *refreshToken = "refreshToken";
inline constexpr const char *user = "user";
inline constexpr const char *voiceResume = "mirvane.voice.resume";
} // namespace session_keys

struct RefreshOptions {
    bool restartRealtime = false;
};

struct TokenOptions {
    bool forceRefresh = false;
    double minValiditySeconds = 60;
    bool restartRealtime = false;
};

// The only owner of the user's credentials: tokens in the secret store, the user
// record in persistent storage. Hands out access tokens valid for a chosen time and
// renews them with at most one refresh request outstanding.
class SessionTokens final : public QObject {
    Q_OBJECT
public:
    // apiBase: the service base URL + "/api"; empty means the configured one.
    SessionTokens(KeyValueStorage &secrets, KeyValueStorage &storage, KeyValueStorage &perRunStorage,
                  QString apiBase = {}, QObject *parent = nullptr);
    ~SessionTokens() override;

    void setHooks(SessionHooks hooks) { m_hooks = std::move(hooks); }
    const SessionHooks &hooks() const { return m_hooks; }
    // Seconds since the epoch; replaceable so expiry boundaries can be tested exactly.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

    std::optional<QString> readAccessToken() const;
    std::optional<QString> readRefreshToken() const;
    // The stored user record; none when missing or not a JSON object.
    std::optional<QJsonObject> readUser() const;

    // Writes accessToken, refreshToken and user in that order, then announces the user.
    void storeSession(const QJsonObject &authReply);
    // Also ends the session's generation: work started before it writes nothing.
    void clearStoredSession();

    // A mark of the current session for async work that writes when it resumes.
    SessionTicket sessionTicket() const { return m_generation.ticket(); }

    // The new auth reply, or none (no refresh token, no connection, refused, or a
    // reply that is not an auth reply). Callers arriving during a refresh share it.
    QCoro::Task<std::optional<QJsonObject>> refreshSession(RefreshOptions options = {});
    QCoro::Task<std::optional<QString>> getValidAccessToken(TokenOptions options = {});

    bool isRefreshing() const { return m_inFlight != nullptr; }

signals:
    // The auth store follows this: user set, signed in.
    void sessionStored(const QJsonObject &user);

private:
    QCoro::Task<void> runRefresh(std::shared_ptr<RefreshFlight> flight, QString refreshToken, SessionTicket ticket);
    std::optional<QString> readToken(const char *key) const;

    KeyValueStorage &m_secrets;
    KeyValueStorage &m_storage;
    KeyValueStorage &m_perRunStorage;
    QString m_apiBase;
    QNetworkAccessManager *m_network;
    SessionHooks m_hooks;
    std::function<double()> m_clock;
    SessionGeneration m_generation;
    std::shared_ptr<RefreshFlight> m_inFlight;
    bool m_restartRequested = false;
};

// An auth reply carries both tokens as non-empty text and the user record.
bool isAuthReply(const QJsonObject &reply);

} // namespace mirvane
