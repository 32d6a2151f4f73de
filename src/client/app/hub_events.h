#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class ChannelMessageStore;
class ConversationStore;
class FriendsStore;
class HubConnection;
class HubService;
class NotificationStore;
class RestClient;
class SessionTokens;
class SocialNavigationStore;
class ToastStore;
class UnreadStore;
class VoiceActions;
class VoiceStore;
class WorkspaceStore;

// Which text channel and which conversation are on screen now; empty when none.
struct ViewedPlace {
    std::function<QString()> channelId;
    std::function<QString()> conversationId;
};

// The active channel while the server workspace is shown, the active conversation
// while the social home is shown.
ViewedPlace viewedPlaceFromStores(const WorkspaceStore &workspace, const SocialNavigationStore &navigation,
                                  const ConversationStore &conversations);

// What lives outside the stores. Unset hooks do nothing (or name no place).
struct HubEventHooks {
    ViewedPlace viewed;
    // Offers a new notification item to the desktop (shown only while the user is elsewhere).
    std::function<void(const QJsonObject &item)> offerDesktopNotification;
};

// Everything the handlers act on. All of it must outlive the HubEvents object.
struct HubEventDependencies {
    SessionTokens &session; // the stored user record
    RestClient &rest;
    HubService &hub;        // typing indicators and hub groups
    AuthStore &auth;
    WorkspaceStore &workspace;
    UnreadStore &unread;
    ChannelMessageStore &channelMessages;
    ConversationStore &conversations;
    NotificationStore &notifications;
    FriendsStore &friends;
    VoiceStore &voice;
    ToastStore &toasts;
    VoiceActions &voiceActions;
    HubEventHooks hooks;
};

// The handlers of the 33 events the service pushes over the hub. They update the
// stores, start reloads and call the voice service; they never answer the hub.
// Every payload is untrusted: one that is not what its event carries is ignored.
class HubEvents : public QObject {
    Q_OBJECT
public:
    explicit HubEvents(HubEventDependencies dependencies, QObject *parent = nullptr);

    // The names of every event handled here.
    static QStringList eventNames();

    // Registers every handler on a connection (before it starts).
    void attach(HubConnection &connection);
    // Handles one event as if it had arrived; unknown names are ignored.
    void handle(const QString &eventName, const QJsonArray &arguments);

signals:
    // An update pinned or unpinned a message of the channel (someone else's pin change
    // reaches an open pins panel this way).
    void pinChanged(const QString &channelId, const QString &messageId);

private:
    using Handler = void (HubEvents::*)(const QJsonObject &payload);
    struct Entry {
        const char *name;
        Handler handler;
        bool payloadIgnored; // the event's argument is not read
    };
    static const QList<Entry> &entries();

    // Channel messages and typing.
    void onNewMessage(const QJsonObject &message);
    void onMessageUpdated(const QJsonObject &message);
    void onMessageReactionUpdated(const QJsonObject &payload);
    void onMessageDeleted(const QJsonObject &payload);
    void onTypingStarted(const QJsonObject &payload);
    // Presence, profiles and friends.
    void onPresenceChanged(const QJsonObject &payload);
    void onFriendPresenceChanged(const QJsonObject &payload);
    void onUserProfileUpdated(const QJsonObject &payload);
    void onFriendshipUpdated(const QJsonObject &payload);
    void onFriendshipRemoved(const QJsonObject &payload);
    void onUserBlockUpdated(const QJsonObject &payload);
    // Servers and moderation.
    void onServerChanged(const QJsonObject &payload);
    void onServerRemoved(const QJsonObject &payload);
    void onServerBanStateChanged(const QJsonObject &payload);
    void onServerMuteStateChanged(const QJsonObject &payload);
    void onServerTextMuteStateChanged(const QJsonObject &payload);
    void onServerTimeoutStateChanged(const QJsonObject &payload);
    void onVoiceChannelMoveRequested(const QJsonObject &payload);
    void onPlatformAccessRevoked(const QJsonObject &payload);
    // Notifications.
    void onNotificationCreated(const QJsonObject &notification);
    void onNotificationCountsUpdated(const QJsonObject &payload);
    // Conversations.
    void onConversationUpdated(const QJsonObject &payload);
    void onConversationMessageCreated(const QJsonObject &message);
    void onConversationMessageUpdated(const QJsonObject &message);
    void onConversationMessageReactionUpdated(const QJsonObject &payload);
    void onConversationMessageDeleted(const QJsonObject &payload);
    void onConversationTypingStarted(const QJsonObject &payload);
    // Voice occupancy.
    void onVoiceStateChanged(const QJsonObject &payload);
    void onConversationVoiceStateChanged(const QJsonObject &payload);
    void onConversationVoicePingReceived(const QJsonObject &payload);

    // The signed-in user's id from the stored user record; empty when there is none.
    QString me() const;
    // The same from the auth store.
    QString signedInUserId() const;

    // Shared reload steps; each runs on its own and changes nothing when it fails.
    void reloadFriends();
    void reloadConversation(const QString &conversationId);
    void refreshServer(const QString &serverId);
    void dropServer(const QString &serverId);
    void markReadOnService(const QString &notificationId);

    QCoro::Task<void> reloadConversationTask(QString conversationId);
    QCoro::Task<void> markReadOnServiceTask(QString notificationId);
    QCoro::Task<void> forcedVoiceMove(QString toChannelId);

    HubEventDependencies m;
};

namespace hubevent {

// A non-blank text member of a payload (ids, names); empty when it is anything else.
QString id(const QJsonObject &payload, QStringView key);

} // namespace hubevent

} // namespace mirvane
