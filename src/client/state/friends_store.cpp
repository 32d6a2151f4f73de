/*
 * Keeps the friends overview lists and the user search state, and every write goes through assign
 * so a signal fires only when the stored value differs. Bulk edits copy a list, change matching
 * entries with edited, and hand the copy back to assign, so an edit that matches no one or changes
 * nothing emits nothing. Friend, block and search entries carry userId at the top level, while
 * request entries nest the other user under user, which is why two user-id readers exist.
 */
#include "client/state/friends_store.h"

#include "client/api/json_read.h"

namespace mirvane {

namespace {

const QString userIdKey = QStringLiteral("userId");
const QString userKey = QStringLiteral("user");

// Shown identity only, and only what the patch actually carries.
bool patchIdentity(QJsonObject &record, const QJsonObject &patch)
{
    bool changed = false;
    for (const auto key : {QStringLiteral("displayName"), QStringLiteral("avatarUrl"), QStringLiteral("username")}) {
        const QJsonValue value = patch.value(key);
        // Missing, null and empty-string values are skipped, so this patch can never blank a shown
        // name or avatar.
        if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().isEmpty()))
            continue;
        // Only differing values count as changes, which lets callers skip reinserting an unchanged
        // nested user object.
        if (record.value(key) != value) {
            record.insert(key, value);
            changed = true;
        }
    }
    return changed;
}

// Applies `edit` to every entry whose user id (read by `userOf`) is userId.
template <typename UserOf, typename Edit>
QList<QJsonObject> edited(QList<QJsonObject> list, const QString &userId, UserOf userOf, Edit edit)
{
    // Every matching entry is edited, not only the first. The list arrives by value, so the stored
    // list stays untouched until assign takes the result.
    for (QJsonObject &entry : list) {
        if (userOf(entry) == userId)
            edit(entry);
    }
    return list;
}

QString ownUserId(const QJsonObject &entry)
{
    // A missing or non-string userId reads as an empty string.
    return entry.value(userIdKey).toString();
}

QString requestUserId(const QJsonObject &entry)
{
    return entry.value(userKey).toObject().value(userIdKey).toString();
}

} // namespace

FriendsStore::FriendsStore(QObject *parent) : QObject(parent) {}

template <typename T>
void FriendsStore::assign(T &field, const T &value, void (FriendsStore::*changed)())
{
    // Equal values return early, so repeated writes of the same data stay silent.
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

std::optional<QJsonObject> FriendsStore::friendOf(const QString &userId) const
{
    // Linear search in which the first friend with that id wins.
    for (const QJsonObject &entry : m_friends) {
        if (ownUserId(entry) == userId)
            return entry;
    }
    return std::nullopt;
}

void FriendsStore::applyOverview(const QJsonObject &overview)
{
    // Each list and each flag is compared separately, so only the ones that changed emit their
    // signal.
    assign(m_friends, json::objects(overview, u"friends"), &FriendsStore::friendsChanged);
    assign(m_incomingRequests, json::objects(overview, u"incomingRequests"),
           &FriendsStore::incomingRequestsChanged);
    assign(m_outgoingRequests, json::objects(overview, u"outgoingRequests"),
           &FriendsStore::outgoingRequestsChanged);
    assign(m_blockedUsers, json::objects(overview, u"blockedUsers"), &FriendsStore::blockedUsersChanged);
    assign(m_blockedByUsers, json::objects(overview, u"blockedByUsers"),
           &FriendsStore::blockedByUsersChanged);
    assign(m_overviewLoaded, true, &FriendsStore::overviewLoadedChanged);
    assign(m_overviewLoading, false, &FriendsStore::overviewLoadingChanged);
}

void FriendsStore::setOverviewLoading(bool loading)
{
    assign(m_overviewLoading, loading, &FriendsStore::overviewLoadingChanged);
}

void FriendsStore::updateFriendStatus(const QString &userId, const QString &status)
{
    // Overwrites status on matching friends only. If no friend matches, the copy equals the stored
    // list and no signal fires.
    assign(m_friends,
           edited(m_friends, userId, ownUserId,
                  [&](QJsonObject &entry) { entry.insert(QStringLiteral("status"), status); }),
           &FriendsStore::friendsChanged);
}

void FriendsStore::updateUserProfile(const QString &userId, const QJsonObject &patch)
{
    // Entries without a user id read as empty, so an empty id would otherwise patch all of them.
    if (userId.isEmpty())
        return;
    const auto mergeAll = [&](QJsonObject &entry) {
        // Friends take every key of the patch, including null or empty values, unlike the
        // identity-only patch used for the other lists.
        for (auto it = patch.begin(); it != patch.end(); ++it) {
            if (it.key() != userIdKey) // the entry stays addressed by the same user
                entry.insert(it.key(), it.value());
        }
    };
    const auto patchRequestUser = [&](QJsonObject &entry) {
        QJsonObject user = entry.value(userKey).toObject();
        // The nested user is reinserted only when its identity changed.
        if (patchIdentity(user, patch))
            entry.insert(userKey, user);
    };
    const auto patchOwn = [&](QJsonObject &entry) { patchIdentity(entry, patch); };
    assign(m_friends, edited(m_friends, userId, ownUserId, mergeAll), &FriendsStore::friendsChanged);
    assign(m_incomingRequests, edited(m_incomingRequests, userId, requestUserId, patchRequestUser),
           &FriendsStore::incomingRequestsChanged);
    assign(m_outgoingRequests, edited(m_outgoingRequests, userId, requestUserId, patchRequestUser),
           &FriendsStore::outgoingRequestsChanged);
    assign(m_blockedUsers, edited(m_blockedUsers, userId, ownUserId, patchOwn), &FriendsStore::blockedUsersChanged);
    assign(m_blockedByUsers, edited(m_blockedByUsers, userId, ownUserId, patchOwn),
           &FriendsStore::blockedByUsersChanged);
    // Search results are patched too, so an open search shows the new identity.
    assign(m_searchResults, edited(m_searchResults, userId, ownUserId, patchOwn), &FriendsStore::searchResultsChanged);
}

void FriendsStore::removeFriend(const QString &userId)
{
    QList<QJsonObject> kept = m_friends;
    // All friend entries with that id are removed, while request and block lists are left alone.
    kept.removeIf([&](const QJsonObject &entry) { return ownUserId(entry) == userId; });
    assign(m_friends, kept, &FriendsStore::friendsChanged);
}

void FriendsStore::setSearchQuery(const QString &query)
{
    assign(m_searchQuery, query, &FriendsStore::searchQueryChanged);
}

void FriendsStore::setSearchResults(const QList<QJsonObject> &results)
{
    assign(m_searchResults, results, &FriendsStore::searchResultsChanged);
}

void FriendsStore::setSearchLoading(bool loading)
{
    assign(m_searchLoading, loading, &FriendsStore::searchLoadingChanged);
}

void FriendsStore::clearSearch()
{
    setSearchQuery(QString());
    setSearchResults({});
    setSearchLoading(false);
}

void FriendsStore::reset()
{
    // An empty overview empties all five lists and clears loading but marks the overview loaded,
    // so loaded is set back to false afterwards.
    applyOverview({});
    assign(m_overviewLoaded, false, &FriendsStore::overviewLoadedChanged);
    clearSearch();
}

} // namespace mirvane
