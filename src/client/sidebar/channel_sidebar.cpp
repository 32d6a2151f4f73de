// The sidebar's state: it follows the stores and rebuilds the rows once per event turn.
#include "client/sidebar/channel_sidebar.h"

#include "client/api/json_read.h"
#include "client/sidebar/channel_tree_rows.h"
#include "client/sidebar/menu_placement.h"
#include "client/state/auth_store.h"
#include "client/state/notification_store.h"
#include "client/state/permission_rules.h"
#include "client/state/settings_store.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QTimer>

namespace mirvane {

// Connects to every followed store before the first build, so no later store change is missed. The
// immediate rebuildNow fills the rows and the server now instead of waiting for the next event
// turn.
ChannelSidebar::ChannelSidebar(ChannelSidebarDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    followStores();
    rebuildNow();
}

void ChannelSidebar::followStores()
{
    // Every followed signal goes through scheduleRebuild, so a burst of store changes in one event
    // turn produces a single rebuild rather than one rebuild per signal.
    const auto rebuild = [this] { scheduleRebuild(); };
    WorkspaceStore *workspace = &m_deps.workspace;
    for (auto signal : {&WorkspaceStore::serversChanged, &WorkspaceStore::activeServerIdChanged,
                        &WorkspaceStore::categoriesChanged, &WorkspaceStore::channelsChanged,
                        &WorkspaceStore::membersChanged, &WorkspaceStore::activeChannelIdChanged})
        connect(workspace, signal, this, rebuild);
    connect(&m_deps.unread, &UnreadStore::countsChanged, this, rebuild);
    connect(&m_deps.notifications, &NotificationStore::channelTagCountsChanged, this, rebuild);
    VoiceStore *voice = &m_deps.voice;
    for (auto signal : {&VoiceStore::activeScopeChanged, &VoiceStore::activeChannelIdChanged,
                        &VoiceStore::participantsChanged, &VoiceStore::channelParticipantsChanged,
                        &VoiceStore::isDeafenedChanged, &VoiceStore::screenSharesChanged})
        connect(voice, signal, this, rebuild);
    connect(&m_deps.settings, &SettingsStore::localMutedUsersByServerChanged, this, rebuild);
    connect(&m_deps.auth, &AuthStore::userChanged, this, rebuild);
}

void ChannelSidebar::scheduleRebuild()
{
    // The flag merges requests: while a rebuild is pending, further calls return at once without
    // starting another timer.
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    // A zero-delay single shot runs after the current event turn, and passing this as context
    // drops it if the sidebar is destroyed first. The check inside skips the build when rebuildNow
    // already ran directly (toggleCategory, a test) and cleared the flag.
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildScheduled)
            rebuildNow();
    });
}

void ChannelSidebar::rebuildNow()
{
    // Clearing the flag first makes a pending timer a no-op and lets a store change raised during
    // this build schedule a fresh rebuild.
    m_rebuildScheduled = false;
    const WorkspaceStore &workspace = m_deps.workspace;
    QJsonObject server;
    // When no server matches the active id, server stays an empty object. The server id is then
    // empty, and the category, channel and member inputs stay empty.
    for (const QJsonObject &record : workspace.servers())
        if (recordId(record) == workspace.activeServerId())
            server = record;
    const QString serverId = recordId(server);
    // serverSwitched compares ids only, while serverChangedAtAll compares whole records. A server
    // whose record changed but whose id did not keeps its collapsed categories, yet still notifies
    // serverChanged and permissionsChanged.
    const bool serverSwitched = serverId != recordId(m_server);
    const bool serverChangedAtAll = server != m_server;
    const QString self = selfUserId();
    const bool userChanged = self != m_selfUserId;
    m_server = server;
    m_selfUserId = self;
    // Collapsed categories belong to one server visit; switching to another server expands
    // everything.
    if (serverSwitched)
        m_collapsed.clear();

    ChannelTreeInputs in;
    if (!serverId.isEmpty()) {
        in.categories = workspace.categories().value(serverId);
        in.channels = workspace.channels().value(serverId);
        in.members = workspace.members().value(serverId);
    }
    in.collapsedCategoryIds = m_collapsed;
    in.activeChannelId = workspace.activeChannelId();
    in.unreadCounts = m_deps.unread.counts();
    in.tagCounts = m_deps.notifications.channelTagCounts();
    const VoiceStore &voice = m_deps.voice;
    // A voice connection marks a channel only when that channel is among this server's channels. A
    // call in another server leaves connectedChannelId empty.
    if (voice.activeScope() == u"channel") {
        const QString connected = voice.activeChannelId();
        for (const QJsonObject &channel : in.channels)
            if (recordId(channel) == connected)
                in.connectedChannelId = connected;
    }
    in.deafened = voice.isDeafened();
    in.liveParticipants = voice.participants();
    in.channelParticipants = voice.channelParticipants();
    // Local mutes are kept per server as a JSON array of user ids; a server with no entry yields
    // an empty array and no muted ids.
    for (const QJsonValue &id : m_deps.settings.localMutedUsersByServer().value(serverId).toArray())
        in.localMutedUserIds.insert(id.toString());
    for (const auto &share : voice.screenShares())
        in.sharingUserIds.insert(share.userId);
    in.selfUserId = self;
    if (const auto &user = m_deps.auth.user())
        in.selfAvatarUrl = json::text(*user, u"avatarUrl");
    // The in-flight mover is part of the inputs, which is why setMovingUserId schedules a rebuild.
    in.movingUserId = m_movingUserId;
    m_rows.setRecords(buildChannelTreeRows(in));

    // The signals fire only after the rows are set, so listeners read the new state. Permissions
    // are also renotified when the signed-in user changes, since the same server can give another
    // user different rights.
    if (serverChangedAtAll)
        emit serverChanged();
    if (serverChangedAtAll || userChanged)
        emit permissionsChanged();
}

QVariant ChannelSidebar::serverForQml() const
{
    // An empty record becomes an invalid QVariant, so the view sees no server rather than an empty
    // object.
    return m_server.isEmpty() ? QVariant() : QVariant(m_server);
}

QString ChannelSidebar::selfUserId() const
{
    const auto &user = m_deps.auth.user();
    return user ? recordId(*user) : QString();
}

bool ChannelSidebar::can(const QString &permission) const
{
    // Without a loaded server, every permission check is false.
    return !m_server.isEmpty() && hasServerPermission(m_server, permission, selfUserId());
}

bool ChannelSidebar::isOwner() const { return isServerOwner(m_server, selfUserId()); }

bool ChannelSidebar::canOpenSettings() const
{
    return isOwner() || can(QStringLiteral("ManageServerSettings")) || can(QStringLiteral("ManageRoles"))
        || can(QStringLiteral("ManageInvites"));
}

QJsonObject ChannelSidebar::memberOf(const QString &userId) const
{
    for (const QJsonObject &member : m_deps.workspace.members().value(serverId()))
        if (json::text(member, u"userId") == userId)
            return member;
    return {};
}

void ChannelSidebar::toggleCategory(const QString &categoryId)
{
    // QSet::remove returns false when the id was not collapsed, so this one statement flips the
    // state either way.
    if (!m_collapsed.remove(categoryId))
        m_collapsed.insert(categoryId);
    // Rebuilds at once rather than scheduling, so the toggle shows without waiting a turn.
    rebuildNow();
}

QJsonObject ChannelSidebar::itemRecord(const QString &kind, const QString &itemId) const
{
    // Any kind other than "category" searches the channel lists.
    const RecordListMap &lists = kind == u"category" ? m_deps.workspace.categories() : m_deps.workspace.channels();
    for (const QJsonObject &record : lists.value(serverId()))
        if (recordId(record) == itemId)
            return record;
    return {};
}

QString ChannelSidebar::categoryName(const QString &categoryId) const
{
    return json::text(itemRecord(QStringLiteral("category"), categoryId), u"name");
}

int ChannelSidebar::endSlot(const QString &categoryId) const
{
    const QString id = serverId();
    const RecordList channels = m_deps.workspace.channels().value(id);
    // An empty id stands for the top level, whose end slot is the count from topLevelOrder.
    // Otherwise the end slot is that category's channel count: a category holding 3 channels gives
    // slot 3.
    if (categoryId.isEmpty())
        return int(topLevelOrder(m_deps.workspace.categories().value(id), channels).size());
    return int(channelsOfCategory(channels, categoryId).size());
}

QPointF ChannelSidebar::limitMenu(QPointF pointer, QSizeF window, QSizeF menu) const
{
    return limitMenuPosition(pointer, window, menu);
}

QPointF ChannelSidebar::clampMenu(QPointF pointer, QSizeF window, QSizeF menu, qreal margin) const
{
    return clampMenuPosition(pointer, window, menu, margin);
}

bool ChannelSidebar::submenuLeft(qreal menuX, qreal menuWidth, qreal submenuWidth, qreal windowWidth,
                                 qreal margin) const
{
    return submenuOpensLeft(menuX, menuWidth, submenuWidth, windowWidth, margin);
}

void ChannelSidebar::setBusy(bool busy) { assignField(this, m_busy, busy, &ChannelSidebar::busyChanged); }

void ChannelSidebar::setReordering(bool reordering)
{
    assignField(this, m_reordering, reordering, &ChannelSidebar::reorderingChanged);
}

void ChannelSidebar::setMovingUserId(const QString &userId)
{
    // Reschedules only when assignField returns true, so setting the same user again costs no
    // rebuild.
    if (assignField(this, m_movingUserId, userId, &ChannelSidebar::movingUserIdChanged))
        scheduleRebuild();
}

} // namespace mirvane
