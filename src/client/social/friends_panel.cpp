/*
 * Backs the friends panel by mirroring the friends store into three keyed list models: search
 * results, incoming requests and outgoing requests. It also runs a debounced user search, performs
 * friend actions over REST, and describes the person selected in the social navigation. Store
 * signals drive the rebuild methods, so the models follow the store rather than the panel's own
 * calls. Searches are numbered by m_searchSequence, and only the latest one's answer is applied.
 * Each action holds a "kind:id" key in m_running while it runs; afterwards the friends overview is
 * refreshed and, for most actions, the search is repeated.
 */
#include "client/social/friends_panel.h"

#include "client/api/friends_api.h"
#include "client/api/json_read.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/social/conversation_text.h"
#include "client/state/contacts.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_refresh.h"
#include "client/state/friends_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/store_types.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>

namespace mirvane {

namespace {

using conversations::displayNameOf;

QList<QJsonObject> requestRows(const QList<QJsonObject> &requests)
{
    QList<QJsonObject> rows;
    for (const QJsonObject &request : requests) {
        const QJsonObject user = json::object(request, u"user");
        const QString friendshipId = json::text(request, u"friendshipId");
        // Requests without a friendshipId are dropped, because the request models are keyed by
        // friendshipId and the actions need it.
        if (friendshipId.isEmpty())
            continue;
        rows.append(QJsonObject{{QStringLiteral("friendshipId"), friendshipId},
                                {QStringLiteral("userId"), json::text(user, u"userId")},
                                {QStringLiteral("name"), displayNameOf(user)},
                                {QStringLiteral("username"), json::text(user, u"username")},
                                {QStringLiteral("avatarUrl"), json::text(user, u"avatarUrl")},
                                {QStringLiteral("status"), json::presence(user)},
                                {QStringLiteral("timeText"), conversations::shortDateTime(json::time(request, u"createdAt"))}});
    }
    return rows;
}

} // namespace

FriendsPanel::FriendsPanel(FriendsPanelDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Each qualifying setQuery restarts this single-shot timer, so searchNow fires debounceMs
    // after the last change.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &FriendsPanel::searchNow);
    connect(&m_deps.friends, &FriendsStore::searchResultsChanged, this, &FriendsPanel::rebuildResults);
    connect(&m_deps.friends, &FriendsStore::friendsChanged, this, &FriendsPanel::rebuildResults);
    connect(&m_deps.friends, &FriendsStore::incomingRequestsChanged, this, &FriendsPanel::rebuildRequests);
    connect(&m_deps.friends, &FriendsStore::outgoingRequestsChanged, this, &FriendsPanel::rebuildRequests);
    // setQuery only writes to the store, so queryChanged reaches the UI through the store's
    // searchQueryChanged signal.
    connect(&m_deps.friends, &FriendsStore::searchQueryChanged, this, &FriendsPanel::queryChanged);
    // The selected person depends on navigation, friends, conversation summaries and workspace
    // membership, so a change to any of them rebuilds it.
    for (auto signal : {&SocialNavigationStore::selectedConversationIdChanged,
                        &SocialNavigationStore::selectedDirectContactChanged})
        connect(&m_deps.navigation, signal, this, &FriendsPanel::rebuildSelectedPerson);
    connect(&m_deps.friends, &FriendsStore::friendsChanged, this, &FriendsPanel::rebuildSelectedPerson);
    connect(&m_deps.conversations, &ConversationStore::summariesChanged, this, &FriendsPanel::rebuildSelectedPerson);
    connect(&m_deps.workspace, &WorkspaceStore::membersChanged, this, &FriendsPanel::rebuildSelectedPerson);
    connect(&m_deps.workspace, &WorkspaceStore::serversChanged, this, &FriendsPanel::rebuildSelectedPerson);
    // The search lives in the store: a query typed before keeps its state.
    if (query().trimmed().size() >= minimumQueryLength)
        m_searchState = m_deps.friends.searchResults().isEmpty() ? QStringLiteral("empty") : QStringLiteral("results");
    // Fills the models and the selected person from what the store already holds, since no change
    // signal will fire for that data.
    rebuildResults();
    rebuildRequests();
    rebuildSelectedPerson();
}

QString FriendsPanel::query() const { return m_deps.friends.searchQuery(); }

void FriendsPanel::setQuery(const QString &query)
{
    m_deps.friends.setSearchQuery(query);
    // Any change makes an older search's answer stale.
    ++m_searchSequence;
    // Below two trimmed characters the panel resets to the hint: the pending search is cancelled
    // and the stored results are cleared. Because the sequence was already bumped, a reply still
    // in flight is also ignored.
    if (query.trimmed().size() < minimumQueryLength) {
        m_debounce.stop();
        m_deps.friends.setSearchResults({});
        m_deps.friends.setSearchLoading(false);
        setSearchState(QStringLiteral("hint"));
        return;
    }
    m_debounce.start();
}

void FriendsPanel::searchNow() { search(query().trimmed()); }

QCoro::Task<void> FriendsPanel::search(QString query)
{
    // Direct callers bypass the debounce, so the length is checked again here.
    if (query.size() < minimumQueryLength)
        co_return;
    QPointer<FriendsPanel> self(this);
    // A fresh number is taken here, so any later search or query change makes this reply stale.
    // For example, a search for "ab" takes 7; typing "abc" moves the counter to 8, so the "ab"
    // reply is dropped when it arrives.
    const quint64 sequence = ++m_searchSequence;
    m_deps.friends.setSearchLoading(true);
    setSearchState(QStringLiteral("loading"));
    const ApiReply reply = co_await friendsApi::search(m_deps.rest, query);
    // The panel may be destroyed while waiting. The QPointer is then null and no member is
    // touched.
    if (!self || sequence != m_searchSequence)
        co_return;
    // A failed reply is shown the same way as an empty result.
    const QList<QJsonObject> results = reply.ok() ? json::objects(reply.body) : QList<QJsonObject>();
    m_deps.friends.setSearchResults(results);
    m_deps.friends.setSearchLoading(false);
    setSearchState(results.isEmpty() ? QStringLiteral("empty") : QStringLiteral("results"));
}

void FriendsPanel::setSearchState(const QString &state)
{
    if (state == m_searchState)
        return;
    m_searchState = state;
    emit searchStateChanged();
}

void FriendsPanel::rebuildResults()
{
    QList<QJsonObject> rows;
    for (const QJsonObject &result : m_deps.friends.searchResults()) {
        const QString userId = json::text(result, u"userId");
        // Each row needs a userId, because userId keys the results model.
        if (userId.isEmpty())
            continue;
        const auto friendRecord = m_deps.friends.friendOf(userId);
        // hasConversation is true only for a current friend whose record carries a non-blank
        // directConversationId.
        const bool hasConversation =
            friendRecord && json::nonBlankText(*friendRecord, u"directConversationId").has_value();
        rows.append(QJsonObject{{QStringLiteral("userId"), userId},
                                {QStringLiteral("name"), displayNameOf(result)},
                                {QStringLiteral("username"), json::text(result, u"username")},
                                {QStringLiteral("avatarUrl"), json::text(result, u"avatarUrl")},
                                {QStringLiteral("status"), json::presence(result)},
                                {QStringLiteral("relationshipState"), json::text(result, u"relationshipState")},
                                {QStringLiteral("friendshipId"), json::text(result, u"friendshipId")},
                                {QStringLiteral("hasConversation"), hasConversation}});
    }
    m_results.setRecords(rows);
}

void FriendsPanel::rebuildRequests()
{
    m_incoming.setRecords(requestRows(m_deps.friends.incomingRequests()));
    m_outgoing.setRecords(requestRows(m_deps.friends.outgoingRequests()));
}

void FriendsPanel::rebuildSelectedPerson()
{
    std::optional<QJsonObject> user;
    // A selected conversation takes precedence over a selected contact. When a group conversation
    // is selected, no person is shown, even if a contact is also selected.
    const auto &conversationId = m_deps.navigation.selectedConversationId();
    if (conversationId) {
        const QJsonObject summary = m_deps.conversations.summaries().value(*conversationId);
        if (json::text(summary, u"type") == u"direct")
            user = conversations::otherMember(summary, m_deps.currentUserId());
    } else if (const auto &contact = m_deps.navigation.selectedDirectContact()) {
        user = *contact;
    }
    QVariant person;
    if (user) {
        // Shared servers come from the workspace's server and member lists. Each server's
        // memberCount is the size of that server's member list in the workspace store.
        const contacts::ServerMembership membership{m_deps.workspace.servers(), m_deps.workspace.members()};
        const QString userId = json::text(*user, u"userId");
        const bool isFriend = m_deps.friends.friendOf(userId).has_value();
        QVariantList servers;
        for (const QJsonObject &server : contacts::sharedServers(userId, membership)) {
            const QString name = json::text(server, u"name").trimmed();
            servers.append(QVariantMap{{QStringLiteral("id"), recordId(server)},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("iconUrl"), json::text(server, u"iconUrl")},
                                       {QStringLiteral("memberCount"),
                                        int(m_deps.workspace.members().value(recordId(server)).size())}});
        }
        person = QVariantMap{{QStringLiteral("userId"), userId},
                             {QStringLiteral("name"), displayNameOf(*user)},
                             {QStringLiteral("isFriend"), isFriend},
                             {QStringLiteral("servers"), servers}};
    }
    // The QVariant comparison avoids emitting when a rebuild produces the same value.
    if (person != m_selectedPerson) {
        m_selectedPerson = person;
        emit selectedPersonChanged();
    }
}

void FriendsPanel::openConversation(const QString &userId)
{
    // Does nothing when there is no openDirectMessage callback.
    if (m_deps.openDirectMessage)
        m_deps.openDirectMessage(userId);
}

// ---- friend actions ----

QCoro::Task<bool> FriendsPanel::runAction(QString key, std::function<QCoro::Task<ApiOutcome>()> call,
                                          QString successKey, bool successIsInfo, QString fallbackKey,
                                          bool searchAgain)
{
    // A second request with the same key is refused with false while the first still runs, so a
    // double click sends only one call.
    if (m_running.contains(key))
        co_return false;
    QPointer<FriendsPanel> self(this);
    m_running.insert(key);
    emit runningChanged();
    const ApiOutcome outcome = co_await call();
    // If the panel is gone, m_running is left untouched.
    if (!self)
        co_return false;
    m_running.remove(key);
    emit runningChanged();
    if (!outcome.ok()) {
        // No error toast appears when the session ended or the call was cancelled. Any other
        // failure shows the API's message, or the text for fallbackKey.
        if (!outcome.error->sessionEnded && !outcome.error->cancelled)
            m_deps.toasts.error(i18n::apiErrorMessage(*outcome.error, fallbackKey));
        co_return false;
    }
    if (successIsInfo)
        m_deps.toasts.info(i18n::translate(successKey));
    else
        m_deps.toasts.success(i18n::translate(successKey));
    // The overview refresh is awaited before the search is repeated, so friend records are current
    // when results are rebuilt.
    co_await refreshFriendsOverview(m_deps.friends, m_deps.rest);
    if (!self)
        co_return true;
    // The search is started without being awaited; a trimmed query under two characters returns at
    // once.
    if (searchAgain)
        search(query().trimmed());
    co_return true;
}

QCoro::Task<bool> FriendsPanel::runSend(QString userId)
{
    RestTransport &rest = m_deps.rest;
    // The lambda captures the transport by reference and the id by value. runAction calls it at
    // most once.
    std::function<QCoro::Task<ApiOutcome>()> call = [&rest, userId] { return friendsApi::sendRequest(rest, userId); };
    const QString key = QStringLiteral("send:") + userId;
    const bool done = co_await runAction(key, std::move(call), QStringLiteral("social.toast.friendRequestSent"), false,
                                         QStringLiteral("social.friendRequestSendFailed"), true);
    co_return done;
}

QCoro::Task<bool> FriendsPanel::runAccept(QString friendshipId, QString userId)
{
    // runAction returns only after refreshing the overview, so friendOf below can already see the
    // newly accepted friend.
    QPointer<FriendsPanel> self(this);
    RestTransport &rest = m_deps.rest;
    std::function<QCoro::Task<ApiOutcome>()> call = [&rest, friendshipId] {
        return friendsApi::acceptRequest(rest, friendshipId);
    };
    const QString key = QStringLiteral("accept:") + friendshipId;
    const bool accepted = co_await runAction(key, std::move(call), QStringLiteral("social.toast.friendRequestAccepted"),
                                             false, QStringLiteral("social.friendRequestAcceptFailed"), true);
    if (!self || !accepted)
        co_return accepted;
    // The new friend's direct message, once the overview lists them.
    if (!userId.isEmpty() && m_deps.friends.friendOf(userId) && m_deps.openDirectMessage)
        m_deps.openDirectMessage(userId);
    co_return true;
}

QCoro::Task<bool> FriendsPanel::runReject(QString friendshipId)
{
    RestTransport &rest = m_deps.rest;
    std::function<QCoro::Task<ApiOutcome>()> call = [&rest, friendshipId] {
        return friendsApi::rejectRequest(rest, friendshipId);
    };
    const QString key = QStringLiteral("reject:") + friendshipId;
    // Rejecting, withdrawing and removing report with an info toast, while sending and accepting
    // report with a success toast.
    const bool done = co_await runAction(key, std::move(call), QStringLiteral("social.toast.friendRequestRejected"),
                                         true, QStringLiteral("social.friendRequestRejectFailed"), true);
    co_return done;
}

QCoro::Task<bool> FriendsPanel::runWithdraw(QString friendshipId)
{
    RestTransport &rest = m_deps.rest;
    std::function<QCoro::Task<ApiOutcome>()> call = [&rest, friendshipId] {
        return friendsApi::cancelRequest(rest, friendshipId);
    };
    const QString key = QStringLiteral("withdraw:") + friendshipId;
    const bool done = co_await runAction(key, std::move(call), QStringLiteral("social.toast.friendRequestCancelled"),
                                         true, QStringLiteral("social.friendRequestCancelFailed"), true);
    co_return done;
}

QCoro::Task<bool> FriendsPanel::runRemove(QString userId)
{
    RestTransport &rest = m_deps.rest;
    std::function<QCoro::Task<ApiOutcome>()> call = [&rest, userId] { return friendsApi::removeFriend(rest, userId); };
    const QString key = QStringLiteral("remove:") + userId;
    // Removing a friend does not repeat the search.
    const bool done = co_await runAction(key, std::move(call), QStringLiteral("social.toast.friendRemoved"), true,
                                         QStringLiteral("social.friendRemoveFailed"), false);
    co_return done;
}

} // namespace mirvane
