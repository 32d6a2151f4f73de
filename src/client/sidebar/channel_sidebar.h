#pragma once
#include "client/sidebar/channel_layout.h"
#include "client/state/record_list_model.h"
#include "client/state/store_types.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QSet>
#include <QVariant>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class FriendsStore;
class HubService;
class NotificationStore;
class RestTransport;
class SettingsStore;
class SocialNavigationStore;
class ToastStore;
class UnreadStore;
class VoiceActions;
class VoiceStore;
class WorkspaceStore;

struct ChannelSidebarDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    UnreadStore &unread;
    NotificationStore &notifications;
    VoiceStore &voice;
    SettingsStore &settings;
    FriendsStore &friends;
    AuthStore &auth;
    ToastStore &toasts;
    SocialNavigationStore &navigation;
    VoiceActions &voiceActions;
    // Leaves a server's hub group.
    std::function<void(QString serverId)> leaveHubGroup;
    // Reloads a server's whole structure.
    std::function<QCoro::Task<void>(QString serverId)> reloadStructure;
    // The page's own actions, each reporting its failure itself; true on success.
    std::function<QCoro::Task<bool>(QString serverId, QString userId)> inviteToServer;
    std::function<QCoro::Task<bool>(QString userId, bool blocked)> setBlocked;
    // Opens a server (after the rail left the one shown).
    std::function<void(QString serverId)> openServer = {};
};

// The open server's channel sidebar: the tree rows the view draws (ordered here, never in
// the view), what the signed-in user may do there, and the sidebar's actions: layout
// moves, voice member moves, creating, editing and deleting channels and categories,
// and leaving or deleting the server. Views reach it as "ChannelSidebar".
class ChannelSidebar : public QObject {
    Q_OBJECT
    Q_PROPERTY(mirvane::RecordListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString serverId READ serverId NOTIFY serverChanged)
    Q_PROPERTY(QVariant server READ serverForQml NOTIFY serverChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY permissionsChanged)
    Q_PROPERTY(bool canOpenSettings READ canOpenSettings NOTIFY permissionsChanged)
    Q_PROPERTY(bool canCreateInvites READ canCreateInvites NOTIFY permissionsChanged)
    Q_PROPERTY(bool canCreateChannels READ canCreateChannels NOTIFY permissionsChanged)
    Q_PROPERTY(bool canEditChannels READ canEditChannels NOTIFY permissionsChanged)
    Q_PROPERTY(bool canDeleteChannels READ canDeleteChannels NOTIFY permissionsChanged)
    Q_PROPERTY(bool canReorder READ canReorder NOTIFY permissionsChanged)
    Q_PROPERTY(bool canMoveMembers READ canMoveMembers NOTIFY permissionsChanged)
    // A layout save is in flight: no drag starts and drops are ignored.
    Q_PROPERTY(bool reordering READ reordering NOTIFY reorderingChanged)
    // The user whose voice move is in flight, or empty.
    Q_PROPERTY(QString movingUserId READ movingUserId NOTIFY movingUserIdChanged)
    // A dialog action is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit ChannelSidebar(ChannelSidebarDependencies dependencies, QObject *parent = nullptr);

    RecordListModel *rows() { return &m_rows; }
    QString serverId() const { return recordId(m_server); }
    const QJsonObject &server() const { return m_server; }
    QVariant serverForQml() const;
    bool isOwner() const;
    bool canOpenSettings() const;
    bool canCreateInvites() const { return can(QStringLiteral("CreateInvites")); }
    bool canCreateChannels() const { return can(QStringLiteral("CreateChannels")); }
    bool canEditChannels() const { return can(QStringLiteral("EditChannels")); }
    bool canDeleteChannels() const { return can(QStringLiteral("DeleteChannels")); }
    bool canReorder() const { return can(QStringLiteral("ManageChannelOrder")); }
    bool canMoveMembers() const { return can(QStringLiteral("MoveMembers")); }
    bool reordering() const { return m_reordering; }
    QString movingUserId() const { return m_movingUserId; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void toggleCategory(const QString &categoryId);
    // Whether a layout drag may start now.
    Q_INVOKABLE bool canStartLayoutDrag() const { return canReorder() && !m_reordering; }
    // Moves a channel or category ("channel" / "category") into a slot (empty category: the
    // top level) and saves the layout; false when nothing was sent.
    Q_INVOKABLE bool moveItem(const QString &kind, const QString &itemId, const QString &slotCategoryId, int slotIndex);
    // The keyboard alternative: one place up (-1) or down (+1).
    Q_INVOKABLE bool moveItemBy(const QString &kind, const QString &itemId, int delta);
    // Whether the occupant line of userId may be dragged to another voice channel now.
    Q_INVOKABLE bool canDragMember(const QString &userId) const;
    // Sends the member to the target voice channel; false when nothing was sent.
    Q_INVOKABLE bool moveMember(const QString &userId, const QString &fromChannelId, const QString &targetChannelId);

    // Dialog actions. Each reports its end through actionFinished(action, ok).
    Q_INVOKABLE void createChannel(const QString &name, const QString &topic, const QString &type,
                                   const QString &slotCategoryId, int slotIndex);
    Q_INVOKABLE void createCategory(const QString &name, int slotIndex);
    Q_INVOKABLE void updateChannel(const QString &channelId, const QString &name, const QString &topic);
    Q_INVOKABLE void updateCategory(const QString &categoryId, const QString &name);
    Q_INVOKABLE void deleteChannel(const QString &channelId);
    Q_INVOKABLE void deleteCategory(const QString &categoryId);
    Q_INVOKABLE void leaveOrDeleteServer();
    // The same for a server chosen on the rail: voice ends only when it is in that server
    // and that server is open; when the shown server goes, the first remaining one opens.
    Q_INVOKABLE void leaveOrDeleteRailServer(const QString &serverId);
    Q_INVOKABLE bool ownsServer(const QString &serverId) const;
    Q_INVOKABLE QString serverName(const QString &serverId) const;
    // The stored record of a channel or category of the open server (kind "channel" or
    // "category"), or an empty object.
    Q_INVOKABLE QJsonObject itemRecord(const QString &kind, const QString &itemId) const;
    Q_INVOKABLE QString categoryName(const QString &categoryId) const;
    // The end slot of the top level, or of one category.
    Q_INVOKABLE int endSlot(const QString &categoryId) const;

    // The voice occupant menu's actions.
    Q_INVOKABLE bool isBlocked(const QString &userId) const;
    // Servers the member can be invited to: where the user may invite, whose member list is
    // loaded and lacks the member, by name. Each {id, name, memberCount}.
    Q_INVOKABLE QVariantList inviteTargets(const QString &userId) const;
    Q_INVOKABLE void inviteMember(const QString &targetServerId, const QString &userId);
    Q_INVOKABLE void setMemberBlocked(const QString &userId, bool blocked);
    Q_INVOKABLE bool isLocallyMuted(const QString &userId) const;
    Q_INVOKABLE void setLocallyMuted(const QString &userId, bool muted);
    Q_INVOKABLE double memberVolume(const QString &userId) const;
    Q_INVOKABLE void setMemberVolume(const QString &userId, double volume);
    // Starts watching a member's screen share, or stops when it is the one watched.
    Q_INVOKABLE void toggleWatching(const QString &userId);

    // Menu placement at the pointer inside a window.
    Q_INVOKABLE QPointF limitMenu(QPointF pointer, QSizeF window, QSizeF menu) const;
    Q_INVOKABLE QPointF clampMenu(QPointF pointer, QSizeF window, QSizeF menu, qreal margin) const;
    Q_INVOKABLE bool submenuLeft(qreal menuX, qreal menuWidth, qreal submenuWidth, qreal windowWidth,
                                 qreal margin) const;
    // The topic as the dialogs keep it: at most 120 characters.
    Q_INVOKABLE QString cutTopic(const QString &topic) const { return topic.left(120); }

    // Builds the rows now (tests and benchmarks; the sidebar otherwise rebuilds once per turn).
    void rebuildNow();

signals:
    void serverChanged();
    void permissionsChanged();
    void reorderingChanged();
    void movingUserIdChanged();
    void busyChanged();
    // A dialog action ended; the dialog closes when ok.
    void actionFinished(const QString &action, bool ok);

private:
    bool can(const QString &permission) const;
    QString selfUserId() const;
    void followStores();
    void scheduleRebuild();
    void setBusy(bool busy);
    void setReordering(bool reordering);
    void setMovingUserId(const QString &userId);
    QJsonObject memberOf(const QString &userId) const;

    QCoro::Task<void> saveLayout(QString serverId, ChannelLayoutLists lists);
    QCoro::Task<void> sendMemberMove(QString serverId, QString userId, QString channelId);
    QCoro::Task<void> createAt(QString action, QString serverId, QJsonObject created, LayoutItem::Kind kind,
                               LayoutSlot slot);
    // The create flows' shared steps: the guard, the busy flag, the request and the session
    // check, then the placement. named: the trimmed name is not blank.
    QCoro::Task<void> runCreate(QString action, QString failedKey, bool named, LayoutItem::Kind kind, LayoutSlot slot,
                                std::function<QCoro::Task<ApiReply>(QString serverId)> request);
    QCoro::Task<void> runChange(QString action, QString fallbackKey, std::function<QCoro::Task<ApiOutcome>()> request);
    QCoro::Task<void> runLeaveOrDelete(QString id, bool fromRail);
    QCoro::Task<void> runPeopleAction(QString action, std::function<QCoro::Task<bool>()> request);

    ChannelSidebarDependencies m_deps;
    RecordListModel m_rows;
    QJsonObject m_server;
    QString m_selfUserId;
    QSet<QString> m_collapsed;
    bool m_reordering = false;
    QString m_movingUserId;
    bool m_busy = false;
    bool m_rebuildScheduled = false;
};

} // namespace mirvane
