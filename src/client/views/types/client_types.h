/*
 * Exposes client classes to the QML module through foreign wrapper structs, so those classes carry
 * no QML macros themselves. Each singleton wrapper supplies the static create factory the QML
 * engine calls the first time a view reads that singleton, forwarding to ViewObjects::take with
 * the engine and a key that, in every wrapper here, equals the QML name. The anonymous wrappers
 * only make returned types known to QML. ScreenShareVideo is the only named type here without
 * QML_SINGLETON, so views instantiate it like any element.
 */
#pragma once
// The client objects as types of Mirvane.Views. Each is a singleton whose instance the
// client layer (or a test) built and handed over through ViewObjects before the first
// view loaded; QML never creates one. Listed in docs/client-objects.md.
#include "client/app/hub_control.h"
#include "client/chat/channel_message_list.h"
#include "client/chat/emoji_picker_model.h"
#include "client/chat/draft_link_preview.h"
#include "client/composer/composer.h"
#include "client/pushtotalk/push_to_talk_capture.h"
#include "client/search/message_search.h"
#include "client/search/pinned_messages.h"
#include "client/social/conversation_call.h"
#include "client/social/conversation_centre.h"
#include "client/social/conversation_inbox.h"
#include "client/social/friends_panel.h"
#include "client/social/invite_cards.h"
#include "client/social/user_profile.h"
#include "client/settings/app_settings.h"
#include "client/settings/audio_settings.h"
#include "client/settings/control_centre.h"
#include "client/settings/profile_settings.h"
#include "client/settings/server_mention_setting.h"
#include "client/chat/external_link_opener.h"
#include "client/composer/mention_editor.h"
#include "client/chat/message_actions.h"
#include "client/chat/reaction_actions.h"
#include "client/chat/reaction_details.h"
#include "client/state/link_open_request_store.h"
#include "client/updates/startup_update.h"
#include "client/updates/update_settings.h"
#include "client/state/message_list_model.h"
#include "client/app/workspace_page.h"
#include "client/client_layer_state.h"
#include "client/i18n/localization_context.h"
#include "client/admin/server_invites.h"
#include "client/admin/server_membership.h"
#include "client/members/member_popout.h"
#include "client/admin/server_settings.h"
#include "client/admin/server_moderation.h"
#include "client/admin/role_editor.h"
#include "client/admin/rule_editor.h"
#include "client/admin/server_emojis.h"
#include "client/members/members_panel.h"
#include "client/sidebar/channel_rules.h"
#include "client/sidebar/channel_sidebar.h"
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
#include "client/views/user_panel_state.h"
#include "client/views/view_records.h"
#include "client/views/voice_session_view.h"
#include "client/views/screen_share_video_item.h"
#include "client/views/screen_source_picker.h"
#include "client/state/record_list_model.h"
#include "client/views/view_objects.h"

#include <QQmlEngine>

namespace mirvane::qml {

// Q_GADGET lets moc read the QML_ macros on this plain struct; QML_FOREIGN then applies them to
// SettingsStore, which views reach as the singleton Settings.
struct SettingsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::SettingsStore)
    QML_NAMED_ELEMENT(Settings)
    QML_SINGLETON
public:
    // The QML engine calls this at most once per engine, on first use of Settings, and every view
    // in that engine shares the result; the QJSEngine argument is unused.
    static mirvane::SettingsStore *create(QQmlEngine *engine, QJSEngine *)
    {
        // The key is the QML name, as in every wrapper below, so renaming either the QML name or
        // the key alone makes them differ.
        return ViewObjects::take<mirvane::SettingsStore>(engine, "Settings");
    }
};

// LocalizationContext is published as I18n, a name unlike its class; the key follows the QML name,
// not the class.
struct I18nSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::i18n::LocalizationContext)
    QML_NAMED_ELEMENT(I18n)
    QML_SINGLETON
public:
    // Same factory shape as Settings: the engine passes itself and the result is that engine's one
    // I18n.
    static mirvane::i18n::LocalizationContext *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::i18n::LocalizationContext>(engine, "I18n");
    }
};

// ClientLayerState appears to views as ClientLayer.
struct ClientLayerSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ClientLayerState)
    QML_NAMED_ELEMENT(ClientLayer)
    QML_SINGLETON
public:
    static mirvane::ClientLayerState *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ClientLayerState>(engine, "ClientLayer");
    }
};

// AuthStore appears to views as Auth, with the same short word as key.
struct AuthSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::AuthStore)
    QML_NAMED_ELEMENT(Auth)
    QML_SINGLETON
public:
    static mirvane::AuthStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::AuthStore>(engine, "Auth");
    }
};

// SignInForm appears to views as SignIn.
struct SignInSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::SignInForm)
    QML_NAMED_ELEMENT(SignIn)
    QML_SINGLETON
public:
    static mirvane::SignInForm *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::SignInForm>(engine, "SignIn");
    }
};

// ToastStore appears as Toasts; the key is plural to match.
struct ToastsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ToastStore)
    QML_NAMED_ELEMENT(Toasts)
    QML_SINGLETON
public:
    static mirvane::ToastStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ToastStore>(engine, "Toasts");
    }
};

// HubStatusStore appears as HubStatus, a different singleton from Hub below, which wraps
// HubControl.
struct HubStatusSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::HubStatusStore)
    QML_NAMED_ELEMENT(HubStatus)
    QML_SINGLETON
public:
    static mirvane::HubStatusStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::HubStatusStore>(engine, "HubStatus");
    }
};

// HubControl is named Hub; its key is the short QML name, not the class name.
struct HubSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::HubControl)
    QML_NAMED_ELEMENT(Hub)
    QML_SINGLETON
public:
    static mirvane::HubControl *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::HubControl>(engine, "Hub");
    }
};

// WorkspaceStore appears as Workspace, separate from the WorkspacePage singleton further down.
struct WorkspaceSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::WorkspaceStore)
    QML_NAMED_ELEMENT(Workspace)
    QML_SINGLETON
public:
    static mirvane::WorkspaceStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::WorkspaceStore>(engine, "Workspace");
    }
};

// UnreadStore appears to views as Unread.
struct UnreadSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::UnreadStore)
    QML_NAMED_ELEMENT(Unread)
    QML_SINGLETON
public:
    static mirvane::UnreadStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::UnreadStore>(engine, "Unread");
    }
};

// NotificationStore appears to views as Notifications.
struct NotificationsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::NotificationStore)
    QML_NAMED_ELEMENT(Notifications)
    QML_SINGLETON
public:
    static mirvane::NotificationStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::NotificationStore>(engine, "Notifications");
    }
};

// FriendsStore appears as Friends; FriendsPanel further down is a separate singleton with its own
// instance.
struct FriendsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::FriendsStore)
    QML_NAMED_ELEMENT(Friends)
    QML_SINGLETON
public:
    static mirvane::FriendsStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::FriendsStore>(engine, "Friends");
    }
};

// ConversationStore appears as Conversations, separate from ConversationInbox, ConversationCentre
// and ConversationCall below.
struct ConversationsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ConversationStore)
    QML_NAMED_ELEMENT(Conversations)
    QML_SINGLETON
public:
    static mirvane::ConversationStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ConversationStore>(engine, "Conversations");
    }
};

// VoiceStore appears as Voice; VoiceSession further down wraps VoiceSessionView instead.
struct VoiceSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::VoiceStore)
    QML_NAMED_ELEMENT(Voice)
    QML_SINGLETON
public:
    static mirvane::VoiceStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::VoiceStore>(engine, "Voice");
    }
};

// SocialNavigationStore appears to views as SocialNavigation.
struct SocialNavigationSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::SocialNavigationStore)
    QML_NAMED_ELEMENT(SocialNavigation)
    QML_SINGLETON
public:
    static mirvane::SocialNavigationStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::SocialNavigationStore>(engine, "SocialNavigation");
    }
};

// PresencePreferenceStore appears as PresencePreference, not to be confused with Presence, which
// PresenceDisplay registers through its own macros.
struct PresencePreferenceSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::PresencePreferenceStore)
    QML_NAMED_ELEMENT(PresencePreference)
    QML_SINGLETON
public:
    static mirvane::PresencePreferenceStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::PresencePreferenceStore>(engine, "PresencePreference");
    }
};

// WorkspacePage keeps its class name as its QML name and key.
struct WorkspacePageSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::WorkspacePage)
    QML_NAMED_ELEMENT(WorkspacePage)
    QML_SINGLETON
public:
    static mirvane::WorkspacePage *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::WorkspacePage>(engine, "WorkspacePage");
    }
};

// ViewRecords keeps its class name as its QML name and key.
struct ViewRecordsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ViewRecords)
    QML_NAMED_ELEMENT(ViewRecords)
    QML_SINGLETON
public:
    static mirvane::ViewRecords *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ViewRecords>(engine, "ViewRecords");
    }
};

// The chat panel's objects (docs/chat-objects.md).
struct ChatListSingleton {
    // ChannelMessageList is exposed as ChatList, so QML code and C++ code use different names for
    // the same object.
    Q_GADGET
    QML_FOREIGN(mirvane::ChannelMessageList)
    QML_NAMED_ELEMENT(ChatList)
    QML_SINGLETON
public:
    // Returns the chat list instance for this engine; the type name in take selects the C++ class,
    // the string selects the QML name.
    static mirvane::ChannelMessageList *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ChannelMessageList>(engine, "ChatList");
    }
};

// MessageActions keeps its class name in QML.
struct MessageActionsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::MessageActions)
    QML_NAMED_ELEMENT(MessageActions)
    QML_SINGLETON
public:
    static mirvane::MessageActions *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::MessageActions>(engine, "MessageActions");
    }
};

// ReactionActions is exposed as Reactions; ReactionDetails next is a separate singleton.
struct ReactionsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ReactionActions)
    QML_NAMED_ELEMENT(Reactions)
    QML_SINGLETON
public:
    static mirvane::ReactionActions *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ReactionActions>(engine, "Reactions");
    }
};

// ReactionDetails keeps its class name in QML.
struct ReactionDetailsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ReactionDetails)
    QML_NAMED_ELEMENT(ReactionDetails)
    QML_SINGLETON
public:
    static mirvane::ReactionDetails *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ReactionDetails>(engine, "ReactionDetails");
    }
};

// EmojiPickerModel is exposed as EmojiPicker, with the Model suffix dropped.
struct EmojiPickerSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::EmojiPickerModel)
    QML_NAMED_ELEMENT(EmojiPicker)
    QML_SINGLETON
public:
    static mirvane::EmojiPickerModel *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::EmojiPickerModel>(engine, "EmojiPicker");
    }
};

// LinkOpenRequestStore is exposed as LinkRequests.
struct LinkRequestsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::LinkOpenRequestStore)
    QML_NAMED_ELEMENT(LinkRequests)
    QML_SINGLETON
public:
    static mirvane::LinkOpenRequestStore *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::LinkOpenRequestStore>(engine, "LinkRequests");
    }
};

// ExternalLinkOpener is exposed as ExternalLinks.
struct ExternalLinksSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ExternalLinkOpener)
    QML_NAMED_ELEMENT(ExternalLinks)
    QML_SINGLETON
public:
    static mirvane::ExternalLinkOpener *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ExternalLinkOpener>(engine, "ExternalLinks");
    }
};

// StartupUpdate keeps its class name in QML.
struct StartupUpdateSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::StartupUpdate)
    QML_NAMED_ELEMENT(StartupUpdate)
    QML_SINGLETON
public:
    static mirvane::StartupUpdate *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::StartupUpdate>(engine, "StartupUpdate");
    }
};

// UpdateSettings is exposed as AppUpdates, a QML name that does not follow the class name.
struct AppUpdatesSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::UpdateSettings)
    QML_NAMED_ELEMENT(AppUpdates)
    QML_SINGLETON
public:
    static mirvane::UpdateSettings *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::UpdateSettings>(engine, "AppUpdates");
    }
};

// ChannelSidebar, like the admin and sidebar wrappers through ChannelRules after it, keeps its
// class name as QML name and key.
struct ChannelSidebarSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ChannelSidebar)
    QML_NAMED_ELEMENT(ChannelSidebar)
    QML_SINGLETON
public:
    static mirvane::ChannelSidebar *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ChannelSidebar>(engine, "ChannelSidebar");
    }
};

// MembersPanel keeps its class name in QML.
struct MembersPanelSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::MembersPanel)
    QML_NAMED_ELEMENT(MembersPanel)
    QML_SINGLETON
public:
    static mirvane::MembersPanel *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::MembersPanel>(engine, "MembersPanel");
    }
};

// ServerInvites keeps its class name in QML.
struct ServerInvitesSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ServerInvites)
    QML_NAMED_ELEMENT(ServerInvites)
    QML_SINGLETON
public:
    static mirvane::ServerInvites *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ServerInvites>(engine, "ServerInvites");
    }
};

// ServerSettings keeps its class name in QML.
struct ServerSettingsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ServerSettings)
    QML_NAMED_ELEMENT(ServerSettings)
    QML_SINGLETON
public:
    static mirvane::ServerSettings *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ServerSettings>(engine, "ServerSettings");
    }
};

// ServerModeration keeps its class name in QML.
struct ServerModerationSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ServerModeration)
    QML_NAMED_ELEMENT(ServerModeration)
    QML_SINGLETON
public:
    static mirvane::ServerModeration *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ServerModeration>(engine, "ServerModeration");
    }
};

// RoleEditor keeps its class name in QML.
struct RoleEditorSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::RoleEditor)
    QML_NAMED_ELEMENT(RoleEditor)
    QML_SINGLETON
public:
    static mirvane::RoleEditor *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::RoleEditor>(engine, "RoleEditor");
    }
};

// RuleEditor keeps its class name in QML.
struct RuleEditorSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::RuleEditor)
    QML_NAMED_ELEMENT(RuleEditor)
    QML_SINGLETON
public:
    static mirvane::RuleEditor *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::RuleEditor>(engine, "RuleEditor");
    }
};

// ServerEmojis keeps its class name in QML.
struct ServerEmojisSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ServerEmojis)
    QML_NAMED_ELEMENT(ServerEmojis)
    QML_SINGLETON
public:
    static mirvane::ServerEmojis *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ServerEmojis>(engine, "ServerEmojis");
    }
};

// ChannelRules keeps its class name in QML.
struct ChannelRulesSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ChannelRules)
    QML_NAMED_ELEMENT(ChannelRules)
    QML_SINGLETON
public:
    static mirvane::ChannelRules *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ChannelRules>(engine, "ChannelRules");
    }
};

// Composer keeps its class name in QML.
struct ComposerSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::Composer)
    QML_NAMED_ELEMENT(Composer)
    QML_SINGLETON
public:
    static mirvane::Composer *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::Composer>(engine, "Composer");
    }
};

// MessageSearch keeps its class name in QML.
struct MessageSearchSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::MessageSearch)
    QML_NAMED_ELEMENT(MessageSearch)
    QML_SINGLETON
public:
    static mirvane::MessageSearch *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::MessageSearch>(engine, "MessageSearch");
    }
};

// PinnedMessages is exposed under the shorter name Pins.
struct PinsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::PinnedMessages)
    QML_NAMED_ELEMENT(Pins)
    QML_SINGLETON
public:
    static mirvane::PinnedMessages *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::PinnedMessages>(engine, "Pins");
    }
};

// ConversationInbox keeps its class name in QML.
struct ConversationInboxSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ConversationInbox)
    QML_NAMED_ELEMENT(ConversationInbox)
    QML_SINGLETON
public:
    static mirvane::ConversationInbox *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ConversationInbox>(engine, "ConversationInbox");
    }
};

// ConversationCentre keeps its class name in QML.
struct ConversationCentreSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ConversationCentre)
    QML_NAMED_ELEMENT(ConversationCentre)
    QML_SINGLETON
public:
    static mirvane::ConversationCentre *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ConversationCentre>(engine, "ConversationCentre");
    }
};

// InviteCards keeps its class name in QML.
struct InviteCardsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::InviteCards)
    QML_NAMED_ELEMENT(InviteCards)
    QML_SINGLETON
public:
    static mirvane::InviteCards *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::InviteCards>(engine, "InviteCards");
    }
};

// FriendsPanel keeps its class name, distinct from the Friends singleton over FriendsStore.
struct FriendsPanelSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::FriendsPanel)
    QML_NAMED_ELEMENT(FriendsPanel)
    QML_SINGLETON
public:
    static mirvane::FriendsPanel *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::FriendsPanel>(engine, "FriendsPanel");
    }
};

// UserProfile keeps its class name in QML.
struct UserProfileSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::UserProfile)
    QML_NAMED_ELEMENT(UserProfile)
    QML_SINGLETON
public:
    static mirvane::UserProfile *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::UserProfile>(engine, "UserProfile");
    }
};

// MemberPopout keeps its class name in QML.
struct MemberPopoutSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::MemberPopout)
    QML_NAMED_ELEMENT(MemberPopout)
    QML_SINGLETON
public:
    static mirvane::MemberPopout *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::MemberPopout>(engine, "MemberPopout");
    }
};

// ServerMembership keeps its class name in QML.
struct ServerMembershipSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ServerMembership)
    QML_NAMED_ELEMENT(ServerMembership)
    QML_SINGLETON
public:
    static mirvane::ServerMembership *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ServerMembership>(engine, "ServerMembership");
    }
};

// ConversationCall keeps its class name in QML.
struct ConversationCallSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ConversationCall)
    QML_NAMED_ELEMENT(ConversationCall)
    QML_SINGLETON
public:
    static mirvane::ConversationCall *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ConversationCall>(engine, "ConversationCall");
    }
};

// VoiceSessionView is exposed as VoiceSession.
struct VoiceSessionSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::VoiceSessionView)
    QML_NAMED_ELEMENT(VoiceSession)
    QML_SINGLETON
public:
    static mirvane::VoiceSessionView *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::VoiceSessionView>(engine, "VoiceSession");
    }
};

// The wrapper is named UserPanelSingleton, but the QML name and key are both UserPanelState, the
// class name.
struct UserPanelSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::UserPanelState)
    QML_NAMED_ELEMENT(UserPanelState)
    QML_SINGLETON
public:
    static mirvane::UserPanelState *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::UserPanelState>(engine, "UserPanelState");
    }
};

// ControlCentre keeps its class name in QML.
struct ControlCentreSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ControlCentre)
    QML_NAMED_ELEMENT(ControlCentre)
    QML_SINGLETON
public:
    static mirvane::ControlCentre *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ControlCentre>(engine, "ControlCentre");
    }
};

// ProfileSettings keeps its class name in QML.
struct ProfileSettingsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ProfileSettings)
    QML_NAMED_ELEMENT(ProfileSettings)
    QML_SINGLETON
public:
    static mirvane::ProfileSettings *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ProfileSettings>(engine, "ProfileSettings");
    }
};

// ServerMentionSetting is exposed as ServerMentions, plural unlike the class.
struct ServerMentionsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ServerMentionSetting)
    QML_NAMED_ELEMENT(ServerMentions)
    QML_SINGLETON
public:
    static mirvane::ServerMentionSetting *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ServerMentionSetting>(engine, "ServerMentions");
    }
};

// AudioSettings keeps its class name in QML.
struct AudioSettingsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::AudioSettings)
    QML_NAMED_ELEMENT(AudioSettings)
    QML_SINGLETON
public:
    static mirvane::AudioSettings *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::AudioSettings>(engine, "AudioSettings");
    }
};

// AppSettings keeps its class name in QML.
struct AppSettingsSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_SINGLETON
public:
    static mirvane::AppSettings *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::AppSettings>(engine, "AppSettings");
    }
};

// Types the singletons hand out; views read them, never create them.
struct TranslatorType {
    // QML_ANONYMOUS makes Translator known as a property and return type without giving it a name
    // views could write.
    Q_GADGET
    QML_FOREIGN(mirvane::i18n::Translator)
    QML_ANONYMOUS
};

// Lets views use RecordListModel values returned by other objects, such as the sources property of
// ScreenSourcePicker.
struct RecordListModelType {
    Q_GADGET
    QML_FOREIGN(mirvane::RecordListModel)
    QML_ANONYMOUS
};

// MessageListModel is registered the same anonymous way, only so its values can reach views.
struct MessageListModelType {
    Q_GADGET
    QML_FOREIGN(mirvane::MessageListModel)
    QML_ANONYMOUS
};

// MentionEditor is registered anonymously, so QML code can hold one but never name the type.
struct MentionEditorType {
    Q_GADGET
    QML_FOREIGN(mirvane::MentionEditor)
    QML_ANONYMOUS
};

// DraftLinkPreview is registered anonymously, so QML code can hold one but never name the type.
struct DraftLinkPreviewType {
    Q_GADGET
    QML_FOREIGN(mirvane::DraftLinkPreview)
    QML_ANONYMOUS
};

// PrivateNote is registered anonymously, so QML code can hold one but never name the type.
struct PrivateNoteType {
    Q_GADGET
    QML_FOREIGN(mirvane::PrivateNote)
    QML_ANONYMOUS
};

// PushToTalkCapture is exposed as PushToTalk; it is a singleton like those above, despite sitting
// after the anonymous types.
struct PushToTalkSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::PushToTalkCapture)
    QML_NAMED_ELEMENT(PushToTalk)
    QML_SINGLETON
public:
    static mirvane::PushToTalkCapture *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::PushToTalkCapture>(engine, "PushToTalk");
    }
};

// ScreenSourcePicker is exposed as SourcePicker; views can call its choose and cancel, while
// pick() is not invokable, so only C++ opens it.
struct SourcePickerSingleton {
    Q_GADGET
    QML_FOREIGN(mirvane::ScreenSourcePicker)
    QML_NAMED_ELEMENT(SourcePicker)
    QML_SINGLETON
public:
    // Views read the open flag and the sources model from this one instance while a pick runs.
    static mirvane::ScreenSourcePicker *create(QQmlEngine *engine, QJSEngine *)
    {
        return ViewObjects::take<mirvane::ScreenSourcePicker>(engine, "SourcePicker");
    }
};

// A participant's screen share video, drawn from the room (not a singleton).
struct ScreenShareVideoElement {
    // Without QML_SINGLETON or QML_ANONYMOUS, QML_NAMED_ELEMENT makes ScreenShareVideo creatable,
    // and each use in a view builds its own ScreenShareVideoItem.
    Q_GADGET
    QML_FOREIGN(mirvane::ScreenShareVideoItem)
    QML_NAMED_ELEMENT(ScreenShareVideo)
};

} // namespace mirvane::qml
