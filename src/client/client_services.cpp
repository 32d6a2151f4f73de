/*
 * Builds and wires the client-side services that sit under the views: stores (auth, workspace,
 * messages, conversations, voice, friends and more), the realtime hub, voice, and the panels,
 * editors and dialogs built on them. The constructor creates the stores first and then each
 * service, passing them references plus small callbacks. Callbacks that reach into another service
 * hold a QPointer to it, so a call that lands after that service is destroyed does nothing. After
 * construction, start() runs the app root and the startup update once. From then on,
 * onAuthenticationChanged loads the workspace page on sign-in and unloads it on sign-out. Progress
 * is reported through stageReached as "signed-in", "signed-out", "server-loaded", "workspace-…"
 * and "update-…" names.
 */
#include "client/client_services.h"

#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/app/app_root.h"
#include "client/chat/channel_message_list.h"
#include "client/chat/message_actions.h"
#include "client/chat/reaction_actions.h"
#include "client/chat/reaction_details.h"
#include "client/chat/emoji_picker_model.h"
#include "client/chat/external_link_opener.h"
#include "client/composer/composer.h"
#include "client/pushtotalk/push_to_talk_capture.h"
#include "client/pushtotalk/shortcut_registration.h"
#include "client/pushtotalk/shortcut_text.h"
#include "client/search/message_search.h"
#include "client/search/pinned_messages.h"
#include "client/social/conversation_call.h"
#include "client/social/conversation_centre.h"
#include "client/social/conversation_inbox.h"
#include "client/social/friends_panel.h"
#include "client/social/invite_cards.h"
#include "client/settings/app_settings.h"
#include "client/settings/audio_settings.h"
#include "client/settings/control_centre.h"
#include "client/settings/profile_settings.h"
#include "client/settings/server_mention_setting.h"
#include "client/social/user_profile.h"
#include "client/api/presigned_upload.h"
#include <QNetworkAccessManager>
#include "client/state/link_open_request_store.h"
#include "client/app/arrival_flows.h"
#include "client/app/deep_link.h"
#include "client/app/hub_control.h"
#include "client/app/hub_events.h"
#include "client/app/voice_actions.h"
#include "client/app/workspace_page.h"
#include "client/notifications/desktop_notifier.h"
#include "client/realtime/hub_service.h"
#include "client/session/session_services.h"
#include "client/sidebar/channel_rules.h"
#include "client/admin/role_editor.h"
#include "client/admin/rule_editor.h"
#include "client/admin/server_emojis.h"
#include "client/admin/server_invites.h"
#include "client/admin/server_moderation.h"
#include "client/admin/server_settings.h"
#include "client/api/service_addresses.h"
#include "client/admin/server_membership.h"
#include "client/members/member_popout.h"
#include "client/members/members_panel.h"
#include "client/sidebar/channel_sidebar.h"
#include "client/state/apply_presence.h"
#include "client/state/auth_store.h"
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/notification_store.h"
#include "client/state/presence_preference_store.h"
#include "client/state/sign_in_form.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_loading.h"
#include "client/state/workspace_store.h"
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"
#include "client/updates/startup_update.h"
#include "client/updates/update_settings.h"
#include "client/voice/module_voice_media.h"
#include "client/voice/voice_resume_flow.h"
#include "client/voice/voice_service.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

namespace mirvane {

namespace {

// Adapts loadServerWorkspace to the arrivals hook's shape: the loaded records on success,
// std::nullopt on any failure, so callers can tell "no channels" from "load failed".
QCoro::Task<std::optional<QList<QJsonObject>>> loadChannels(RestTransport &rest, WorkspaceStores stores,
                                                            QString serverId)
{
    const ApiResult<RecordList> loaded = co_await loadServerWorkspace(rest, stores, serverId);
    std::optional<QList<QJsonObject>> channels;
    if (loaded.ok())
        channels = loaded.value;
    co_return channels;
}

// The store pointer is checked after the await, because the request can outlive the store; a
// failed reply or a body that is not an array leaves the current server list untouched.
QCoro::Task<void> reloadServerList(RestTransport &rest, QPointer<WorkspaceStore> workspace)
{
    const ApiReply reply = co_await serverApi::getAll(rest);
    if (workspace && reply.ok() && reply.body.isArray())
        workspace->setServers(json::objects(reply.body));
}

// Wraps the hub's synchronous join in a task, because the arrivals hook expects an awaitable; the
// join is not awaited, and a destroyed hub turns it into a no-op.
QCoro::Task<void> joinServerGroup(QPointer<HubService> hub, QString serverId)
{
    if (hub)
        hub->joinServer(serverId);
    co_return;
}

// An already finished task, handed to the sign-out steps in place of a real one when this object
// is already gone.
QCoro::Task<void> nothing() { co_return; }

// Empty when no user is signed in; callers that write member status check for the empty id before
// using it.
QString ownUserId(const AuthStore &auth) { return auth.user() ? json::text(*auth.user(), u"id") : QString(); }

} // namespace

ClientServices::ClientServices(ClientServicesSetup setup, QObject *parent)
    : QObject(parent), m_session(setup.session), m_host(setup.host), m_runStorage(setup.runStorage)
{
    // The session's REST client is shared by nearly every service below; the session is held by
    // reference and is not owned here.
    RestClient &rest = m_session.rest();
    m_toasts = std::make_unique<ToastStore>();
    m_hubStatus = std::make_unique<HubStatusStore>();
    // The auth store reads and writes its tokens through the session's token holder, so sign-in
    // state and REST authorisation stay in one place.
    m_auth = std::make_unique<AuthStore>(m_session.tokens(), setup.persistentStorage);
    m_signIn = std::make_unique<SignInForm>(rest, *m_auth);
    m_workspace = std::make_unique<WorkspaceStore>();
    m_unread = std::make_unique<UnreadStore>();
    m_channelMessages = std::make_unique<ChannelMessageStore>();
    m_conversations = std::make_unique<ConversationStore>();
    m_notifications = std::make_unique<NotificationStore>();
    m_friends = std::make_unique<FriendsStore>();
    m_voice = std::make_unique<VoiceStore>();
    m_navigation = std::make_unique<SocialNavigationStore>();
    m_presencePreference = std::make_unique<PresencePreferenceStore>(&setup.persistentStorage);
    m_hub = std::make_unique<HubService>(m_session.tokens(), rest, *m_hubStatus);
    // Must run at this point: it dereferences the auth, voice, workspace and toast stores created
    // above. It also fills m_voiceActions, which the page below needs, and m_ownSettings, which
    // the sidebar, members panel and settings dialog fall back to when setup.settings is null.
    createVoiceService(setup);
    m_arrivals = std::make_unique<ArrivalFlows>(rest, *m_auth, *m_navigation, *m_toasts);
    m_notifier = std::make_unique<DesktopNotifier>(m_host);
    // The page borrows almost every store plus the voice actions; it is the object that loads and
    // unloads a signed-in workspace.
    m_page = std::make_unique<WorkspacePage>(WorkspacePageDependencies{
        rest, *m_hub, *m_workspace, *m_unread, *m_voice, *m_channelMessages, *m_conversations, *m_notifications,
        *m_friends, *m_navigation, *m_toasts, *m_voiceActions,
        [this] { return resumeVoice(); } // the page goes before these services
    });
    // Lets the views see and steer the hub connection through the status store it shares with the
    // hub.
    m_hubControl = std::make_unique<HubControl>(*m_hub, *m_hubStatus);
    m_linkRequests = std::make_unique<LinkOpenRequestStore>();
    m_messageActions = std::make_unique<MessageActions>(MessageActionsDependencies{
        rest, *m_channelMessages, *m_toasts, m_host, [](const QUrl &url) { return QDesktopServices::openUrl(url); }});
    m_reactionActions = std::make_unique<ReactionActions>(
        ReactionActionsDependencies{rest, *m_channelMessages, *m_conversations, *m_toasts});
    m_reactionDetails = std::make_unique<ReactionDetails>(rest, *m_reactionActions);
    m_emojiPicker = std::make_unique<EmojiPickerModel>(rest);
    m_externalLinks = std::make_unique<ExternalLinkOpener>(ExternalLinkOpenerDependencies{
        *m_linkRequests, *m_toasts, m_host, [](const QUrl &url) { return QDesktopServices::openUrl(url); }});
    // Shared by the hub callbacks below; each one checks it, so joins, leaves and typing signals
    // sent after the hub is gone are dropped.
    const QPointer<HubService> hub(m_hub.get());
    m_channelMessageList = std::make_unique<ChannelMessageList>(ChannelMessageListDependencies{
        rest, *m_channelMessages, *m_unread, *m_workspace, [this] { return ownUserId(*m_auth); },
        [hub](const QString &channelId) {
            if (hub)
                hub->joinChannel(channelId);
        },
        [hub](const QString &channelId) {
            if (hub)
                hub->leaveChannel(channelId);
        }});

    // The page's actions as the sidebar and the members panel call them.
    const QPointer<WorkspacePage> pageActions(m_page.get());
    // One reload action shared by the sidebar, members panel, server settings, moderation, role
    // and rule editors and emojis; it finishes at once if the page is gone.
    const auto reloadServer = [pageActions](QString serverId) -> QCoro::Task<void> {
        if (pageActions)
            co_await pageActions->reloadServer(serverId);
    };
    // Reports false when the page is gone, the same as a failed invite, so callers need only one
    // failure path.
    const auto inviteToServer = [pageActions](QString serverId, QString userId) -> QCoro::Task<bool> {
        if (!pageActions)
            co_return false;
        co_return co_await pageActions->sendServerInvite(serverId, userId);
    };
    const auto setBlocked = [pageActions](QString userId, bool blocked) -> QCoro::Task<bool> {
        if (!pageActions)
            co_return false;
        co_return co_await pageActions->setBlocked(userId, blocked);
    };

    // The settings argument picks the host's store when given, else the fallback from
    // createVoiceService; the members panel and settings dialog make the same choice.
    m_channelSidebar = std::make_unique<ChannelSidebar>(ChannelSidebarDependencies{
        rest, *m_workspace, *m_unread, *m_notifications, *m_voice, setup.settings ? *setup.settings : *m_ownSettings,
        *m_friends, *m_auth, *m_toasts, *m_navigation, *m_voiceActions,
        [hub](const QString &serverId) {
            if (hub)
                hub->leaveServer(serverId);
        },
        reloadServer,
        inviteToServer, setBlocked,
        [page = QPointer<WorkspacePage>(m_page.get())](QString serverId) {
            if (page)
                page->selectServer(serverId);
        }});

    // Built after the sidebar, because its invite-targets callback asks the sidebar; it gets an
    // empty list once the sidebar is gone.
    m_membersPanel = std::make_unique<MembersPanel>(MembersPanelDependencies{
        rest, *m_workspace, *m_auth, setup.settings ? *setup.settings : *m_ownSettings, *m_friends, *m_hubStatus,
        *m_presencePreference, *m_toasts,
        [page = QPointer<WorkspacePage>(m_page.get())](QString serverId) {
            if (page)
                page->loadMoreMembers(serverId);
        },
        reloadServer,
        [page = QPointer<WorkspacePage>(m_page.get())](QString userId) {
            if (page)
                page->openDirectMessage(userId);
        },
        inviteToServer, setBlocked,
        [sidebar = QPointer<ChannelSidebar>(m_channelSidebar.get())](QString userId) {
            return sidebar ? sidebar->inviteTargets(userId) : QVariantList{};
        }});

    // Copying an invite goes to the system clipboard if one exists; the website base URL is read
    // from ServiceAddresses::current() each time a link is built, not once here.
    m_serverInvites = std::make_unique<ServerInvites>(ServerInvitesDependencies{
        rest, *m_workspace, *m_auth, *m_toasts,
        [](QString text) {
            if (QClipboard *clipboard = QGuiApplication::clipboard())
                clipboard->setText(text);
        },
        [] { return ServiceAddresses::current().websiteBaseUrl; }});

    m_channelRules = std::make_unique<ChannelRules>(ChannelRulesDependencies{
        rest, *m_workspace, *m_toasts,
        [page = QPointer<WorkspacePage>(m_page.get())](QString serverId) -> QCoro::Task<void> {
            if (page)
                co_await page->reloadServer(serverId);
        }});

    // A separate network manager for presigned uploads; the composer and the image-upload callback
    // hold its raw pointer and call through it.
    m_uploadNetwork = std::make_unique<QNetworkAccessManager>();
    m_composer = std::make_unique<Composer>(ComposerDependencies{
        rest, *m_workspace, *m_channelMessages, *m_hubStatus, *m_toasts, [this] { return ownUserId(*m_auth); },
        [hub](const QString &channelId) {
            if (hub)
                hub->sendTyping(channelId);
        },
        [network = m_uploadNetwork.get()](UploadSession session, QString path, QString fileName) {
            return uploadViaPresignedPost(*network, std::move(session), std::move(path), std::move(fileName));
        }});

    // The server settings dialog's tabs.
    const auto uploadImage = [network = m_uploadNetwork.get()](UploadSession session, QString path, QString fileName) {
        return uploadViaPresignedPost(*network, std::move(session), std::move(path), std::move(fileName));
    };
    m_serverSettings = std::make_unique<ServerSettings>(
        ServerSettingsDependencies{rest, *m_workspace, *m_auth, *m_toasts, reloadServer, uploadImage});
    m_serverModeration =
        std::make_unique<ServerModeration>(ServerModerationDependencies{rest, *m_workspace, *m_toasts, reloadServer});
    m_roleEditor = std::make_unique<RoleEditor>(SettingsEditorDependencies{rest, *m_workspace, *m_auth, *m_toasts, reloadServer});
    m_ruleEditor = std::make_unique<RuleEditor>(SettingsEditorDependencies{rest, *m_workspace, *m_auth, *m_toasts, reloadServer});
    // Emoji edits also refresh the picker's custom sets, so the server's set and the global set
    // both show the change without a reload.
    m_serverEmojis = std::make_unique<ServerEmojis>(ServerEmojisDependencies{
        rest, *m_workspace, *m_toasts, reloadServer, uploadImage,
        [picker = QPointer<EmojiPickerModel>(m_emojiPicker.get())](QString serverId) {
            // The server's set and the user's own set (conversations) both hold it.
            if (picker) {
                picker->customChanged(serverId);
                // The literal "global" is the picker's key for the user's own set, which the
                // comment above says also holds server emojis.
                picker->customChanged(QStringLiteral("global"));
            }
        }});

    m_messageSearch = std::make_unique<MessageSearch>(MessageSearchDependencies{rest, *m_channelMessages, *m_workspace});
    m_pinnedMessages =
        std::make_unique<PinnedMessages>(PinnedMessagesDependencies{rest, *m_channelMessages, *m_workspace});
    // Pin changes made locally reach the pinned-messages list; those that come in over the hub are
    // connected the same way in wireHubEvents.
    connect(m_messageActions.get(), &MessageActions::pinChanged, m_pinnedMessages.get(),
            &PinnedMessages::pinChanged);
    // The inbox takes the page itself by reference, so the page has to exist before this line.
    m_conversationInbox = std::make_unique<ConversationInbox>(ConversationInboxDependencies{
        *m_page, *m_notifications, *m_voice, *m_navigation, *m_auth, [this] { return ownUserId(*m_auth); }});
    m_conversationCentre = std::make_unique<ConversationCentre>(ConversationCentreDependencies{
        rest, *m_conversations, *m_notifications, *m_friends, *m_hubStatus, *m_navigation, *m_toasts, *m_voiceActions,
        [this] { return ownUserId(*m_auth); },
        [page = QPointer<WorkspacePage>(m_page.get())] {
            // Friend contacts come from the page; with no page the list is empty, not an error.
            return page ? page->friendContacts() : QList<QJsonObject>();
        },
        [hub](const QString &conversationId) {
            if (hub)
                hub->joinConversation(conversationId);
        },
        [hub](const QString &conversationId) {
            if (hub)
                hub->leaveConversation(conversationId);
        },
        [hub](const QString &conversationId) {
            if (hub)
                hub->sendConversationTyping(conversationId);
        }});
    m_inviteCards = std::make_unique<InviteCards>(InviteCardsDependencies{
        rest, *m_workspace, [page = QPointer<WorkspacePage>(m_page.get())](QString code) -> QCoro::Task<bool> {
            if (!page)
                co_return false;
            co_return co_await page->acceptInvite(code);
        }});
    m_friendsPanel = std::make_unique<FriendsPanel>(FriendsPanelDependencies{
        rest, *m_friends, *m_workspace, *m_conversations, *m_navigation, *m_toasts, [this] { return ownUserId(*m_auth); },
        [page = QPointer<WorkspacePage>(m_page.get())](const QString &userId) {
            if (page)
                page->openDirectMessage(userId);
        }});
    // The extra callback clears any active screen share and switches to the friends workspace;
    // resumeVoice does the same pair before joining a conversation's voice.
    m_userProfile = std::make_unique<UserProfile>(UserProfileDependencies{
        rest, *m_workspace, *m_friends, *m_conversations, *m_navigation, *m_hubStatus, *m_presencePreference, *m_toasts,
        [this] { return ownUserId(*m_auth); }, [this] {
            m_voice->setActiveScreenShareUserId(QString());
            m_navigation->setActiveWorkspace(QStringLiteral("friends"));
        }});
    m_memberPopout = std::make_unique<MemberPopout>(MemberPopoutDependencies{
        rest, *m_workspace, *m_auth, *m_hubStatus, *m_presencePreference, *m_toasts,
        [profile = QPointer<UserProfile>(m_userProfile.get())](QString userId, QString serverId) {
            if (profile)
                profile->openProfile(userId, serverId);
        }});
    m_serverMembership = std::make_unique<ServerMembership>(ServerMembershipDependencies{rest, *m_workspace, *m_auth});
    // m_voiceService is the raw view of the service owned by m_voiceActions; the call callbacks go
    // through this QPointer so they are dropped once the service is gone.
    const QPointer<VoiceService> voiceService(m_voiceService);
    m_conversationCall = std::make_unique<ConversationCall>(ConversationCallDependencies{
        *m_voice, *m_conversationCentre,
        [voiceService](const QString &id, bool isGroup) {
            if (voiceService)
                voiceService->call(id, isGroup);
        },
        [voiceService](const QString &id) {
            if (voiceService)
                voiceService->joinConversation(id);
        },
        [voiceService] {
            if (voiceService)
                voiceService->leave();
        }});

    m_startupUpdate = std::make_unique<StartupUpdate>(m_host);
    // Each update phase is reported as "update-" followed by the phase string, so the stage trace
    // shows the update's progress.
    connect(m_startupUpdate.get(), &StartupUpdate::phaseChanged, this,
            [this] { emit stageReached(QStringLiteral("update-") + m_startupUpdate->phase()); });
    m_updateSettings = std::make_unique<UpdateSettings>(m_host, *m_toasts);
    // The settings dialog is built last here, because it may need the voice service, toasts and
    // fallback settings created above.
    createSettingsDialog(setup.settings ? *setup.settings : *m_ownSettings);

    // The order matters: wirePresence builds the app root around m_arrivals, wireArrivals then
    // gives m_arrivals its workspace hooks, and wireHubEvents connects to m_pinnedMessages, so
    // each needs what comes before it.
    wireSignOut();
    wirePresence();
    wireArrivals();
    wireHubEvents();
    followSignIn();
}

// The activation handler is removed first so that no notification click reaches arrivals while the
// rest is torn down. The explicit resets then destroy the views and panels before the stores they
// reference, which go in the implicit member destruction after this body.
ClientServices::~ClientServices()
{
    if (m_unregisterActivation)
        m_unregisterActivation();
    // The root and the page hold references into everything below them.
    m_appRoot.reset();
    m_appSettings.reset();
    m_audioSettings.reset();
    m_serverMentions.reset();
    m_profileSettings.reset();
    m_controlCentre.reset();
    m_channelMessageList.reset();
    m_membersPanel.reset();
    m_serverInvites.reset();
    m_serverSettings.reset();
    m_serverModeration.reset();
    m_roleEditor.reset();
    m_ruleEditor.reset();
    m_serverEmojis.reset();
    m_channelSidebar.reset();
    m_channelRules.reset();
    m_composer.reset();
    m_messageSearch.reset();
    m_pinnedMessages.reset();
    m_conversationCall.reset();
    m_userProfile.reset();
    m_friendsPanel.reset();
    m_inviteCards.reset();
    m_conversationCentre.reset();
    m_conversationInbox.reset();
    m_hubControl.reset();
    m_page.reset();
}

// Fills in what the host did not supply: an in-memory SettingsStore, a memory run storage and
// module-based voice media. Each fallback is owned here and lives as long as this object.
void ClientServices::createVoiceService(const ClientServicesSetup &setup)
{
    SettingsStore *settings = setup.settings;
    if (!settings) {
        m_ownSettings = std::make_unique<SettingsStore>(nullptr);
        settings = m_ownSettings.get();
    }
    KeyValueStorage *runStorage = setup.runStorage;
    if (!runStorage) {
        m_ownRunStorage = std::make_unique<MemoryKeyValueStorage>();
        runStorage = m_ownRunStorage.get();
    }
    // Overwrites the value set in the initialiser, so that the app root built later in
    // wirePresence also gets the fallback storage when the host gave none.
    m_runStorage = runStorage;
    VoiceMedia *media = setup.voiceMedia;
    if (!media) {
        // The fallback media reads the same settings store the voice service uses, host or
        // fallback.
        m_ownVoiceMedia = std::make_unique<ModuleVoiceMedia>(*settings);
        media = m_ownVoiceMedia.get();
    }
    const QPointer<AuthStore> auth(m_auth.get());
    // The voice service asks for the user when it needs it; once the auth store is gone it gets
    // std::nullopt rather than a stale user.
    auto service = std::make_unique<VoiceService>(VoiceServiceDependencies{
        m_session.rest(), *m_voice, *m_workspace, *settings, *m_toasts, *runStorage, *media,
        [auth]() -> std::optional<QJsonObject> { return auth ? auth->user() : std::nullopt; }});
    // The raw pointer is taken before the move, because afterwards only m_voiceActions owns the
    // object.
    m_voiceService = service.get();
    m_voiceActions = std::move(service);
    const QPointer<VoiceService> voice(m_voiceService);
    // Holding or releasing the registered shortcut turns push-to-talk on or off; the registration
    // is started on sign-in and stopped on sign-out in onAuthenticationChanged.
    m_shortcutRegistration = std::make_unique<ShortcutRegistration>(m_host, *settings, [voice](bool pressed) {
        if (voice)
            voice->setPushToTalkActive(pressed);
    });
    // Captures a new push-to-talk key for the current platform and stores it in the same settings
    // the registration reads.
    m_pushToTalkCapture = std::make_unique<PushToTalkCapture>(*settings, pushtotalk::currentPlatformName());
}

// After a reload of the client UI: back into the voice room the user was in.
QCoro::Task<bool> ClientServices::resumeVoice()
{
    // Every step checks this pointer, because the resume runs across awaits and a rebuild of the
    // client UI can destroy this object in between.
    const QPointer<ClientServices> self(this);
    VoiceResumeSteps steps;
    // Reads what the voice service stored about the room left before the reload; std::nullopt
    // means there is nothing to resume.
    steps.read = [self] { return self ? self->m_voiceService->readResume() : std::nullopt; };
    steps.hasConversation = [self](const QString &id) { return self && self->m_conversations->summaries().contains(id); };
    // Switches the view to the conversation before joining its voice, so the call shows in the
    // conversation the user is looking at.
    steps.openConversationVoice = [self](QString id) -> QCoro::Task<void> {
        if (!self)
            co_return;
        self->m_voice->setActiveScreenShareUserId(QString());
        self->m_navigation->setActiveWorkspace(QStringLiteral("friends"));
        self->m_navigation->setSelectedConversationId(id);
        co_await self->m_voiceService->joinConversationVoice(id);
    };
    // A linear search of the loaded server list by record id; an unknown or not yet loaded server
    // gives false.
    steps.hasServer = [self](const QString &serverId) {
        if (!self)
            return false;
        const auto &servers = self->m_workspace->servers();
        return std::any_of(servers.cbegin(), servers.cend(),
                           [&](const QJsonObject &server) { return recordId(server) == serverId; });
    };
    steps.openServer = [self](QString serverId) -> QCoro::Task<void> {
        if (self)
            co_await self->m_page->openServer(serverId);
    };
    // The channel must be in that server's loaded list and have type "voice". A server whose
    // channels are not loaded yields an empty list from value(), so the answer is false.
    steps.hasVoiceChannel = [self](const QString &serverId, const QString &channelId) {
        if (!self)
            return false;
        const RecordList channels = self->m_workspace->channels().value(serverId);
        return std::any_of(channels.cbegin(), channels.cend(), [&](const QJsonObject &channel) {
            return recordId(channel) == channelId && json::text(channel, u"type") == QLatin1String("voice");
        });
    };
    steps.selectChannel = [self](QString channelId) -> QCoro::Task<void> {
        if (self)
            co_await self->m_page->openChannel(channelId);
    };
    // resumeVoiceSession decides which of these steps to run and in what order; its result is this
    // task's result.
    co_return co_await resumeVoiceSession(std::move(steps));
}

void ClientServices::wireHubEvents()
{
    HubEventHooks hooks;
    // Tells the hub events which server, channel or conversation the user is looking at, built
    // from the workspace, navigation and conversation stores.
    hooks.viewed = viewedPlaceFromStores(*m_workspace, *m_navigation, *m_conversations);
    const QPointer<DesktopNotifier> notifier(m_notifier.get());
    // Desktop notifications are only offered here; the notifier decides whether to show one.
    hooks.offerDesktopNotification = [notifier](const QJsonObject &item) {
        if (notifier)
            notifier->offer(item); // shown only while the user is elsewhere; not awaited
    };
    m_hubEvents = std::make_unique<HubEvents>(HubEventDependencies{
        m_session.tokens(), m_session.rest(), *m_hub, *m_auth, *m_workspace, *m_unread, *m_channelMessages,
        *m_conversations, *m_notifications, *m_friends, *m_voice, *m_toasts, *m_voiceActions, std::move(hooks)});
    const QPointer<HubEvents> events(m_hubEvents.get());
    connect(m_hubEvents.get(), &HubEvents::pinChanged, m_pinnedMessages.get(), &PinnedMessages::pinChanged);
    // The hub calls this for each connection it builds, so the event handlers are attached again
    // after every reconnect; once the events object is gone, connections get no handlers.
    m_hub->setEventHandlers([events](HubConnection &connection) {
        if (events)
            events->attach(connection);
    });
}

void ClientServices::wireSignOut()
{
    // Presumably lets the hub follow session changes; it is called once, before the sign-out steps
    // are handed to the auth store.
    m_hub->connectSessionHooks();
    QPointer<ClientServices> self(this);
    SignOutSteps steps;
    // Each step hands back a task even when this object is gone, so the auth store's sign-out
    // sequence can always await it.
    steps.leaveVoice = [self] { return self ? self->m_voiceActions->leaveVoiceChannel() : nothing(); };
    steps.stopRealtime = [self] { return self ? self->m_hub->stopSignalR() : nothing(); };
    steps.resetPresencePreference = [self] {
        if (self)
            self->m_presencePreference->reset();
    };
    // Clears the per-account state so that the next account starts empty; the pending link from a
    // deep link is dropped too. Toasts and notifications are not reset here.
    steps.resetStores = [self] {
        if (!self)
            return;
        self->m_channelMessages->reset();
        self->m_hubStatus->reset();
        self->m_workspace->reset();
        self->m_unread->reset();
        self->m_voice->resetAll();
        self->m_friends->reset();
        self->m_conversations->reset();
        self->m_navigation->reset();
        self->m_linkRequests->clearPendingLink();
    };
    m_auth->setSignOutSteps(std::move(steps));
}

void ClientServices::wirePresence()
{
    // The hub reads the preference through this callback each time it needs it, so a changed
    // preference is used on the next connect without re-wiring.
    m_hub->setPresencePreference([this] { return m_presencePreference->preference(); });
    // The hub reports the own status after every (re)connect; every member list shows it.
    connect(m_hub.get(), &HubService::ownMemberStatusChanged, this, [this](const QString &status) {
        const QString userId = ownUserId(*m_auth);
        if (!userId.isEmpty())
            m_workspace->updateMemberStatus(userId, status);
    });

    PresenceHooks hooks;
    hooks.preference = [this] { return m_presencePreference->preference(); };
    hooks.applyPresence = [this](const QString &presence) { publishPresence(presence); };
    // The app root receives m_runStorage after createVoiceService has filled in the fallback, so
    // it is never the host's null.
    m_appRoot = std::make_unique<AppRoot>(m_host, *m_auth, *m_toasts, *m_arrivals, std::move(hooks), m_runStorage);
    // A changed presence preference makes the tray menu sync again, so the tray shows the current
    // choice.
    connect(m_presencePreference.get(), &PresencePreferenceStore::preferenceChanged, m_appRoot.get(),
            &AppRoot::syncTrayMenu);
}

// Collects the targets applyPresence needs; the lambdas capture this object directly and read the
// auth and hub status at the moment they are called.
QCoro::Task<void> ClientServices::publishPresence(QString presence)
{
    PresenceTargets targets;
    targets.isSignedIn = [this] { return m_auth->isAuthenticated(); };
    targets.hubStatus = [this] { return m_hubStatus->status(); };
    // One status change is written to the signed-in user and to every member list that shows that
    // user, so both agree.
    targets.setOwnStatus = [this](const QString &status) {
        m_auth->updateUser(QJsonObject{{QStringLiteral("status"), status}});
        const QString userId = ownUserId(*m_auth);
        if (!userId.isEmpty())
            m_workspace->updateMemberStatus(userId, status);
    };
    targets.showError = [this](const QString &message) { m_toasts->error(message); };
    // applyPresence does the actual work; it gets the preference store, the REST client, these
    // targets and the requested presence.
    co_await applyPresence(*m_presencePreference, m_session.rest(), targets, presence);
}

void ClientServices::wireArrivals()
{
    // The reload and workspace-load hooks capture this REST client by reference, not a copy.
    RestClient &rest = m_session.rest();
    const QPointer<WorkspaceStore> workspace(m_workspace.get());
    const QPointer<ChannelMessageStore> messages(m_channelMessages.get());
    // Copied into the workspace-load hook; it carries references to the workspace, unread and
    // voice stores.
    const WorkspaceStores stores{*m_workspace, *m_unread, *m_voice};
    WorkspaceHooks hooks;
    hooks.hasServer = [workspace](const QString &serverId) {
        if (!workspace)
            return false;
        const auto &servers = workspace->servers();
        return std::any_of(servers.cbegin(), servers.cend(),
                           [&](const QJsonObject &server) { return recordId(server) == serverId; });
    };
    // Adds a server not yet known and updates one already known; the copied hasServer lookup
    // decides which, so repeated arrivals never add duplicates.
    hooks.upsertServer = [workspace, hasServer = hooks.hasServer](const QJsonObject &server) {
        if (!workspace)
            return;
        if (hasServer(recordId(server)))
            workspace->updateServer(server);
        else
            workspace->addServer(server);
    };
    // Reloads the whole server list over REST; the result is applied only if the workspace still
    // exists.
    hooks.reloadServers = [&rest, workspace] { return reloadServerList(rest, workspace); };
    hooks.setActiveServer = [workspace](const QString &serverId) {
        if (workspace)
            workspace->setActiveServer(serverId);
    };
    hooks.joinServer = [hub = QPointer<HubService>(m_hub.get())](QString serverId) {
        return joinServerGroup(hub, serverId);
    };
    // Loading a server's workspace returns its channels; see loadChannels for the success and
    // failure results.
    hooks.loadServerWorkspace = [&rest, stores](QString serverId) { return loadChannels(rest, stores, serverId); };
    // std::nullopt becomes an empty id, which clears the active text channel rather than leaving
    // the old one.
    hooks.setActiveTextChannel = [workspace](std::optional<QString> channelId) {
        if (workspace)
            workspace->setActiveTextChannel(channelId.value_or(QString()));
    };
    hooks.setActiveChannel = [workspace](std::optional<QString> channelId) {
        if (workspace)
            workspace->setActiveChannel(channelId.value_or(QString()));
    };
    hooks.queueJumpTarget = [messages](const JumpTarget &target) {
        if (messages)
            messages->queueJumpTarget(target);
    };
    // Drops a queued jump and also turns off the jump-loading flag, so the message list does not
    // keep waiting for it.
    hooks.clearJumpTarget = [messages] {
        if (!messages)
            return;
        messages->clearPendingJumpTarget();
        messages->setJumpLoading(false);
    };
    hooks.upsertConversation = [conversations = QPointer<ConversationStore>(m_conversations.get())](
                                   const QJsonObject &summary) {
        if (conversations)
            conversations->upsertConversationSummary(summary);
    };
    // Gives the arrivals flows the workspace actions they call when a link, invite or notification
    // opens a place.
    m_arrivals->setWorkspaceHooks(std::move(hooks));
}

void ClientServices::followSignIn()
{
    // Sign-in changes drive page loading; before start() the handler returns early.
    connect(m_auth.get(), &AuthStore::isAuthenticatedChanged, this, &ClientServices::onAuthenticationChanged);
    // Page load stages come out prefixed with "workspace-", so the stage names do not clash.
    connect(m_page.get(), &WorkspacePage::loadStageReached, this,
            [this](const QString &stage) { emit stageReached(QStringLiteral("workspace-") + stage); });
    // Once per sign-in: the first time an open server's structure is in the store.
    connect(m_workspace.get(), &WorkspaceStore::channelsChanged, this, [this] {
        const QString active = m_workspace->activeServerId();
        // No server open, or its channels not yet in the store, means there is nothing to report
        // yet.
        if (m_serverLoadedSeen || active.isEmpty() || !m_workspace->channels().contains(active))
            return;
        // Cleared again on sign-out, so each new sign-in reports "server-loaded" once.
        m_serverLoadedSeen = true;
        emit stageReached(QStringLiteral("server-loaded"));
    });
}

// Signed in: the page loads and desktop notifications open their targets; signed out:
// the page goes away and activations are no longer followed.
void ClientServices::onAuthenticationChanged()
{
    // Changes before start() are ignored; start() calls this itself when a stored session was
    // already restored.
    if (!m_started)
        return;
    if (m_auth->isAuthenticated()) {
        emit stageReached(QStringLiteral("signed-in"));
        QPointer<ArrivalFlows> arrivals(m_arrivals.get());
        // Turns a clicked notification's target into JSON, skipping absent fields: a target with
        // only serverId and channelId becomes {"serverId": …, "channelId": …}. The returned
        // unregister function is kept for sign-out and the destructor.
        m_unregisterActivation = m_notifier->setActivationHandler([arrivals](const NotificationTarget &target) {
            if (!arrivals)
                return;
            QJsonObject fields;
            const auto put = [&](const char *key, const std::optional<QString> &value) {
                if (value)
                    fields.insert(QLatin1String(key), *value);
            };
            put("serverId", target.serverId);
            put("channelId", target.channelId);
            put("messageId", target.messageId);
            put("conversationId", target.conversationId);
            arrivals->openNotificationTarget(fields);
        });
        // Loads the signed-in workspace; start() checks started() on the page so that this load
        // runs once per sign-in.
        m_page->load();
        m_shortcutRegistration->start();
        return;
    }
    emit stageReached(QStringLiteral("signed-out"));
    // Stops push-to-talk shortcut handling, then resets the once-per-sign-in flag for
    // "server-loaded".
    m_shortcutRegistration->stop();
    m_serverLoadedSeen = false;
    if (m_unregisterActivation)
        std::exchange(m_unregisterActivation, nullptr)();
    // Unloads the page, the other half of the load done at sign-in.
    m_page->unload();
}

QCoro::Task<void> ClientServices::start(QStringList startLinks)
{
    // Only the first call does anything; later calls return at once.
    if (m_started)
        co_return;
    m_started = true;
    // Started without waiting; the lines below go on at once.
    m_notifier->bootstrap(); // never fails; not waited for
    // Inside the desktop host its deep-link service hands over the start links itself.
    const LinkCodes codes = m_host ? LinkCodes{} : firstActionableLink(startLinks);
    // Starting the root returns a task that is awaited only at the end, so the update check and
    // the sign-in follow-up below run while the root is still working.
    auto root = m_appRoot->start(codes);
    // After the session is restored and the tray synced, as the root's third step.
    m_startupUpdate->start();
    // A stored session was restored synchronously at the root's start.
    if (m_auth->isAuthenticated() && !m_page->started())
        onAuthenticationChanged();
    // Nothing of this object is touched after the wait: the UI may be rebuilt meanwhile.
    co_await std::move(root);
}

} // namespace mirvane
