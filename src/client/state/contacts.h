#pragma once
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// People as the social home shows them: friend contacts and contacts for anyone,
// with the servers the signed-in user shares with them. Derived, never stored.
namespace mirvane::contacts {

// The workspace store's servers and its loaded member lists (server id -> members).
struct ServerMembership {
    const QList<QJsonObject> &servers;
    const QHash<QString, QList<QJsonObject>> &members;
};

// Servers whose loaded member list holds the user, each once, by name.
QList<QJsonObject> sharedServers(const QString &userId, const ServerMembership &membership);
// "Ortak sunucu yok", "A", "A ve B" or "A, B +n".
QString sharedServerLabel(const QList<QJsonObject> &servers);

// A contact: userId, username, displayName, avatarUrl, status (normalised),
// directConversationId, friendsSince, isFriend, sharedServers, sharedServerLabel.
QJsonObject friendContact(const QJsonObject &friendRecord, const ServerMembership &membership);
// One per friend, by presence (online, idle, dnd, offline), then display name.
QList<QJsonObject> friendContacts(const QList<QJsonObject> &friends, const ServerMembership &membership);
// The friend's contact when `user` is a friend, else a contact for a non-friend.
// `user` is any record with userId, username, displayName, avatarUrl and status.
QJsonObject contactFor(const QJsonObject &user, const QList<QJsonObject> &friends,
                       const std::optional<QString> &directConversationId, const ServerMembership &membership);

} // namespace mirvane::contacts
