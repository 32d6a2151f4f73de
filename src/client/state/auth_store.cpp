/*
 * Tracks the signed-in user from the session tokens. Every stored session, from setAuth or
 * announced by SessionTokens, reaches apply with defaults filled in. logout tears down voice and
 * realtime before it clears the session and resets the other stores. apply is the only place that
 * changes the user and the authenticated flag, and it emits each signal only on a real change.
 */
#include "client/state/auth_store.h"

#include "client/api/stored_user.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace mirvane {

namespace {

Q_LOGGING_CATEGORY(lcAuth, "mirvane.auth")

// A failing teardown step must not keep the user signed in.
QCoro::Task<void> runStep(const std::function<QCoro::Task<void>()> &step, const char *what)
{
    // A missing step is skipped, and any exception from a step is logged and swallowed so logout
    // goes on.
    if (!step)
        co_return;
    try {
        co_await step();
    } catch (...) {
        qCWarning(lcAuth) << "[auth]" << what << "failed during sign-out";
    }
}

} // namespace

AuthStore::AuthStore(SessionTokens &tokens, KeyValueStorage &storage, QObject *parent)
    : QObject(parent), m_tokens(tokens), m_storage(storage)
{
    connect(&m_tokens, &SessionTokens::sessionStored, this,
            [this](const QJsonObject &user) { apply(storedUserWithDefaults(user)); });
}

void AuthStore::setAuth(const QJsonObject &user, const QString &accessToken, const QString &refreshToken)
{
    m_tokens.storeSession(QJsonObject{{QStringLiteral("user"), user},
                                      {QStringLiteral("accessToken"), accessToken},
                                      {QStringLiteral("refreshToken"), refreshToken}});
    // storeSession announces the user; applying it again is harmless and keeps
    // setAuth correct even if nothing listens to that signal.
    apply(storedUserWithDefaults(user));
}

void AuthStore::updateUser(const QJsonObject &partial)
{
    if (!m_user)
        return;
    // Members of partial overwrite those of the same name; all others stay.
    QJsonObject merged = *m_user;
    for (auto it = partial.begin(); it != partial.end(); ++it)
        merged.insert(it.key(), it.value());
    // The merged record is written even when unchanged; a failed write only logs, and the user in
    // memory still updates.
    if (!m_storage.set(QString::fromLatin1(session_keys::user),
                       QString::fromUtf8(QJsonDocument(merged).toJson(QJsonDocument::Compact))))
        qCWarning(lcAuth) << "[auth] the user record could not be stored";
    // Unchanged content emits no userChanged.
    if (merged == *m_user)
        return;
    m_user = merged;
    emit userChanged();
}

void AuthStore::initFromStorage()
{
    // Without an access token the stored user is ignored and the store stays signed out.
    if (!m_tokens.readAccessToken())
        return;
    const auto stored = m_tokens.readUser();
    if (!stored)
        return;
    apply(storedUserWithDefaults(*stored));
}

QCoro::Task<void> AuthStore::logout()
{
    // Order: voice, hub, stored session, presence preference, the other stores, and finally the
    // user.
    co_await runStep(m_signOut.leaveVoice, "leaving voice");
    co_await runStep(m_signOut.stopRealtime, "stopping the hub");
    m_tokens.clearStoredSession();
    if (m_signOut.resetPresencePreference)
        m_signOut.resetPresencePreference();
    if (m_signOut.resetStores)
        m_signOut.resetStores();
    apply(std::nullopt);
}

// The returned task is dropped, so logout runs on its own.
void AuthStore::requestLogout() { logout(); }

void AuthStore::apply(std::optional<QJsonObject> user)
{
    const bool authenticated = user.has_value();
    // Compares both whether a user is present and the record's content.
    if (user != m_user) {
        m_user = std::move(user);
        emit userChanged();
    }
    if (authenticated != m_authenticated) {
        m_authenticated = authenticated;
        emit isAuthenticatedChanged();
    }
}

// When signed out this gives an invalid QVariant, which QML reads as undefined.
QVariant AuthStore::userForQml() const { return m_user ? QVariant(m_user->toVariantMap()) : QVariant(); }

} // namespace mirvane
