#pragma once
#include "client/api/api_types.h"
#include "client/state/record_list_model.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class FriendsStore;
class RestTransport;
class SocialNavigationStore;
class ToastStore;
class WorkspacePage;
class WorkspaceStore;
class ConversationStore;

struct FriendsPanelDependencies {
    RestTransport &rest;
    FriendsStore &friends;
    WorkspaceStore &workspace;
    ConversationStore &conversations;
    SocialNavigationStore &navigation;
    ToastStore &toasts;
    std::function<QString()> currentUserId;
    // The workspace page's "open the direct message with this user".
    std::function<void(const QString &userId)> openDirectMessage;
};

// The friends panel of the social home: the user search (two characters after trimming,
// 240 ms after the last change, older answers dropped), the requests both ways, the friend
// actions with their busy marks, and the shared servers of the selected person.
class FriendsPanel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // "hint" (under two characters), "loading", "empty" or "results".
    Q_PROPERTY(QString searchState READ searchState NOTIFY searchStateChanged)
    // Rows: userId, name, username, avatarUrl, status, relationshipState, friendshipId,
    // hasConversation.
    Q_PROPERTY(mirvane::RecordListModel *results READ results CONSTANT)
    // Rows: friendshipId, userId, name, username, avatarUrl, status, timeText.
    Q_PROPERTY(mirvane::RecordListModel *incoming READ incoming CONSTANT)
    Q_PROPERTY(mirvane::RecordListModel *outgoing READ outgoing CONSTANT)
    // The running actions as "kind:id" ("send:<userId>", "accept:<friendshipId>", ...).
    Q_PROPERTY(QStringList running READ running NOTIFY runningChanged)
    // {userId, name, isFriend, servers: [{id, name, iconUrl, initial, memberCount}]} or null.
    Q_PROPERTY(QVariant selectedPerson READ selectedPerson NOTIFY selectedPersonChanged)
public:
    static constexpr int debounceMs = 240;
    static constexpr int minimumQueryLength = 2;

    explicit FriendsPanel(FriendsPanelDependencies dependencies, QObject *parent = nullptr);

    QString query() const;
    void setQuery(const QString &query);
    QString searchState() const { return m_searchState; }
    RecordListModel *results() { return &m_results; }
    RecordListModel *incoming() { return &m_incoming; }
    RecordListModel *outgoing() { return &m_outgoing; }
    QStringList running() const { return QStringList(m_running.cbegin(), m_running.cend()); }
    Q_INVOKABLE bool isRunning(const QString &key) const { return m_running.contains(key); }
    QVariant selectedPerson() const { return m_selectedPerson; }

    Q_INVOKABLE void sendRequest(const QString &userId) { runSend(userId); }
    Q_INVOKABLE void accept(const QString &friendshipId, const QString &userId) { runAccept(friendshipId, userId); }
    Q_INVOKABLE void reject(const QString &friendshipId) { runReject(friendshipId); }
    Q_INVOKABLE void withdraw(const QString &friendshipId) { runWithdraw(friendshipId); }
    Q_INVOKABLE void removeFriend(const QString &userId) { runRemove(userId); }
    // A search result's "Open" / "Start message".
    Q_INVOKABLE void openConversation(const QString &userId);

    QCoro::Task<void> search(QString query);
    QCoro::Task<bool> runSend(QString userId);
    QCoro::Task<bool> runAccept(QString friendshipId, QString userId);
    QCoro::Task<bool> runReject(QString friendshipId);
    QCoro::Task<bool> runWithdraw(QString friendshipId);
    QCoro::Task<bool> runRemove(QString userId);

signals:
    void queryChanged();
    void searchStateChanged();
    void runningChanged();
    void selectedPersonChanged();

private:
    // Runs one friend action: marks it running, calls, reports, refreshes the overview and
    // (when `searchAgain`) the search at once.
    QCoro::Task<bool> runAction(QString key, std::function<QCoro::Task<ApiOutcome>()> call, QString successKey,
                                bool successIsInfo, QString fallbackKey, bool searchAgain);
    void setSearchState(const QString &state);
    void rebuildResults();
    void rebuildRequests();
    void rebuildSelectedPerson();
    void searchNow();

    FriendsPanelDependencies m_deps;
    RecordListModel m_results{nullptr, QStringLiteral("userId")};
    RecordListModel m_incoming{nullptr, QStringLiteral("friendshipId")};
    RecordListModel m_outgoing{nullptr, QStringLiteral("friendshipId")};
    QString m_searchState = QStringLiteral("hint");
    QTimer m_debounce;
    quint64 m_searchSequence = 0;
    QSet<QString> m_running;
    QVariant m_selectedPerson;
};

} // namespace mirvane
