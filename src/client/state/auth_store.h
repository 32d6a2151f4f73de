#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class KeyValueStorage;
class SessionTokens;

// What signing out tears down besides the stored session; each step is optional.
struct SignOutSteps {
    std::function<QCoro::Task<void>()> leaveVoice;
    std::function<QCoro::Task<void>()> stopRealtime;
    // Removes the stored presence preference and goes back to "online".
    std::function<void()> resetPresencePreference;
    // Channel messages, hub status, workspace, unread, voice, friends, conversations
    // and social navigation.
    std::function<void()> resetStores;
};

// Who is signed in. Follows the session: a stored session (sign-in, handoff or token
// refresh) sets the user; sign-out clears it.
class AuthStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant user READ userForQml NOTIFY userChanged)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)

public:
    // storage: the persistent storage holding the `user` record next to the session.
    AuthStore(SessionTokens &tokens, KeyValueStorage &storage, QObject *parent = nullptr);

    void setSignOutSteps(SignOutSteps steps) { m_signOut = std::move(steps); }

    const std::optional<QJsonObject> &user() const { return m_user; }
    bool isAuthenticated() const { return m_authenticated; }

    void setAuth(const QJsonObject &user, const QString &accessToken, const QString &refreshToken);
    // Merges the members into the signed-in user and stores the result; nothing when signed out.
    Q_INVOKABLE void updateUser(const QJsonObject &partial);
    // Signs in from the stored user record and access token, without checking the token.
    // A stored record that is not a JSON object leaves the user signed out.
    void initFromStorage();
    QCoro::Task<void> logout();
    // For QML and the tray: runs logout without waiting for it.
    Q_INVOKABLE void requestLogout();

signals:
    void userChanged();
    void isAuthenticatedChanged();

private:
    QVariant userForQml() const;
    void apply(std::optional<QJsonObject> user);

    SessionTokens &m_tokens;
    KeyValueStorage &m_storage;
    SignOutSteps m_signOut;
    std::optional<QJsonObject> m_user;
    bool m_authenticated = false;
};

} // namespace mirvane
