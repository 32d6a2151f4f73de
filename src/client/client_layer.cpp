/*
 * Builds the client's QML side: an engine, storage fallbacks, settings, localization, the session
 * and the services, which it exposes to the views as named singletons before loading the root item
 * and the session. The constructor's order is required: exposeToViews reads m_services, so
 * createServices runs first; the singletons are attached before the root view is created so its
 * bindings find them; the session loads last and then starts the services. The destructor reverses
 * this: root item, engine, then services before the state, session, localization and settings they
 * refer to.
 */
#include "client/client_layer.h"

#include "client/pushtotalk/push_to_talk_capture.h"
#include "client/settings/app_settings.h"
#include "client/settings/audio_settings.h"
#include "client/settings/control_centre.h"
#include "client/settings/profile_settings.h"
#include "client/settings/server_mention_setting.h"
#include "client/composer/composer.h"
#include "client/search/message_search.h"
#include "client/search/pinned_messages.h"

#include "client/app/app_root.h"
#include "client/app/deep_link.h"
#include "client/app/hub_control.h"
#include "client/app/workspace_page.h"
#include "client/client_layer_state.h"
#include "client/client_services.h"
#include "client/chat/channel_message_list.h"
#include "client/chat/emoji_picker_model.h"
#include "client/chat/external_link_opener.h"
#include "client/chat/message_actions.h"
#include "client/chat/reaction_actions.h"
#include "client/chat/reaction_details.h"
#include "client/state/link_open_request_store.h"
#include "client/i18n/localization_context.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_services.h"
#include "client/sidebar/channel_rules.h"
#include "client/social/conversation_call.h"
#include "client/social/conversation_centre.h"
#include "client/social/conversation_inbox.h"
#include "client/social/friends_panel.h"
#include "client/social/invite_cards.h"
#include "client/social/user_profile.h"
#include "client/admin/role_editor.h"
#include "client/admin/rule_editor.h"
#include "client/admin/server_emojis.h"
#include "client/admin/server_invites.h"
#include "client/admin/server_membership.h"
#include "client/members/member_popout.h"
#include "client/admin/server_moderation.h"
#include "client/admin/server_settings.h"
#include "client/members/members_panel.h"
#include "client/sidebar/channel_sidebar.h"
#include "client/views/view_objects.h"
#include "client/views/busy_button_accessibility.h"
#include "client/views/user_panel_state.h"
#include "client/views/view_records.h"
#include "client/views/screen_source_picker.h"
#include "client/views/voice_session_view.h"
#include "client/state/auth_store.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/notification_store.h"
#include "client/state/presence_preference_store.h"
#include "client/state/settings_store.h"
#include "client/state/sign_in_form.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"
#include "client/updates/startup_update.h"
#include "client/updates/update_settings.h"
#include "client/voice/voice_service.h"

#include <QCoreApplication>
#include <cstdio>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace mirvane {

ClientLayer::ClientLayer(ClientLayerSetup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_engine(std::make_unique<QQmlEngine>())
{
    // Connected first, so stages forwarded from the services later are traced too.
    traceStages();
    m_engine->addImportPath(QStringLiteral(":/"));
    // The network factory and URL interceptor are installed only when the setup provides them.
    if (m_setup.networkFactory)
        m_engine->setNetworkAccessManagerFactory(m_setup.networkFactory);
    if (m_setup.urlInterceptor)
        m_engine->addUrlInterceptor(m_setup.urlInterceptor);
    createServices();
    exposeToViews();
    loadRootView();
    loadSession();
}

ClientLayer::~ClientLayer()
{
    // The root item goes before the engine that evaluates its bindings.
    delete m_root;
    // Nulled after deletion so nothing later reaches the deleted item.
    m_root = nullptr;
    m_engine.reset();
    // The services hold the session's stores and transport by reference.
    m_services.reset();
    // Reset after the services, which are reset first because they hold references into the
    // session.
    m_state.reset();
    m_session.reset();
    m_localization.reset();
    m_settings.reset();
}

void ClientLayer::createServices()
{
    // Without host storage an in-memory store is used; the unique_ptr keeps it alive while m_setup
    // holds the raw pointer, and nothing written survives the process.
    if (!m_setup.persistentStorage) {
        m_ownPersistent = std::make_unique<MemoryKeyValueStorage>();
        m_setup.persistentStorage = m_ownPersistent.get();
    }
    if (!m_setup.runStorage) {
        m_ownRun = std::make_unique<MemoryKeyValueStorage>();
        m_setup.runStorage = m_ownRun.get();
    }
    // Settings come first: the language of every text depends on them, and they are read
    // from storage before the first view is drawn.
    m_settings = std::make_unique<SettingsStore>(m_setup.persistentStorage);
    // The localization context reads the settings, so the settings must exist first.
    m_localization = std::make_unique<i18n::LocalizationContext>(m_settings.get());
    m_session = std::make_unique<SessionServices>(*m_setup.persistentStorage, *m_setup.runStorage);

    SessionHooks hooks;
    hooks.reloadClientUi = m_setup.reloadClientUi;
    // The hooks are set on the tokens before the services are built on the session.
    m_session->tokens().setHooks(std::move(hooks));

    m_services = std::make_unique<ClientServices>(
        ClientServicesSetup{*m_session, *m_setup.persistentStorage, m_setup.hostServices, m_settings.get(),
                            m_setup.runStorage});
    // Service stages are re-emitted as the layer's own, so the trace connection made in
    // traceStages sees them.
    connect(m_services.get(), &ClientServices::stageReached, this, &ClientLayer::stageReached);
}

// m_state is created in exposeToViews, so this requires the constructor to have run that step.
bool ClientLayer::sessionReady() const { return m_state->sessionReady(); }

// The views reach these as the singletons of Mirvane.Views (docs/client-objects.md).
void ClientLayer::exposeToViews()
{
    const ClientServices &s = *m_services;
    // Created here so it exists before it is attached as the ClientLayer singleton.
    m_state = std::make_unique<ClientLayerState>();
    ViewObjects::attach(*m_engine, {
        {"Settings", m_settings.get()},
        {"I18n", m_localization.get()},
        {"ClientLayer", m_state.get()},
        {"Auth", &s.auth()},
        {"SignIn", &s.signIn()},
        {"Toasts", &s.toasts()},
        {"HubStatus", &s.hubStatus()},
        {"Hub", &s.hubControl()},
        {"Workspace", &s.workspace()},
        {"Unread", &s.unread()},
        {"Notifications", &s.notifications()},
        {"Friends", &s.friends()},
        {"Conversations", &s.conversations()},
        {"Voice", &s.voice()},
        {"SocialNavigation", &s.navigation()},
        {"PresencePreference", &s.presencePreference()},
        {"WorkspacePage", &s.workspacePage()},
        {"ChatList", &s.channelMessageList()},
        {"MessageActions", &s.messageActions()},
        {"Reactions", &s.reactionActions()},
        {"ReactionDetails", &s.reactionDetails()},
        {"EmojiPicker", &s.emojiPicker()},
        {"LinkRequests", &s.linkRequests()},
        {"ExternalLinks", &s.externalLinks()},
        {"ChannelSidebar", &s.channelSidebar()},
        {"ChannelRules", &s.channelRules()},
        {"MembersPanel", &s.membersPanel()},
        {"ServerInvites", &s.serverInvites()},
        {"ServerSettings", &s.serverSettings()},
        {"ServerModeration", &s.serverModeration()},
        {"RoleEditor", &s.roleEditor()},
        {"RuleEditor", &s.ruleEditor()},
        {"ServerEmojis", &s.serverEmojis()},
        {"Composer", &s.composer()},
        {"MessageSearch", &s.messageSearch()},
        {"Pins", &s.pinnedMessages()},
        {"ConversationInbox", &s.conversationInbox()},
        {"ConversationCentre", &s.conversationCentre()},
        {"InviteCards", &s.inviteCards()},
        {"FriendsPanel", &s.friendsPanel()},
        {"UserProfile", &s.userProfile()},
        {"MemberPopout", &s.memberPopout()},
        {"ServerMembership", &s.serverMembership()},
        {"ConversationCall", &s.conversationCall()},
        {"StartupUpdate", &s.startupUpdate()},
        {"AppUpdates", &s.updateSettings()},
        {"PushToTalk", &s.pushToTalkCapture()},
        {"ControlCentre", &s.controlCentre()},
        {"ProfileSettings", &s.profileSettings()},
        {"ServerMentions", &s.serverMentions()},
        {"AudioSettings", &s.audioSettings()},
        {"AppSettings", &s.appSettings()},
        // Records and notification entry texts in shapes the views can read; lives with the layer.
        {"ViewRecords", new ViewRecords(&s.workspace(), this)},
        {"VoiceSession", voiceSessionView()},
        {"SourcePicker", screenSourcePicker()},
        {"UserPanelState", new UserPanelState(
                          s.hubStatus(), s.presencePreference(),
                          [services = QPointer<ClientServices>(m_services.get())](QString value) -> QCoro::Task<void> {
                              // Once the services are gone the presence change is skipped.
                              if (services)
                                  co_await services->publishPresence(value);
                          },
                          this)},
    });
}

// The voice session for the views; its actions go to the voice service and the page.
VoiceSessionView *ClientLayer::voiceSessionView()
{
    ClientServices &s = *m_services;
    // Guarded pointer: every action below does nothing once the services are destroyed.
    const QPointer<ClientServices> services(&s);
    // Each action reaches the voice service while the services exist.
    const auto onService = [services](void (VoiceService::*action)()) {
        // Binds a VoiceService member function so each action calls it on the current voice
        // service.
        return [services, action] {
            if (services)
                (services->voiceService().*action)();
        };
    };
    VoiceSessionActions actions;
    actions.toggleMute = onService(&VoiceService::switchMute);
    actions.toggleDeafen = onService(&VoiceService::switchDeafen);
    actions.leave = onService(&VoiceService::leave);
    actions.leaveStage = [services] {
        if (services)
            services->workspacePage().leaveVoice();
    };
    actions.join = [services](const QString &channelId) {
        if (services)
            services->workspacePage().selectChannel(channelId);
    };
    actions.startScreenShare = onService(&VoiceService::shareScreen);
    actions.stopScreenShare = onService(&VoiceService::endScreenShare);
    actions.restartScreenShare = onService(&VoiceService::switchScreenShare);
    actions.setScreenSharePreferences = [services](const QString &resolution, int frameRate, bool includeAudio) {
        if (services)
            services->voiceService().setScreenSharePreferences(resolution, frameRate, includeAudio);
    };
    // The view is parented to the layer, and its actions reach the services only through the
    // guarded pointer.
    return new VoiceSessionView({s.voice(), s.workspace(), *m_settings, s.conversations(), s.auth()},
                                std::move(actions), this);
}

// The screen share picker of this UI; the voice service asks it before every start.
ScreenSourcePicker *ClientLayer::screenSourcePicker()
{
    auto *picker = new ScreenSourcePicker(this);
    // The picker is owned by the layer as its parent; the voice service holds only a guarded
    // pointer, so a destroyed picker answers with no source.
    m_services->voiceService().setScreenSourcePicker(
        [picker = QPointer<ScreenSourcePicker>(picker)]() -> QCoro::Task<std::optional<ScreenSource>> {
            if (!picker)
                co_return std::nullopt;
            const std::optional<ScreenSource> chosen = co_await picker->pick();
            co_return chosen;
        });
    return picker;
}

// The links the layer starts with: the host's, else (running without the host) the
// deep links among the process arguments.
static QStringList startLinksOf(const ClientLayerSetup &setup)
{
    // The host's links, or links given explicitly, take precedence; the process arguments are
    // scanned only when neither is present.
    if (setup.hostServices || !setup.startLinks.isEmpty())
        return setup.startLinks;
    QStringList links;
    const QStringList arguments = QCoreApplication::arguments();
    // Starts at 1 to skip the program path.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (looksLikeDeepLink(arguments.at(i)))
            links << arguments.at(i);
    }
    return links;
}

// MIRVANE_TRACE_STAGES=1 writes each stage to stderr, for tests that watch the program
// from outside. Stages carry no user data.
void ClientLayer::traceStages()
{
    // Any other value, including an unset variable, traces nothing.
    if (qEnvironmentVariable("MIRVANE_TRACE_STAGES") != QLatin1String("1"))
        return;
    connect(this, &ClientLayer::stageReached, this, [](const QString &stage) {
        // Flushed at once so a watching process sees each stage when it happens.
        std::fprintf(stderr, "mirvane: stage %s\n", qPrintable(stage));
        std::fflush(stderr);
    });
}

// Reading the secret store can take a while (the service may have to start), so the first
// frame does not wait for it; views that need the session wait for sessionReady.
void ClientLayer::loadSession()
{
    // The values travel as parameters rather than captures: parameters are copied into the
    // coroutine frame, while captures would live in the lambda object that is gone once
    // loadSession returns.
    auto load = [](QPointer<ClientLayer> self, SessionServices *session, QStringList links) -> QCoro::Task<void> {
        co_await session->load();
        // The layer may have been destroyed while the session loaded.
        if (!self)
            co_return;
        // Views waiting on sessionReady are released before the services start restoring the
        // session.
        self->m_state->setSessionReady(true);
        emit self->stageReached(QStringLiteral("session-loaded"));
        // The root starts on the loaded session: restore it, then take up the start links.
        co_await self->m_services->start(links);
    };
    // The returned task is not awaited; the constructor finishes before the session has loaded.
    load(QPointer<ClientLayer>(this), m_session.get(), startLinksOf(m_setup));
}

void ClientLayer::loadRootView()
{
    QQmlComponent component(m_engine.get(), m_setup.rootView);
    // On a load error no root exists and m_root stays null.
    if (component.isError()) {
        qWarning().noquote() << "[app] client UI failed to load:" << component.errorString();
        return;
    }
    // Compiling the root loaded Qt Quick; no button exists yet.
    installBusyButtonAccessibility();
    // Creation is split so initial properties and the parent item are set before creation
    // completes and the root's bindings finish.
    QObject *object = component.beginCreate(m_engine->rootContext());
    m_root = qobject_cast<QQuickItem *>(object);
    if (!m_root) {
        qWarning().noquote() << "[app] the client UI root is not an item:" << component.errorString();
        // An object that is not an item is deleted here, since nothing else owns it.
        delete object;
        return;
    }
    component.setInitialProperties(m_root, m_setup.hostObjects);
    // Without a window the root is created but not placed in any scene.
    if (m_setup.window)
        m_root->setParentItem(m_setup.window->contentItem());
    component.completeCreate();
}

} // namespace mirvane
