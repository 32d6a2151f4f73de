#pragma once
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QNetworkAccessManager;

#include <QCoroTask>

namespace mirvane {

class AppRoot;
class ArrivalFlows;
class AuthStore;
class ChannelMessageList;
class LinkOpenRequestStore;
class EmojiPickerModel;
class ExternalLinkOpener;
class ReactionDetails;
class MessageActions;
class ReactionActions;
class ChannelMessageStore;
class ConversationStore;
class DesktopNotifier;
class FriendsStore;
class HostServices;
class HubControl;
class HubEvents;
class HubService;
class HubStatusStore;
class KeyValueStorage;
class NotificationStore;
class PresencePreferenceStore;
class PushToTalkCapture;
class ShortcutRegistration;
class SessionServices;
class SettingsStore;
class ChannelRules;
class Composer;
class MessageSearch;
class PinnedMessages;
class ConversationCentre;
class ConversationInbox;
class InviteCards;
class FriendsPanel;
class UserProfile;
class MemberPopout;
class ServerMembership;
class ControlCentre;
class ProfileSettings;
class ServerMentionSetting;
class AudioSettings;
class AppSettings;
class ConversationCall;
class ChannelSidebar;
class MembersPanel;
class ServerInvites;
class ServerSettings;
class ServerModeration;
class RoleEditor;
class RuleEditor;
class ServerEmojis;
class VoiceMedia;
class VoiceService;
class SignInForm;
class StartupUpdate;
class UpdateSettings;
class SocialNavigationStore;
class ToastStore;
class UnreadStore;
class VoiceActions;
class VoiceStore;
class WorkspacePage;
class WorkspaceStore;

struct ClientServicesSetup {
    SessionServices &session;
    KeyValueStorage &persistentStorage;
    HostServices *host = nullptr; // null without the desktop host
    SettingsStore *settings = nullptr; // null: one of the services' own, in memory
    KeyValueStorage *runStorage = nullptr; // per-run storage; null: one of the services' own
    VoiceMedia *voiceMedia = nullptr; // rooms, microphone and sounds; null: the voice media module
};

// Every store and service of one client UI, built and wired together in one place:
// sign-out tears the stores down and stops the hub, the hub publishes the chosen
// presence, the application root opens servers through the real stores. Members are
// destroyed in reverse order, so the page and the root go before the stores they use.
class ClientServices final : public QObject {
    Q_OBJECT
public:
    explicit ClientServices(ClientServicesSetup setup, QObject *parent = nullptr);
    ~ClientServices() override;

    // The boot of a loaded session: desktop notifications, the application root with
    // the start links, and the workspace page whenever someone is signed in.
    QCoro::Task<void> start(QStringList startLinks);

    AuthStore &auth() const { return *m_auth; }
    SignInForm &signIn() const { return *m_signIn; }
    ToastStore &toasts() const { return *m_toasts; }
    HubStatusStore &hubStatus() const { return *m_hubStatus; }
    HubService &hub() const { return *m_hub; }
    HubControl &hubControl() const { return *m_hubControl; }
    WorkspaceStore &workspace() const { return *m_workspace; }
    UnreadStore &unread() const { return *m_unread; }
    ChannelMessageStore &channelMessages() const { return *m_channelMessages; }
    ConversationStore &conversations() const { return *m_conversations; }
    NotificationStore &notifications() const { return *m_notifications; }
    FriendsStore &friends() const { return *m_friends; }
    VoiceStore &voice() const { return *m_voice; }
    SocialNavigationStore &navigation() const { return *m_navigation; }
    PresencePreferenceStore &presencePreference() const { return *m_presencePreference; }
    ArrivalFlows &arrivals() const { return *m_arrivals; }
    AppRoot &appRoot() const { return *m_appRoot; }
    DesktopNotifier &desktopNotifier() const { return *m_notifier; }
    WorkspacePage &workspacePage() const { return *m_page; }
    LinkOpenRequestStore &linkRequests() const { return *m_linkRequests; }
    // The chat panel's message list; the view sets the channel it shows.
    ChannelMessageList &channelMessageList() const { return *m_channelMessageList; }
    MessageActions &messageActions() const { return *m_messageActions; }
    ReactionActions &reactionActions() const { return *m_reactionActions; }
    ReactionDetails &reactionDetails() const { return *m_reactionDetails; }
    EmojiPickerModel &emojiPicker() const { return *m_emojiPicker; }
    ExternalLinkOpener &externalLinks() const { return *m_externalLinks; }
    // The open server's channel sidebar.
    ChannelSidebar &channelSidebar() const { return *m_channelSidebar; }
    MembersPanel &membersPanel() const { return *m_membersPanel; }
    ServerInvites &serverInvites() const { return *m_serverInvites; }
    ServerSettings &serverSettings() const { return *m_serverSettings; }
    ServerModeration &serverModeration() const { return *m_serverModeration; }
    RoleEditor &roleEditor() const { return *m_roleEditor; }
    RuleEditor &ruleEditor() const { return *m_ruleEditor; }
    ServerEmojis &serverEmojis() const { return *m_serverEmojis; }
    // The permission rules dialog of one channel or category.
    ChannelRules &channelRules() const { return *m_channelRules; }
    Composer &composer() const { return *m_composer; }
    MessageSearch &messageSearch() const { return *m_messageSearch; }
    PinnedMessages &pinnedMessages() const { return *m_pinnedMessages; }
    // The social home: the inbox, the open conversation and the invite cards.
    ConversationInbox &conversationInbox() const { return *m_conversationInbox; }
    ConversationCentre &conversationCentre() const { return *m_conversationCentre; }
    InviteCards &inviteCards() const { return *m_inviteCards; }
    FriendsPanel &friendsPanel() const { return *m_friendsPanel; }
    // The one user profile dialog.
    UserProfile &userProfile() const { return *m_userProfile; }
    MemberPopout &memberPopout() const { return *m_memberPopout; }
    ServerMembership &serverMembership() const { return *m_serverMembership; }
    ConversationCall &conversationCall() const { return *m_conversationCall; }
    // The start-up update check and its screen; the updates section of the settings.
    StartupUpdate &startupUpdate() const { return *m_startupUpdate; }
    UpdateSettings &updateSettings() const { return *m_updateSettings; }
    // The settings dialog and its tabs.
    ControlCentre &controlCentre() const { return *m_controlCentre; }
    ProfileSettings &profileSettings() const { return *m_profileSettings; }
    ServerMentionSetting &serverMentions() const { return *m_serverMentions; }
    AudioSettings &audioSettings() const { return *m_audioSettings; }
    AppSettings &appSettings() const { return *m_appSettings; }

    // The voice operations other parts call, and the voice session behind them.
    VoiceActions &voiceActions() const { return *m_voiceActions; }
    VoiceService &voiceService() const { return *m_voiceService; }
    // The push-to-talk shortcut: its host registration (run while signed in) and the
    // settings block's capture.
    ShortcutRegistration &shortcutRegistration() const { return *m_shortcutRegistration; }
    PushToTalkCapture &pushToTalkCapture() const { return *m_pushToTalkCapture; }

    // Stores the presence and publishes it (the tray's and the user panel's choice).
    QCoro::Task<void> publishPresence(QString presence);

signals:
    // One line per step of the way in, for diagnostics: "signed-in", "signed-out",
    // "workspace-loading", "workspace-hub", "workspace-ready", "server-loaded", and the start-up
    // update's phases ("update-checking", "update-downloading", "update-error", "update-idle").
    void stageReached(const QString &stage);

private:
    void wireSignOut();
    void wirePresence();
    void wireArrivals();
    void wireHubEvents();
    void followSignIn();
    void onAuthenticationChanged();
    void createVoiceService(const ClientServicesSetup &setup);
    void createSettingsDialog(SettingsStore &settings);
    QCoro::Task<bool> resumeVoice();

    SessionServices &m_session;
    HostServices *m_host;
    KeyValueStorage *m_runStorage;

    std::unique_ptr<ToastStore> m_toasts;
    std::unique_ptr<HubStatusStore> m_hubStatus;
    std::unique_ptr<AuthStore> m_auth;
    std::unique_ptr<SignInForm> m_signIn;
    std::unique_ptr<WorkspaceStore> m_workspace;
    std::unique_ptr<UnreadStore> m_unread;
    std::unique_ptr<ChannelMessageStore> m_channelMessages;
    std::unique_ptr<ConversationStore> m_conversations;
    std::unique_ptr<NotificationStore> m_notifications;
    std::unique_ptr<FriendsStore> m_friends;
    std::unique_ptr<VoiceStore> m_voice;
    std::unique_ptr<SocialNavigationStore> m_navigation;
    std::unique_ptr<PresencePreferenceStore> m_presencePreference;
    std::unique_ptr<HubService> m_hub;
    std::unique_ptr<SettingsStore> m_ownSettings;
    std::unique_ptr<KeyValueStorage> m_ownRunStorage;
    std::unique_ptr<VoiceMedia> m_ownVoiceMedia;
    std::unique_ptr<VoiceActions> m_voiceActions;
    VoiceService *m_voiceService = nullptr; // the object behind m_voiceActions
    std::unique_ptr<ShortcutRegistration> m_shortcutRegistration; // goes before the voice service
    std::unique_ptr<PushToTalkCapture> m_pushToTalkCapture;
    std::unique_ptr<ArrivalFlows> m_arrivals;
    std::unique_ptr<DesktopNotifier> m_notifier;
    // Handlers of the hub's events, attached to every new connection.
    std::unique_ptr<HubEvents> m_hubEvents;
    std::unique_ptr<WorkspacePage> m_page;
    std::unique_ptr<HubControl> m_hubControl;
    std::unique_ptr<LinkOpenRequestStore> m_linkRequests;
    std::unique_ptr<MessageActions> m_messageActions;
    std::unique_ptr<ReactionActions> m_reactionActions;
    std::unique_ptr<ReactionDetails> m_reactionDetails;
    std::unique_ptr<EmojiPickerModel> m_emojiPicker;
    std::unique_ptr<ExternalLinkOpener> m_externalLinks;
    std::unique_ptr<ChannelMessageList> m_channelMessageList;
    std::unique_ptr<ChannelSidebar> m_channelSidebar;
    std::unique_ptr<MembersPanel> m_membersPanel;
    std::unique_ptr<ServerInvites> m_serverInvites;
    std::unique_ptr<ServerSettings> m_serverSettings;
    std::unique_ptr<ServerModeration> m_serverModeration;
    std::unique_ptr<RoleEditor> m_roleEditor;
    std::unique_ptr<RuleEditor> m_ruleEditor;
    std::unique_ptr<ServerEmojis> m_serverEmojis;
    std::unique_ptr<ChannelRules> m_channelRules;
    std::unique_ptr<Composer> m_composer;
    std::unique_ptr<MessageSearch> m_messageSearch;
    std::unique_ptr<PinnedMessages> m_pinnedMessages;
    std::unique_ptr<ConversationInbox> m_conversationInbox;
    std::unique_ptr<ConversationCentre> m_conversationCentre;
    std::unique_ptr<InviteCards> m_inviteCards;
    std::unique_ptr<FriendsPanel> m_friendsPanel;
    std::unique_ptr<UserProfile> m_userProfile;
    std::unique_ptr<MemberPopout> m_memberPopout;
    std::unique_ptr<ServerMembership> m_serverMembership;
    std::unique_ptr<ConversationCall> m_conversationCall;
    std::unique_ptr<StartupUpdate> m_startupUpdate;
    std::unique_ptr<UpdateSettings> m_updateSettings;
    std::unique_ptr<ControlCentre> m_controlCentre;
    std::unique_ptr<ProfileSettings> m_profileSettings;
    std::unique_ptr<ServerMentionSetting> m_serverMentions;
    std::unique_ptr<AudioSettings> m_audioSettings;
    std::unique_ptr<AppSettings> m_appSettings;
    std::unique_ptr<QNetworkAccessManager> m_uploadNetwork;
    std::unique_ptr<AppRoot> m_appRoot;
    std::function<void()> m_unregisterActivation;
    bool m_started = false;
    bool m_serverLoadedSeen = false;
};

} // namespace mirvane
