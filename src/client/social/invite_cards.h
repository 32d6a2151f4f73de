#pragma once
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class RestTransport;
class WorkspaceStore;

namespace invites {

// What an invite card shows, from the looked-up invite (none: the lookup failed).
// {state: "ready"|"unavailable", statusKey, usable, serverId, serverName, iconUrl,
//  avatarText, memberCount, isMember}
QVariantMap cardState(const std::optional<QJsonObject> &invite, const QDateTime &now,
                      const QList<QJsonObject> &servers);
// The first letters of the first two words, upper-cased.
QString serverInitials(const QString &name);

} // namespace invites

struct InviteCardsDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    // The workspace page's invite join (opens the server, or the one already joined).
    std::function<QCoro::Task<bool>(QString code)> join;
};

// The invite cards of conversation messages: one lookup per code, cached for the life of
// the client UI when it succeeded, and the join of a card.
class InviteCards : public QObject {
    Q_OBJECT
    // code -> card (invites::cardState, or {state: "loading"}), plus `opening` while joining.
    Q_PROPERTY(QVariantMap cards READ cards NOTIFY cardsChanged)
public:
    explicit InviteCards(InviteCardsDependencies dependencies, QObject *parent = nullptr);

    QVariantMap cards() const;
    // Looks the code up unless it is cached or being looked up.
    Q_INVOKABLE void request(const QString &code) { lookUp(code); }
    Q_INVOKABLE void join(const QString &code) { joinInvite(code); }
    // The code of an invite message content, or empty.
    Q_INVOKABLE QString codeOf(const QString &content) const;

    QCoro::Task<void> lookUp(QString code);
    QCoro::Task<bool> joinInvite(QString code);

signals:
    void cardsChanged();

private:
    InviteCardsDependencies m_deps;
    QHash<QString, QJsonObject> m_invites;
    QSet<QString> m_failed;
    QSet<QString> m_loading;
    QSet<QString> m_opening;
};

} // namespace mirvane
