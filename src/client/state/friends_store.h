/*
 * Declares the friends store that views bind to through Qt properties, with each property paired
 * with its own change signal. Callers fill the store with applyOverview, adjust single users
 * through the update and remove methods, and drive the friends panel search through the search
 * setters. reset returns everything to the unloaded state.
 */
#pragma once
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace mirvane {

// The signed-in user's friends, requests both ways and block lists as the friends
// overview reports them, plus the friends panel's user search. Records stay as received.
class FriendsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QJsonObject> friends READ friends NOTIFY friendsChanged)
    Q_PROPERTY(QList<QJsonObject> incomingRequests READ incomingRequests NOTIFY incomingRequestsChanged)
    Q_PROPERTY(QList<QJsonObject> outgoingRequests READ outgoingRequests NOTIFY outgoingRequestsChanged)
    Q_PROPERTY(QList<QJsonObject> blockedUsers READ blockedUsers NOTIFY blockedUsersChanged)
    Q_PROPERTY(QList<QJsonObject> blockedByUsers READ blockedByUsers NOTIFY blockedByUsersChanged)
    Q_PROPERTY(bool overviewLoaded READ overviewLoaded NOTIFY overviewLoadedChanged)
    Q_PROPERTY(bool overviewLoading READ overviewLoading NOTIFY overviewLoadingChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QList<QJsonObject> searchResults READ searchResults NOTIFY searchResultsChanged)
    Q_PROPERTY(bool searchLoading READ searchLoading WRITE setSearchLoading NOTIFY searchLoadingChanged)
public:
    explicit FriendsStore(QObject *parent = nullptr);

    // Getters return references to the stored members, which stay valid as long as the store
    // lives.
    const QList<QJsonObject> &friends() const { return m_friends; }
    const QList<QJsonObject> &incomingRequests() const { return m_incomingRequests; }
    const QList<QJsonObject> &outgoingRequests() const { return m_outgoingRequests; }
    const QList<QJsonObject> &blockedUsers() const { return m_blockedUsers; }
    const QList<QJsonObject> &blockedByUsers() const { return m_blockedByUsers; }
    bool overviewLoaded() const { return m_overviewLoaded; }
    bool overviewLoading() const { return m_overviewLoading; }
    QString searchQuery() const { return m_searchQuery; }
    const QList<QJsonObject> &searchResults() const { return m_searchResults; }
    bool searchLoading() const { return m_searchLoading; }

    // The friend record of userId, if any.
    std::optional<QJsonObject> friendOf(const QString &userId) const;

    // A friends overview as received; lists that are missing or malformed read as empty.
    Q_INVOKABLE void applyOverview(const QJsonObject &overview);
    // Only applyOverview or a call with false clears the loading flag.
    Q_INVOKABLE void setOverviewLoading(bool loading);
    // Touches the friends list only. Ids that match no entry leave the list and its signal alone.
    Q_INVOKABLE void updateFriendStatus(const QString &userId, const QString &status);
    // Friends take the whole patch; everyone else only a non-empty displayName,
    // avatarUrl or username from it.
    Q_INVOKABLE void updateUserProfile(const QString &userId, const QJsonObject &patch);
    // Removes entries from the friends list only, so requests and block lists keep any entries of
    // that user.
    Q_INVOKABLE void removeFriend(const QString &userId);
    // The search setters emit only when the value differs. searchQuery and searchLoading are also
    // writable as properties.
    void setSearchQuery(const QString &query);
    void setSearchResults(const QList<QJsonObject> &results);
    void setSearchLoading(bool loading);
    // Empties query and results and clears the loading flag.
    Q_INVOKABLE void clearSearch();
    // Empties all lists and search state and sets overviewLoaded back to false.
    Q_INVOKABLE void reset();

signals:
    void friendsChanged();
    void incomingRequestsChanged();
    void outgoingRequestsChanged();
    void blockedUsersChanged();
    void blockedByUsersChanged();
    void overviewLoadedChanged();
    void overviewLoadingChanged();
    void searchQueryChanged();
    void searchResultsChanged();
    void searchLoadingChanged();

private:
    // Writes value into field and emits the given signal, but only when they differ.
    template <typename T>
    void assign(T &field, const T &value, void (FriendsStore::*changed)());

    QList<QJsonObject> m_friends;
    QList<QJsonObject> m_incomingRequests;
    QList<QJsonObject> m_outgoingRequests;
    QList<QJsonObject> m_blockedUsers;
    QList<QJsonObject> m_blockedByUsers;
    // False until the first applyOverview and again after reset.
    bool m_overviewLoaded = false;
    bool m_overviewLoading = false;
    QString m_searchQuery;
    // Results carry userId at the top level and are patched by updateUserProfile in the same way
    // as block entries.
    QList<QJsonObject> m_searchResults;
    bool m_searchLoading = false;
};

} // namespace mirvane
