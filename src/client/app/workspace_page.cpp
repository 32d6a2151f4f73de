/*
 * Runs the signed-in workspace page: load fetches servers, the notification centre, friends and
 * conversations at once, keeps locally known servers, starts the hub, tries to resume voice and
 * opens a first server, while unload stops the hub and resets the page. Coroutines hold a QPointer
 * to the page, and load also a session ticket and m_generation, so work finishing after sign-out,
 * a restart or destruction drops its result. Navigation actions write into the shared stores, and
 * derived values are recomputed from store signals, with models reset only when assignField
 * reports a change.
 */
#include "client/app/workspace_page.h"

#include "client/api/conversation_api.h"
#include "client/api/json_read.h"
#include "client/api/notification_api.h"
#include "client/api/server_api.h"
#include "client/app/voice_actions.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/language_change.h"
#include "client/i18n/translate.h"
#include "client/realtime/hub_service.h"
#include "client/state/channel_message_store.h"
#include "client/state/contacts.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_refresh.h"
#include "client/state/friends_store.h"
#include "client/state/notification_centre_actions.h"
#include "client/state/notification_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_loading.h"
#include "client/state/workspace_store.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>

namespace mirvane {

namespace {

// lastMessageAt, else updatedAt; invalid when neither reads as a time.
QDateTime activityTime(const QJsonObject &summary)
{
    const QDateTime last = json::time(summary, u"lastMessageAt");
    return last.isValid() ? last : json::time(summary, u"updatedAt");
}

} // namespace

WorkspacePage::WorkspacePage(WorkspacePageDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    auto &workspace = m_deps.workspace;
    // Focus text reads the active server's channels, so it is recomputed when either the active
    // server or any channel list changes.
    connect(&workspace, &WorkspaceStore::activeServerIdChanged, this, &WorkspacePage::recomputeFocusText);
    connect(&workspace, &WorkspaceStore::channelsChanged, this, &WorkspacePage::recomputeFocusText);
    // Without a topic the focus text is our own, in the language in effect.
    connect(&i18n::languageChange(), &i18n::LanguageChange::changed, this, &WorkspacePage::recomputeFocusText);
    // Friend contacts combine friends with server membership, so changes to servers, members or
    // friends all recompute them.
    connect(&workspace, &WorkspaceStore::serversChanged, this, &WorkspacePage::recomputeFriendContacts);
    connect(&workspace, &WorkspaceStore::membersChanged, this, &WorkspacePage::recomputeFriendContacts);
    // Member lists for newly listed servers are fetched only while the page is started, so no
    // requests go out before load or after unload.
    connect(&workspace, &WorkspaceStore::serversChanged, this, [this] {
        if (m_started)
            loadInviteMemberLists();
    });
    connect(&m_deps.friends, &FriendsStore::friendsChanged, this, &WorkspacePage::recomputeFriendContacts);
    connect(&m_deps.conversations, &ConversationStore::summariesChanged, this,
            &WorkspacePage::recomputeConversationList);
    connect(&m_deps.unread, &UnreadStore::countsChanged, this, &WorkspacePage::recomputeHomeUnreadCount);
    connect(&m_deps.notifications, &NotificationStore::unreadCountChanged, this,
            &WorkspacePage::recomputeHomeUnreadCount);
    // Seeds each derived value from what the stores already hold; the connections above only cover
    // later changes.
    recomputeFocusText();
    recomputeConversationList();
    recomputeFriendContacts();
    recomputeHomeUnreadCount();
}

WorkspacePage::~WorkspacePage() = default;

// ---- initial load and teardown ----

QCoro::Task<void> WorkspacePage::load()
{
    // A second call while started returns at once instead of starting a parallel load.
    if (m_started)
        co_return;
    QPointer<WorkspacePage> self(this);
    // Bumping the generation makes any earlier load still in flight fail its current() check.
    const quint64 generation = ++m_generation;
    const SessionTicket session = m_deps.rest.sessionTicket();
    // True only while the session ticket is still valid, the page is alive and no later load or
    // unload has changed m_generation; it is checked after each await below.
    const auto current = [&] { return session.isCurrent() && self && self->m_generation == generation; };
    setStarted(true);
    setLoading(true);
    emit loadStageReached(QStringLiteral("loading"));

    // The four loads run at once; each is started before any is awaited.
    RestTransport &rest = m_deps.rest;
    auto servers = serverApi::getAll(rest);
    auto centre = notificationApi::getCenter(rest);
    auto friends = refreshFriendsOverview(m_deps.friends, rest);
    auto conversations = loadConversations();
    const ApiReply serverReply = co_await std::move(servers);
    const ApiResult<notificationApi::CenterSnapshot> centreResult = co_await std::move(centre);
    co_await std::move(friends);
    co_await std::move(conversations);
    // A stale load stops here without touching any store.
    if (!current())
        co_return;

    // A failed centre load reads as the empty snapshot.
    m_deps.notifications.applyCenterSnapshot(centreResult.value.notifications, centreResult.value.channelTagCounts,
                                             centreResult.value.unreadCount);
    // An error reply or a non-array body still ends loading and reports ready, so the page does
    // not stay in its loading state.
    if (!serverReply.ok() || !serverReply.body.isArray()) {
        // No server list: no hub and no server; the connection banner offers the reconnect.
        setLoading(false);
        emit loadStageReached(QStringLiteral("ready"));
        co_return;
    }
    // A server opened while the list was on its way (an invite joined at sign-in) may be
    // missing from a list the service answered before the join: keep it.
    RecordList serverList = json::objects(serverReply.body);
    // Example: the service lists A and B while the store already holds B and C; the stored list
    // becomes A, B, C, service order first, then the locally known extras.
    QSet<QString> listed;
    for (const QJsonObject &server : serverList)
        listed.insert(recordId(server));
    for (const QJsonObject &server : m_deps.workspace.servers()) {
        if (!listed.contains(recordId(server)))
            serverList.append(server);
    }
    m_deps.workspace.setServers(serverList);
    emit loadStageReached(QStringLiteral("hub"));
    co_await m_deps.hub.startSignalR();
    if (!current())
        co_return;

    bool resumed = false;
    // An unset resumeVoice counts as nothing resumed.
    if (m_deps.resumeVoice)
        resumed = co_await m_deps.resumeVoice();
    if (!current())
        co_return;
    const RecordList &loaded = m_deps.workspace.servers();
    // Taken from the merged list, so an empty service reply can still yield a server kept from the
    // store.
    const QString firstServer = loaded.isEmpty() ? QString() : recordId(loaded.first());
    // A server opened meanwhile (an invite or a notification) stays open.
    const bool serverOpened = !m_deps.workspace.activeServerId().isEmpty();
    // Loading clears before openServer is awaited, so the flag does not wait on the server's
    // workspace fetch.
    setLoading(false);
    // The first server opens only when voice was not resumed and no server is already active.
    if (!resumed && !serverOpened && !firstServer.isEmpty())
        co_await openServer(firstServer);
    // openServer may take a while; ready is reported only if the session and generation are still
    // the same.
    if (current())
        emit loadStageReached(QStringLiteral("ready"));
}

QCoro::Task<void> WorkspacePage::loadConversations()
{
    QPointer<WorkspacePage> self(this);
    const SessionTicket session = m_deps.rest.sessionTicket();
    const ApiReply reply = co_await conversationApi::getAll(m_deps.rest);
    // Checks only the session and the page, not m_generation.
    if (!session.isCurrent() || !self)
        co_return;
    // A failed fetch stores an empty list, replacing any earlier summaries.
    const RecordList summaries = reply.ok() ? json::objects(reply.body) : RecordList();
    m_deps.conversations.setConversationSummaries(summaries);
    // Summaries without an id are stored but get no voice roster load.
    QStringList ids;
    for (const QJsonObject &summary : summaries) {
        const QString id = recordId(summary);
        if (!id.isEmpty())
            ids << id;
    }
    m_deps.voiceActions.loadConversationVoiceParticipants(ids); // not waited for

}

QCoro::Task<void> WorkspacePage::unload()
{
    if (!m_started)
        co_return;
    // Any load or ensureMembers still in flight sees a different generation and discards its
    // result.
    ++m_generation;
    setStarted(false);
    setLoading(true);
    setGroupDialogOpen(false);
    setGroupDialogSubmitting(false);
    setNotificationCentreOpen(false);
    // Forgetting in-flight member loads lets the next start request them again.
    m_memberListsLoading.clear();
    m_deps.notifications.reset();
    co_await m_deps.hub.stopSignalR();
}

QCoro::Task<void> WorkspacePage::loadInviteMemberLists()
{
    QStringList wanted;
    for (const QJsonObject &server : m_deps.workspace.servers()) {
        const QString id = recordId(server);
        // Skips servers whose members are stored or already being fetched, so repeated
        // serversChanged signals do not send duplicate requests.
        if (id.isEmpty() || m_deps.workspace.members().contains(id) || m_memberListsLoading.contains(id))
            continue;
        // Only servers where the user holds CreateInvites get their member list loaded.
        if (json::texts(server, u"currentUserPermissions").contains(QLatin1String("CreateInvites")))
            wanted << id;
    }
    for (const QString &id : wanted)
        ensureMembers(id); // at once, not one after another
    co_return;
}

QCoro::Task<bool> WorkspacePage::ensureMembers(QString serverId)
{
    if (m_deps.workspace.members().contains(serverId))
        co_return true;
    QPointer<WorkspacePage> self(this);
    // Captures the generation without bumping it; an unload during the request makes the reply be
    // discarded.
    const quint64 generation = m_generation;
    m_memberListsLoading.insert(serverId);
    const ApiReply reply = co_await serverApi::getMembers(m_deps.rest, serverId);
    if (!self)
        co_return false;
    // The loading mark clears before the checks, so a failed or stale load can be requested again
    // later.
    m_memberListsLoading.remove(serverId);
    if (!reply.ok() || !reply.body.isArray() || generation != m_generation)
        co_return false;
    m_deps.workspace.setMembers(serverId, json::objects(reply.body));
    co_return true;
}

// ---- servers and channels ----

QCoro::Task<void> WorkspacePage::openServer(QString serverId)
{
    if (serverId.isEmpty())
        co_return;
    // The active screen-share user is cleared on every server or channel switch.
    m_deps.voice.setActiveScreenShareUserId(QString());
    m_deps.navigation.setActiveWorkspace(QStringLiteral("server"));
    m_deps.workspace.setActiveServer(serverId);
    m_deps.hub.joinServer(serverId);
    WorkspaceStores stores{m_deps.workspace, m_deps.unread, m_deps.voice};
    // Only opening a server passes ActiveChannelRepair::Selection; reloadServer uses the default.
    co_await refreshServerWorkspace(m_deps.rest, stores, serverId, ActiveChannelRepair::Selection);
}

QCoro::Task<void> WorkspacePage::openChannel(QString channelId)
{
    m_deps.voice.setActiveScreenShareUserId(QString());
    // Only channels of the active server are searched; an id from any other server does nothing.
    const RecordList channels = m_deps.workspace.channels().value(m_deps.workspace.activeServerId());
    const auto found = std::find_if(channels.cbegin(), channels.cend(),
                                    [&](const QJsonObject &channel) { return recordId(channel) == channelId; });
    if (found == channels.cend())
        co_return;
    // A voice channel becomes the active channel but not the active text channel, which lets
    // leaveVoiceChannel return to the last text channel.
    if (json::text(*found, u"type") == QLatin1String("voice")) {
        m_deps.workspace.setActiveChannel(channelId);
        co_await m_deps.voiceActions.joinVoiceChannel(channelId);
        co_return;
    }
    // The badge goes before anything is sent, so it never lingers on a slow reply; the
    // notifications are marked in the store as the call goes out (its failure is ignored).
    m_deps.unread.clearCount(channelId);
    // Marking starts before the switch and is awaited after it, so the switch does not wait on the
    // request.
    auto marking = markChannelNotificationsRead(m_deps.notifications, m_deps.rest, channelId);
    m_deps.workspace.setActiveTextChannel(channelId);
    m_deps.workspace.setActiveChannel(channelId);
    co_await std::move(marking);
}

QCoro::Task<void> WorkspacePage::leaveVoiceChannel()
{
    // Falls back to firstTextChannelId for the active server when no text channel was shown; an
    // empty result is passed on as is.
    QString target = m_deps.workspace.activeTextChannelId();
    if (target.isEmpty())
        target = firstTextChannelId(m_deps.workspace.channels().value(m_deps.workspace.activeServerId()));
    m_deps.workspace.setActiveChannel(target);
    // The active channel moves before the voice session is left.
    co_await m_deps.voiceActions.leaveVoiceChannel();
}

QCoro::Task<void> WorkspacePage::loadNextMembers(QString serverId)
{
    const MemberDirectoryState state = m_deps.workspace.memberDirectoryStateOf(serverId);
    // Returns when there is no next cursor or a page is already loading, so the same page is never
    // requested twice at once.
    if (!state.nextCursor || state.loading)
        co_return;
    QPointer<WorkspacePage> self(this);
    m_deps.workspace.setMemberDirectoryLoading(serverId, true);
    const ApiReply reply = co_await serverApi::getMemberDirectoryPage(m_deps.rest, serverId, state.nextCursor);
    if (!self)
        co_return;
    if (reply.ok() && reply.body.isObject()) {
        m_deps.workspace.appendMemberDirectoryPage(serverId, reply.body.toObject());
        co_return;
    }
    // Only the failure path clears the loading flag here.
    m_deps.workspace.setMemberDirectoryLoading(serverId, false);
    // A failed reply with no error attached is treated as the error built from status 200 and an
    // empty body.
    const ApiError error = reply.error.value_or(ApiError::fromReply(200, {}));
    // Session-end and cancelled errors stay silent; any other shows a translated toast.
    if (!error.sessionEnded && !error.cancelled)
        m_deps.toasts.error(i18n::apiErrorMessage(error, QStringLiteral("social.memberDirectoryLoadFailed")));
}

QCoro::Task<void> WorkspacePage::reloadServer(QString serverId)
{
    if (serverId.isEmpty())
        co_return;
    WorkspaceStores stores{m_deps.workspace, m_deps.unread, m_deps.voice};
    co_await refreshServerWorkspace(m_deps.rest, stores, serverId);
}

// ---- notification centre ----

void WorkspacePage::markNotificationRead(const QString &id)
{
    mirvane::markNotificationRead(m_deps.notifications, m_deps.rest, id);
}

void WorkspacePage::markAllNotificationsRead()
{
    mirvane::markAllNotificationsRead(m_deps.notifications, m_deps.rest);
}

QCoro::Task<void> WorkspacePage::openNotificationItem(QJsonObject notification)
{
    // A conversation id wins over server fields: the friends workspace opens and the summary is
    // fetched and upserted.
    if (const auto conversationId = json::nonBlankText(notification, u"conversationId")) {
        m_deps.navigation.setActiveWorkspace(QStringLiteral("friends"));
        // Selecting the conversation also clears the pending contact.
        m_deps.navigation.setSelectedConversationId(*conversationId);
        co_await upsertConversationById(*conversationId);
        co_return;
    }
    const auto serverId = json::nonBlankText(notification, u"serverId");
    if (!serverId)
        co_return;
    const auto &servers = m_deps.workspace.servers();
    const bool known = std::any_of(servers.cbegin(), servers.cend(),
                                   [&](const QJsonObject &server) { return recordId(server) == *serverId; });
    // Notifications for servers missing from the list are ignored.
    if (!known)
        co_return;
    co_await selectNotificationServer(*serverId, notification);
}

QCoro::Task<void> WorkspacePage::selectNotificationServer(QString serverId, QJsonObject notification)
{
    QPointer<WorkspacePage> self(this);
    // Reopens the server unless it is already active in the server workspace; coming back from the
    // friends home to the same server reopens it too.
    if (m_deps.workspace.activeServerId() != serverId ||
        m_deps.navigation.activeWorkspace() != QLatin1String("server")) {
        co_await openServer(serverId);
        if (!self)
            co_return;
    }
    const RecordList channels = m_deps.workspace.channels().value(serverId);
    QString channelId;
    // A channel id absent from the server falls back to firstTextChannelId; when that is empty
    // too, nothing opens.
    if (const auto wanted = json::nonBlankText(notification, u"channelId")) {
        const bool exists = std::any_of(channels.cbegin(), channels.cend(),
                                        [&](const QJsonObject &channel) { return recordId(channel) == *wanted; });
        if (exists)
            channelId = *wanted;
    }
    if (channelId.isEmpty())
        channelId = firstTextChannelId(channels);
    if (channelId.isEmpty())
        co_return;
    // The jump target is queued before openChannel, so it is already pending when the channel
    // becomes active.
    if (const auto messageId = json::nonBlankText(notification, u"messageId"))
        m_deps.channelMessages.queueJumpTarget(JumpTarget{serverId, channelId, *messageId,
                                                          QStringLiteral("notification")});
    co_await openChannel(channelId);
}

QCoro::Task<void> WorkspacePage::upsertConversationById(QString conversationId)
{
    QPointer<WorkspacePage> self(this);
    const ApiReply reply = co_await conversationApi::getConversation(m_deps.rest, conversationId);
    // A failed reply or a destroyed page leaves the stored summaries unchanged.
    if (self && reply.ok() && reply.body.isObject())
        m_deps.conversations.upsertConversationSummary(reply.body.toObject());
}

// ---- derived values ----

void WorkspacePage::recomputeFocusText()
{
    QString topic;
    // The first text channel in list order with a non-blank topic wins; topics on other channel
    // types are ignored.
    for (const QJsonObject &channel : m_deps.workspace.channels().value(m_deps.workspace.activeServerId())) {
        const auto channelTopic = json::nonBlankText(channel, u"topic");
        if (json::text(channel, u"type") == QLatin1String("text") && channelTopic) {
            topic = *channelTopic;
            break;
        }
    }
    if (topic.isEmpty())
        topic = i18n::translate(QStringLiteral("app.page.serverFocusDefault"));
    assignField(this, m_focusText, topic, &WorkspacePage::focusTextChanged);
}

void WorkspacePage::recomputeConversationList()
{
    QList<QJsonObject> list = m_deps.conversations.summaries().values();
    // Ties (and summaries without a time) keep a stable order by id.
    std::sort(list.begin(), list.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const QDateTime ta = activityTime(a);
        const QDateTime tb = activityTime(b);
        if (ta != tb)
            return !tb.isValid() || (ta.isValid() && ta > tb);
        return recordId(a) < recordId(b);
    });
    // The model is reset only when the sorted list differs from the previous one.
    if (assignField(this, m_conversationList, list, &WorkspacePage::conversationListChanged))
        m_conversationModel.setRecords(m_conversationList);
}

void WorkspacePage::recomputeFriendContacts()
{
    const contacts::ServerMembership membership{m_deps.workspace.servers(), m_deps.workspace.members()};
    const QList<QJsonObject> list = contacts::friendContacts(m_deps.friends.friends(), membership);
    if (assignField(this, m_friendContacts, list, &WorkspacePage::friendContactsChanged))
        m_friendContactModel.setRecords(m_friendContacts);
}

void WorkspacePage::recomputeHomeUnreadCount()
{
    // A negative notification count is clamped to zero before channel unreads are added; for
    // example -1 and 4 give 4.
    const int count = std::max(0, m_deps.notifications.unreadCount()) + m_deps.unread.totalCount();
    assignField(this, m_homeUnreadCount, count, &WorkspacePage::homeUnreadCountChanged);
}

void WorkspacePage::setLoading(bool loading) { assignField(this, m_loading, loading, &WorkspacePage::loadingChanged); }

void WorkspacePage::setStarted(bool started) { assignField(this, m_started, started, &WorkspacePage::startedChanged); }

void WorkspacePage::setGroupDialogOpen(bool open)
{
    assignField(this, m_groupDialogOpen, open, &WorkspacePage::groupDialogOpenChanged);
}

void WorkspacePage::setGroupDialogSubmitting(bool submitting)
{
    assignField(this, m_groupDialogSubmitting, submitting, &WorkspacePage::groupDialogSubmittingChanged);
}

void WorkspacePage::setNotificationCentreOpen(bool open)
{
    assignField(this, m_notificationCentreOpen, open, &WorkspacePage::notificationCentreOpenChanged);
}

} // namespace mirvane
