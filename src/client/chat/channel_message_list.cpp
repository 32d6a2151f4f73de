/*
 * Drives one text channel's message list over a shared ChannelMessageStore, which the
 * MessageListModel shows. setChannelId leaves the old hub group, resets the per-channel state,
 * joins the new group and starts initialLoad, which fills the store with either the newest page or
 * the context around a pending jump target. The view reports scroll geometry through scrolled and
 * laidOut, which update atBottom, the unread store's viewport state and the read position, and
 * fetch older pages near the top. Count and highlight changes decide the scroll requests sent back
 * to the view, while loads drop stale replies by comparing the store generation and a per-list
 * load sequence.
 */
#include "client/chat/channel_message_list.h"

#include "client/api/json_read.h"
#include "client/api/message_api.h"
#include "client/api/message_pages.h"
#include "client/chat/mention_directory.h"
#include "client/chat/read_position_reporter.h"
#include "client/chat/scroll_rules.h"
#include "client/state/channel_message_store.h"
#include "client/state/message_list_model.h"
#include "client/state/permission_rules.h"
#include "client/state/permission_vocabulary.h"
#include "client/state/unread_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>

namespace mirvane {

ChannelMessageList::ChannelMessageList(ChannelMessageListDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)),
      m_model(std::make_unique<MessageListModel>(&m_deps.messages)),
      m_editText(std::make_unique<MentionEditor>(MentionEditor::activeServerSources(m_deps.workspace, m_deps.currentUserId)))
{
    // The reporter reads the view through these callbacks: whether the list is at the bottom, and
    // the id of the model's last row, empty when there are no rows.
    ReadPositionReporter::View view{
        [this] { return m_atBottom; },
        [this] {
            const int rows = m_model->rowCount();
            return rows > 0 ? m_model->index(rows - 1).data(MessageListModel::IdRole).toString() : QString();
        },
    };
    m_readPosition = std::make_unique<ReadPositionReporter>(m_deps.rest, m_deps.unread, std::move(view));

    // Single-shot: it clears the jump highlight highlightMs (2600 ms) after the row was scrolled
    // to.
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(highlightMs);
    connect(&m_highlightTimer, &QTimer::timeout, this, &ChannelMessageList::onHighlightTimeout);

    ChannelMessageStore &store = m_deps.messages;
    connect(&store, &ChannelMessageStore::highlightedMessageIdChanged, this, &ChannelMessageList::onHighlightChanged);
    connect(&store, &ChannelMessageStore::pendingJumpTargetChanged, this, &ChannelMessageList::onPendingJumpChanged);
    connect(&store, &ChannelMessageStore::loadingChanged, this, &ChannelMessageList::announceListState);
    connect(&store, &ChannelMessageStore::hasMoreChanged, this, &ChannelMessageList::announceListState);
    connect(m_model.get(), &MessageListModel::countChanged, this, &ChannelMessageList::onCountChanged);

    UnreadStore &unread = m_deps.unread;
    connect(&unread, &UnreadStore::firstUnreadAtChanged, this, &ChannelMessageList::refreshRowContext);
    connect(&unread, &UnreadStore::firstUnreadMessageIdChanged, this, &ChannelMessageList::refreshRowContext);

    WorkspaceStore &workspace = m_deps.workspace;
    // A member change can move the current user's joinedAt used for unread marks, alter the
    // mention directory and change the member count.
    connect(&workspace, &WorkspaceStore::membersChanged, this, [this] {
        refreshRowContext();
        refreshDirectory();
        emit memberCountChanged();
    });
    connect(&workspace, &WorkspaceStore::activeServerIdChanged, this, &ChannelMessageList::memberCountChanged);
    connect(&workspace, &WorkspaceStore::rolesChanged, this, &ChannelMessageList::refreshDirectory);
    // The permission properties are computed from server and channel records, so changes to either
    // re-notify them.
    connect(&workspace, &WorkspaceStore::serversChanged, this, &ChannelMessageList::permissionsChanged);
    connect(&workspace, &WorkspaceStore::channelsChanged, this, &ChannelMessageList::permissionsChanged);
}

ChannelMessageList::~ChannelMessageList()
{
    // A list destroyed while showing a channel still leaves that channel's hub group.
    if (!m_channelId.isEmpty() && m_deps.leaveChannel)
        m_deps.leaveChannel(m_channelId);
}

void ChannelMessageList::setChannelId(const QString &channelId)
{
    // Setting the same id is a no-op, so it never reloads or rejoins.
    if (channelId == m_channelId)
        return;
    if (!m_channelId.isEmpty() && m_deps.leaveChannel)
        m_deps.leaveChannel(m_channelId);
    m_channelId = channelId;
    m_model->setKey(channelId);
    m_highlightTimer.stop();
    // Clearing the timed highlight lets the same message id be highlighted again after a switch.
    m_timedHighlight.clear();
    m_atBottom = false;
    refreshRowContext();
    refreshDirectory();
    emit channelIdChanged();
    emit permissionsChanged();
    // With no channel the reporter stops and the unread store is told no channel is in view.
    if (channelId.isEmpty()) {
        m_readPosition->stop();
        m_deps.unread.setViewportState(QString(), false);
        announceListState();
        emit atBottomChanged();
        return;
    }
    // The reporter starts from the channel's last read message id, empty when none is known.
    m_readPosition->start(channelId, m_deps.unread.lastReadMessageId().value(channelId));
    m_deps.unread.clearCount(channelId);
    if (m_deps.joinChannel)
        m_deps.joinChannel(channelId);
    // Rows may already be cached in the store for this channel; onCountChanged uses this to tell a
    // list that turns non-empty.
    m_wasEmpty = m_model->rowCount() == 0;
    // Not awaited: its results reach the list through the store's signals and the model's count
    // changes.
    initialLoad();
    // The scroll decision waits for the first moment the list has rows, then scrolls to the bottom
    // unless jump mode is on.
    m_bottomDecisionPending = true;
    decideScrollToBottom();
    announceListState();
    emit atBottomChanged();
}

bool ChannelMessageList::pendingJumpIsHere() const
{
    const auto &target = m_deps.messages.pendingJumpTarget();
    return target && !m_channelId.isEmpty() && target->channelId == m_channelId;
}

QCoro::Task<void> ChannelMessageList::initialLoad()
{
    // Copied because m_channelId can change while the requests are pending.
    const QString channelId = m_channelId;
    if (channelId.isEmpty())
        co_return;
    QPointer<ChannelMessageList> self(this);
    ChannelMessageStore &store = m_deps.messages;
    // Example: load 3 starts, the user switches channel and load 4 starts; when load 3 returns,
    // the sequence is 4, so it writes nothing and abandon clears the loading mark of its own
    // channel, but only when that channel is no longer shown, leaving the mark to load 4
    // otherwise.
    const quint64 sequence = ++m_loadSequence;
    const quint64 session = store.generation();
    // Written only by the newest load of the same session; an abandoned load still
    // clears the loading mark of its channel when nobody else will.
    const auto current = [&] { return self && store.generation() == session && m_loadSequence == sequence; };
    const auto abandon = [&] {
        if (self && store.generation() == session && m_channelId != channelId)
            store.setLoading(channelId, false);
    };

    // Jump mode is chosen when the store's pending jump target names this channel.
    const bool jump = pendingJumpIsHere();
    setJumpMode(jump);
    store.setLoading(channelId, true);
    store.setJumpLoading(jump);

    if (jump) {
        const QString target = store.pendingJumpTarget()->messageId;
        const ApiReply reply = co_await messageApi::getMessageContext(m_deps.rest, channelId, target, jumpContext,
                                                                      jumpContext);
        if (!current())
            co_return abandon();
        // The target is consumed once the context reply arrives, whether or not it succeeded, so
        // onPendingJumpChanged will not start the jump again.
        store.clearPendingJumpTarget();
        if (reply.ok() && reply.body.isObject()) {
            const MessageContext context = readMessageContext(reply.body);
            // The first context message becomes the cursor for older pages.
            const QString oldest = context.messages.isEmpty() ? QString() : recordId(context.messages.first());
            store.setMessages(channelId, context.messages, context.hasOlder, oldest);
            // The loading mark ends here too, or older pages could never load after a jump.
            store.setLoading(channelId, false);
            store.setHighlightedMessageId(context.messageId.value_or(target));
            onHighlightChanged();
            co_return;
        }
        // A failed context request drops the highlight and falls back to the newest page; jump
        // mode stays on, so decideScrollToBottom does not scroll to the bottom.
        store.setHighlightedMessageId(QString());
    }

    const ApiReply reply = co_await messageApi::getMessages(m_deps.rest, channelId, std::nullopt, pageSize);
    if (!current())
        co_return abandon();
    if (reply.ok() && reply.body.isObject()) {
        const MessagePage page = readMessagePage(reply.body);
        // A failed reply leaves the stored messages as they were, but the loading mark still ends
        // below.
        store.setMessages(channelId, page.messages, page.hasMore, page.oldestId.value_or(QString()));
    }
    store.setLoading(channelId, false);
    // Jump loading stays on only when a jump left a highlight; onHighlightChanged turns it off
    // once that row is scrolled to.
    if (!jump || store.highlightedMessageId().isEmpty())
        store.setJumpLoading(false);
}

bool ChannelMessageList::loadOlder()
{
    const ChannelMessageStore &store = m_deps.messages;
    // The loading check also blocks older pages while the initial load runs, and no request goes
    // out without a cursor.
    if (m_channelId.isEmpty() || store.isLoading(m_channelId) || !store.hasMoreOf(m_channelId) ||
        store.oldestIdOf(m_channelId).isEmpty())
        return false;
    loadOlderPage();
    return true;
}

QCoro::Task<bool> ChannelMessageList::loadOlderPage()
{
    const QString channelId = m_channelId;
    ChannelMessageStore &store = m_deps.messages;
    const QString before = store.oldestIdOf(channelId);
    if (channelId.isEmpty() || before.isEmpty())
        co_return false;
    QPointer<ChannelMessageList> self(this);
    const quint64 session = store.generation();
    store.setLoading(channelId, true);
    const ApiReply reply = co_await messageApi::getMessages(m_deps.rest, channelId, before, pageSize);
    // Only the store generation is checked here, not the load sequence; after a channel switch the
    // page still goes into its own channel's messages.
    if (!self || store.generation() != session)
        co_return false;
    // Example: 50 messages before and a full page of 50 prepended gives added 50, and the view is
    // told only when that channel is still shown.
    const int countBefore = store.countOf(channelId);
    if (reply.ok() && reply.body.isObject()) {
        const MessagePage page = readMessagePage(reply.body);
        store.prependMessages(channelId, page.messages, page.hasMore, page.oldestId.value_or(QString()));
    }
    store.setLoading(channelId, false);
    const int added = store.countOf(channelId) - countBefore;
    if (added > 0 && channelId == m_channelId)
        emit olderPageInserted(added);
    // The result reflects the request, so an ok reply that added no rows still returns true.
    co_return reply.ok();
}

void ChannelMessageList::scrolled(double scrollHeight, double scrollTop, double visibleHeight)
{
    reportPosition(scrollHeight, scrollTop, visibleHeight);
    if (scroll::isNearTop(scrollTop))
        loadOlder();
}

void ChannelMessageList::laidOut(double scrollHeight, double scrollTop, double visibleHeight)
{
    reportPosition(scrollHeight, scrollTop, visibleHeight);
}

void ChannelMessageList::reportPosition(double scrollHeight, double scrollTop, double visibleHeight)
{
    if (m_channelId.isEmpty())
        return;
    // An empty, idle list counts as at the bottom without any scroll geometry.
    const bool emptyAndIdle = m_model->rowCount() == 0 && !loading();
    setAtBottom(emptyAndIdle || scroll::isAtBottom(scrollHeight, scrollTop, visibleHeight));
    m_deps.unread.setViewportState(m_channelId, m_atBottom);
    if (m_atBottom)
        m_readPosition->check();
}

bool ChannelMessageList::followsNewMessages(double distanceFromBottom) const
{
    // The scroll rule is told whether a jump highlight is active, along with the distance from the
    // bottom.
    return scroll::followsNewMessages(!m_deps.messages.highlightedMessageId().isEmpty(), distanceFromBottom);
}

void ChannelMessageList::close()
{
    setChannelId(QString());
}

void ChannelMessageList::setAtBottom(bool atBottom)
{
    if (atBottom == m_atBottom)
        return;
    m_atBottom = atBottom;
    emit atBottomChanged();
}

void ChannelMessageList::setJumpMode(bool jump)
{
    if (jump == m_jumpMode)
        return;
    m_jumpMode = jump;
    emit loadModeChanged();
}

void ChannelMessageList::decideScrollToBottom()
{
    // Waits for at least one row; a channel opened with nothing cached decides later, from
    // onCountChanged.
    if (!m_bottomDecisionPending || m_model->rowCount() == 0)
        return;
    m_bottomDecisionPending = false;
    // In jump mode onHighlightChanged scrolls to the target row instead; either way the first
    // decision ends jump mode.
    if (!m_jumpMode)
        emit scrollToBottomRequested();
    setJumpMode(false);
}

void ChannelMessageList::onCountChanged()
{
    const bool empty = m_model->rowCount() == 0;
    // Going from zero rows to some re-arms the decision, so a list that empties and refills
    // scrolls to the bottom again.
    if (m_wasEmpty && !empty)
        m_bottomDecisionPending = true;
    m_wasEmpty = empty;
    decideScrollToBottom();
    // The highlighted row may only now exist in the model, so the highlight is checked again.
    onHighlightChanged();
    announceListState();
}

void ChannelMessageList::onHighlightChanged()
{
    const QString id = m_deps.messages.highlightedMessageId();
    m_model->setHighlightedMessageId(id);
    if (id.isEmpty()) {
        m_timedHighlight.clear();
        m_highlightTimer.stop();
        // Jump loading ends unless a jump into this channel is still pending.
        if (!pendingJumpIsHere())
            m_deps.messages.setJumpLoading(false);
        return;
    }
    const int row = m_model->rowOf(id);
    // A target not yet in the model is retried on the next count change; a target already being
    // timed is neither scrolled to nor restarted.
    if (row < 0 || id == m_timedHighlight)
        return;
    m_timedHighlight = id;
    emit scrollToRowRequested(row);
    m_deps.messages.setJumpLoading(false);
    m_highlightTimer.start();
}

void ChannelMessageList::onHighlightTimeout()
{
    // Only the highlight this timer was started for is cleared, so a different highlight set in
    // the meantime stays.
    if (!m_timedHighlight.isEmpty() && m_deps.messages.highlightedMessageId() == m_timedHighlight)
        m_deps.messages.setHighlightedMessageId(QString());
}

void ChannelMessageList::onPendingJumpChanged()
{
    // A jump target for the channel already shown restarts the initial load in jump mode.
    if (pendingJumpIsHere())
        initialLoad();
}

void ChannelMessageList::announceListState()
{
    const bool isLoading = loading();
    const bool more = hasMore();
    const bool empty = showsEmptyState();
    // The last announced values are kept, so each signal fires only when its value really changed.
    if (isLoading != m_lastLoading) {
        m_lastLoading = isLoading;
        emit loadingChanged();
    }
    if (more != m_lastHasMore) {
        m_lastHasMore = more;
        emit hasMoreChanged();
    }
    if (empty != m_lastEmptyState) {
        m_lastEmptyState = empty;
        emit showsEmptyStateChanged();
    }
}

bool ChannelMessageList::loading() const
{
    return !m_channelId.isEmpty() && m_deps.messages.isLoading(m_channelId);
}

bool ChannelMessageList::hasMore() const
{
    return !m_channelId.isEmpty() && m_deps.messages.hasMoreOf(m_channelId);
}

bool ChannelMessageList::showsEmptyState() const
{
    return !m_channelId.isEmpty() && m_model->rowCount() == 0 && !loading();
}

QJsonObject ChannelMessageList::activeServer() const
{
    const QString serverId = m_deps.workspace.activeServerId();
    for (const QJsonObject &server : m_deps.workspace.servers()) {
        if (recordId(server) == serverId)
            return server;
    }
    return {};
}

QJsonObject ChannelMessageList::shownChannel() const
{
    // Only the active server's channels are searched; a channel not found there gives an empty
    // object.
    for (const QJsonObject &channel : m_deps.workspace.channels().value(m_deps.workspace.activeServerId())) {
        if (recordId(channel) == m_channelId)
            return channel;
    }
    return {};
}

bool ChannelMessageList::mayManageMessages() const
{
    // Reads the permission names the server sent for the current user; Administrator or
    // ManageMessages on either the channel or the server is enough.
    const auto grants = [](const QJsonObject &record) {
        const QStringList names = json::texts(record, u"currentUserPermissions");
        return names.contains(permission::Administrator) || names.contains(permission::ManageMessages);
    };
    return grants(shownChannel()) || grants(activeServer());
}

bool ChannelMessageList::mayAddReactions() const
{
    return hasChannelPermission(activeServer(), shownChannel(), permission::AddReactions, m_deps.currentUserId());
}

bool ChannelMessageList::mayManageReactions() const
{
    return hasChannelPermission(activeServer(), shownChannel(), permission::ManageReactions, m_deps.currentUserId());
}

void ChannelMessageList::refreshRowContext()
{
    rows::UnreadMarkContext context;
    // Without a current-user callback the id stays empty, and no joinedAt is looked up.
    context.currentUserId = m_deps.currentUserId ? m_deps.currentUserId() : QString();
    context.firstUnreadMessageId = m_deps.unread.firstUnreadMessageId().value(m_channelId);
    // A channel with no stored first-unread time gives a default QJsonValue to json::time.
    context.firstUnreadAt = json::time(QJsonValue(m_deps.unread.firstUnreadAt().value(m_channelId)));
    for (const QJsonObject &member : m_deps.workspace.members().value(m_deps.workspace.activeServerId())) {
        if (!context.currentUserId.isEmpty() && json::text(member, u"userId") == context.currentUserId) {
            context.joinedAt = json::time(member, u"joinedAt");
            break;
        }
    }
    m_model->setUnreadMarkContext(context);
}

int ChannelMessageList::memberCount() const
{
    // Zero when the active server's members are not loaded.
    return int(m_deps.workspace.members().value(m_deps.workspace.activeServerId()).size());
}

void ChannelMessageList::refreshDirectory()
{
    const QString serverId = m_deps.workspace.activeServerId();
    mentions::MentionDirectory directory =
        mentions::buildDirectory(m_deps.workspace.members().value(serverId), m_deps.workspace.roles().value(serverId));
    // The mention editor reads the active server's sources itself and is only told they changed;
    // the model gets a directory rebuilt from that server's members and roles.
    m_editText->sourcesChanged();
    m_model->setMentionDirectory(std::move(directory));
}

} // namespace mirvane
