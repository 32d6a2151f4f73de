#pragma once
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "client/state/record_list_model.h"

namespace mirvane {

class ChannelMessageStore;
class ConversationStore;
class FriendsStore;
class HubService;
class NotificationStore;
class RestTransport;
class SocialNavigationStore;
class ToastStore;
class UnreadStore;
class VoiceActions;
class VoiceStore;
class WorkspaceStore;

// Everything the page acts on; all of it outlives the page.
struct WorkspacePageDependencies {
    RestTransport &rest;
    HubService &hub;
    WorkspaceStore &workspace;
    UnreadStore &unread;
    VoiceStore &voice;
    ChannelMessageStore &channelMessages;
    ConversationStore &conversations;
    NotificationStore &notifications;
    FriendsStore &friends;
    SocialNavigationStore &navigation;
    ToastStore &toasts;
    VoiceActions &voiceActions;
    // Reopens the voice session recorded before a reload; true when it did. Unset: nothing
    // to resume.
    std::function<QCoro::Task<bool>()> resumeVoice;
};

// The signed-in workspace: its initial load, the hub start, and the page-level actions
// that move between servers, channels and the social home. Actions run as tasks and
// report failures through toasts; the awaitable forms pass failures on as `false`.
class WorkspacePage : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(QString focusText READ focusText NOTIFY focusTextChanged)
    // The conversation summaries (newest first) and the friend contacts, as list models.
    Q_PROPERTY(mirvane::RecordListModel *conversationList READ conversationModel CONSTANT)
    Q_PROPERTY(mirvane::RecordListModel *friendContacts READ friendContactModel CONSTANT)
    Q_PROPERTY(bool groupDialogOpen READ groupDialogOpen NOTIFY groupDialogOpenChanged)
    Q_PROPERTY(bool groupDialogSubmitting READ groupDialogSubmitting NOTIFY groupDialogSubmittingChanged)
    Q_PROPERTY(int homeUnreadCount READ homeUnreadCount NOTIFY homeUnreadCountChanged)
    Q_PROPERTY(bool notificationCentreOpen READ notificationCentreOpen WRITE setNotificationCentreOpen NOTIFY
                   notificationCentreOpenChanged)
public:
    explicit WorkspacePage(WorkspacePageDependencies dependencies, QObject *parent = nullptr);
    ~WorkspacePage() override;

    bool loading() const { return m_loading; }
    bool started() const { return m_started; }
    QString focusText() const { return m_focusText; }
    const QList<QJsonObject> &conversationList() const { return m_conversationList; }
    const QList<QJsonObject> &friendContacts() const { return m_friendContacts; }
    RecordListModel *conversationModel() { return &m_conversationModel; }
    RecordListModel *friendContactModel() { return &m_friendContactModel; }
    bool groupDialogOpen() const { return m_groupDialogOpen; }
    bool groupDialogSubmitting() const { return m_groupDialogSubmitting; }
    int homeUnreadCount() const { return m_homeUnreadCount; }
    bool notificationCentreOpen() const { return m_notificationCentreOpen; }
    void setNotificationCentreOpen(bool open);

    // The initial load; runs once per sign-in (later calls join nothing and return at once).
    // The client services start and stop the page with the session, views never do.
    QCoro::Task<void> load();
    // Page teardown at sign-out: the notification centre and the hub.
    QCoro::Task<void> unload();

    QCoro::Task<void> openServer(QString serverId);
    QCoro::Task<void> openChannel(QString channelId);
    QCoro::Task<void> leaveVoiceChannel();
    QCoro::Task<bool> sendServerInvite(QString serverId, QString userId);
    QCoro::Task<bool> setBlocked(QString userId, bool blocked);
    QCoro::Task<bool> submitGroup(QStringList memberUserIds, QString name);
    QCoro::Task<bool> acceptInvite(QString code);
    QCoro::Task<void> openNotificationItem(QJsonObject notification);
    QCoro::Task<void> loadNextMembers(QString serverId);
    QCoro::Task<void> reloadServer(QString serverId);
    // Loads and stores the server's full member list when it is missing; false on failure.
    QCoro::Task<bool> ensureMembers(QString serverId);

    Q_INVOKABLE void selectServer(const QString &serverId) { openServer(serverId); }
    Q_INVOKABLE void selectChannel(const QString &channelId) { openChannel(channelId); }
    Q_INVOKABLE void leaveVoice() { leaveVoiceChannel(); }
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void openDirectMessage(const QString &userId, const QString &conversationId = {});
    Q_INVOKABLE void inviteUserToServer(const QString &serverId, const QString &userId)
    {
        sendServerInvite(serverId, userId);
    }
    Q_INVOKABLE void blockUser(const QString &userId) { setBlocked(userId, true); }
    Q_INVOKABLE void unblockUser(const QString &userId) { setBlocked(userId, false); }
    Q_INVOKABLE void openGroupDialog();
    Q_INVOKABLE void closeGroupDialog();
    Q_INVOKABLE void createGroup(const QStringList &memberUserIds, const QString &name = {})
    {
        submitGroup(memberUserIds, name);
    }
    Q_INVOKABLE void joinInvite(const QString &code) { acceptInvite(code); }
    Q_INVOKABLE void openNotification(const QJsonObject &notification) { openNotificationItem(notification); }
    Q_INVOKABLE void markNotificationRead(const QString &id);
    Q_INVOKABLE void markAllNotificationsRead();
    Q_INVOKABLE void loadMoreMembers(const QString &serverId) { loadNextMembers(serverId); }
    Q_INVOKABLE void refreshServer(const QString &serverId) { reloadServer(serverId); }

signals:
    void loadingChanged();
    void startedChanged();
    void focusTextChanged();
    void conversationListChanged();
    void friendContactsChanged();
    void groupDialogOpenChanged();
    void groupDialogSubmittingChanged();
    void homeUnreadCountChanged();
    void notificationCentreOpenChanged();
    // Progress of the initial load, for diagnostics: "loading", "hub", "ready".
    void loadStageReached(const QString &stage);

private:
    QCoro::Task<void> loadConversations();
    QCoro::Task<void> loadInviteMemberLists();
    QCoro::Task<void> reloadFriends();
    QCoro::Task<void> upsertConversationById(QString conversationId);
    QCoro::Task<void> selectNotificationServer(QString serverId, QJsonObject notification);
    QCoro::Task<bool> openServerAfterJoinConflict(QString code);
    void putServer(const QJsonObject &server);
    void showSocialHome();
    QString displayNameOf(const QString &userId) const;

    void recomputeFocusText();
    void recomputeConversationList();
    void recomputeFriendContacts();
    void recomputeHomeUnreadCount();
    void setLoading(bool loading);
    void setStarted(bool started);
    void setGroupDialogOpen(bool open);
    void setGroupDialogSubmitting(bool submitting);


    WorkspacePageDependencies m_deps;
    bool m_loading = true;
    bool m_started = false;
    // Changes at every start and stop: a load from an earlier sign-in stops at its next step.
    quint64 m_generation = 0;
    QString m_focusText;
    QList<QJsonObject> m_conversationList;
    QList<QJsonObject> m_friendContacts;
    RecordListModel m_conversationModel;
    RecordListModel m_friendContactModel{nullptr, QStringLiteral("userId")};
    bool m_groupDialogOpen = false;
    bool m_groupDialogSubmitting = false;
    int m_homeUnreadCount = 0;
    bool m_notificationCentreOpen = false;
    QSet<QString> m_memberListsLoading;
};

} // namespace mirvane
