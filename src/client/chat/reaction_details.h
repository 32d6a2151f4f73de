#pragma once
#include "client/chat/reaction_scope.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QVariantMap>

#include <QCoroTask>

namespace mirvane {

class ReactionActions;
class RestTransport;

// Who reacted with one entry of a message's reactions, as the details dialog lists them:
// one row per user of every returned entry ({userId, displayName, username, avatarUrl,
// isCurrentUser}), with the moderators' removal and the user's own removal.
class ReactionDetails : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The failure text shown above the list; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QVariantMap entry READ entry NOTIFY isOpenChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { UserIdRole = Qt::UserRole + 1, DisplayNameRole, UsernameRole, AvatarUrlRole, IsCurrentUserRole };

    ReactionDetails(RestTransport &rest, ReactionActions &actions, QObject *parent = nullptr);

    bool isOpen() const { return !m_entry.isEmpty(); }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QVariantMap entry() const { return m_entry.toVariantMap(); }

    Q_INVOKABLE void open(const QVariantMap &scope, const QString &messageId, const QJsonObject &entry);
    Q_INVOKABLE void close();
    // The user's own reaction of this entry; reloads afterwards.
    Q_INVOKABLE void removeOwn();
    // Moderators: every reaction of the message; closes afterwards.
    Q_INVOKABLE void clearAll();
    // One user's reaction of this entry (channels only); reloads afterwards.
    Q_INVOKABLE void removeUser(const QString &userId);

    QCoro::Task<void> reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void isOpenChanged();
    void loadingChanged();
    void errorChanged();
    void countChanged();

private:
    QCoro::Task<void> removeOwnThenReload();
    QCoro::Task<void> clearAllThenClose();
    QCoro::Task<void> removeUserThenReload(QString userId);
    void setUsers(QList<QJsonObject> users);
    void setLoading(bool loading);
    void setError(const QString &error);

    RestTransport &m_rest;
    ReactionActions &m_actions;
    reactions::ReactionScope m_scope;
    QString m_messageId;
    QJsonObject m_entry;
    QList<QJsonObject> m_users;
    bool m_loading = false;
    QString m_error;
    quint64 m_generation = 0;
};

} // namespace mirvane
