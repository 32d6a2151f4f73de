/*
 * Assembles every object the QML views bind to: real stores and view models over in-memory
 * key-value storage, wired to a scripted REST transport, a recording transport and scripted media
 * for voice, and stub page and hub controllers that log what the views ask for. ScriptedRest logs
 * each request as "METHOD path" and answers by path. Answers a test registers take precedence over
 * its built-in replies, and anything unmatched fails with HTTP 500. ViewFixture holds all of these
 * as members, built in declaration order, because later members take references to earlier ones or
 * call into them from their callbacks. A test calls expose() to publish the objects on an engine,
 * drives state through the Q_INVOKABLE seed and event helpers, and reads back the recorded calls.
 * Several seeds build on one another: seedChannel needs seedWorkspace's servers, and seedComposer
 * and seedSearch need seedChannel's page.
 */
#pragma once
// The objects the client layer hands to the views, built from the real stores over memory
// storage, with a scripted REST transport and small stand-ins for the page controller and
// the hub control (subclasses of the real ones that record what the views ask). Seeds give
// the views something to show (the demo-like workspace, notifications, agreements). QML
// reaches the seeding helpers as "Fixture".
#include "client/api/json_read.h"
#include "client/api/rest_client.h"
#include "client/api/rest_transport.h"
#include "client/app/hub_control.h"
#include "client/chat/channel_message_list.h"
#include "client/composer/composer.h"
#include "client/search/message_search.h"
#include "client/search/pinned_messages.h"
#include "client/chat/emoji_picker_model.h"
#include "client/chat/external_link_opener.h"
#include "client/chat/message_actions.h"
#include "client/chat/reaction_actions.h"
#include "client/chat/reaction_details.h"
#include "client/state/link_open_request_store.h"
#include "client/app/voice_actions.h"
#include "client/app/workspace_page.h"
#include "client/client_layer_state.h"
#include "client/i18n/language.h"
#include "client/i18n/localization_context.h"
#include "client/i18n/translate.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/realtime/hub_service.h"
#include "client/state/auth_store.h"
#include "client/state/channel_message_store.h"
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
#include "client/updates/startup_update.h"
#include "client/updates/update_settings.h"
#include "client/views/view_objects.h"
#include "client/views/view_records.h"
#include "server_structure_seed.h"
#include "social_seed.h"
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
#include "support/fake_audio_devices.h"
#include "client/social/user_profile.h"
#include "client/admin/server_invites.h"
#include "client/admin/server_membership.h"
#include "client/members/member_popout.h"
#include "client/admin/role_editor.h"
#include "client/pushtotalk/push_to_talk_capture.h"
#include "client/admin/rule_editor.h"
#include "client/admin/server_emojis.h"
#include "client/admin/server_moderation.h"
#include "client/admin/server_settings.h"
#include "client/members/members_panel.h"
#include "client/sidebar/channel_rules.h"
#include "client/sidebar/channel_sidebar.h"

#include <QCoroTimer>
#include "client/views/screen_source_picker.h"
#include "client/views/voice_session_view.h"
#include "client/voice/voice_service.h"
#include "client/api/recording_transport.h"
#include "client/voice/scripted_room.h"

#include <QCoroSignal>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantList>
#include <memory>

namespace mirvane::test {

// Answers the calls the sign-in view makes: the legal catalogue, sign-in (wrong password
// unless the password is "correct-horse") and registration.
class ScriptedRest final : public RestTransport {
public:
    // Every request as "METHOD path", in arrival order; search requests also get " name=value" per
    // query item. The fixture's sidebar and members-panel callbacks append their own entries here
    // too, so one list shows both requests and reloads.
    QStringList calls;
    // When true, the legal catalogue answers 503 with an empty body instead of its three
    // documents.
    bool catalogFails = false;
    // The newest page of a channel's messages (GET /channels/<id>/messages), when set.
    QHash<QString, QJsonArray> channelPages;
    // Further answers, keyed by path (search and pins; a search's query is recorded with
    // the call) or by "METHOD path" without the query (the social home).
    QHash<QString, QJsonValue> answers;
    // Status for the sidebar's layout and voice-channel calls: 300 or above fails with a
    // server.error body, anything lower succeeds with an empty value, so the default 204 succeeds.
    int layoutStatus = 204;
    // Delay in milliseconds before those calls answer; zero or a negative value answers at once.
    int layoutDelayMs = 0;

    // Builds one legal document with a fixed summary, date and two sections; it is always marked
    // required for registration, and the caller overwrites that flag for an optional entry, as the
    // catalogue does for "marketing".
    static QJsonObject document(const QString &slug, const QString &version, const QString &title)
    {
        return QJsonObject{
            {QStringLiteral("slug"), slug},
            {QStringLiteral("version"), version},
            {QStringLiteral("title"), title},
            {QStringLiteral("summary"), QStringLiteral("How Mirvane handles your account and what you agree to.")},
            {QStringLiteral("eyebrow"), QStringLiteral("Legal")},
            {QStringLiteral("updatedAt"), QStringLiteral("2026-11-02T09:00:00Z")},
            {QStringLiteral("requiredForRegistration"), true},
            {QStringLiteral("sections"),
             QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("1. Your account")},
                                    {QStringLiteral("paragraphs"),
                                     QJsonArray{QStringLiteral("You keep your password to yourself and tell us when "
                                                               "someone else may have used your account.")}},
                                    {QStringLiteral("bullets"),
                                     QJsonArray{QStringLiteral("One account per person."),
                                                QStringLiteral("Usernames may be reclaimed after two years of "
                                                               "inactivity.")}}},
                        QJsonObject{{QStringLiteral("title"), QStringLiteral("2. Your content")},
                                    {QStringLiteral("paragraphs"),
                                     QJsonArray{QStringLiteral("What you post stays yours; you let Mirvane store and "
                                                               "show it to the people you share it with.")}}}}},
        };
    }

    // Tries the routes in a fixed order: answers by bare path, the legal catalogue, a channel's
    // message page, invite creation, reaction details, layout and voice-channel calls, channel
    // permissions, answers by "METHOD path", then login; the rest fail with 500. The bare-path
    // lookup comes first, so an answer set for a path overrides every built-in reply for that
    // path, whatever the method.
    QCoro::Task<ApiReply> send(ApiRequest request) override
    {
        QString call = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        // Only search requests record their query, so tests can check what was searched; an item
        // a=b appends " a=b", and items without a value are left out.
        if (request.path.endsWith(QLatin1String("/messages/search")))
            for (const QueryItem &item : request.query)
                if (item.value)
                    call += QLatin1Char(' ') + item.name + QLatin1Char('=') + *item.value;
        calls << call;
        // Keyed by the path alone, so GET and POST to the same path get the same answer; the query
        // is not part of the key.
        if (answers.contains(request.path))
            co_return ApiReply::success(answers.value(request.path));
        if (request.path == QLatin1String("/legal/catalog")) {
            if (catalogFails)
                co_return ApiReply::failure(ApiError::fromReply(503, "{}"));
            // The third, optional document: it is the only one with requiredForRegistration set to
            // false.
            QJsonObject optional = document(QStringLiteral("marketing"), QStringLiteral("1"), QStringLiteral("News"));
            optional.insert(QStringLiteral("requiredForRegistration"), false);
            co_return ApiReply::success(QJsonObject{
                {QStringLiteral("documents"),
                 QJsonArray{document(QStringLiteral("terms"), QStringLiteral("2026-11"), QStringLiteral("Terms of Service")),
                            document(QStringLiteral("privacy"), QStringLiteral("3"), QStringLiteral("Privacy Policy")),
                            optional}}});
        }
        // Serves a seeded page only for GET on /channels/<id>/messages; other channels fall
        // through and end in a 500 unless an answer matches later.
        if (request.method == "GET" && request.path.startsWith(QLatin1String("/channels/"))
            && request.path.endsWith(QLatin1String("/messages"))) {
            // Splitting "/channels/c-1/messages" on '/' gives an empty first section, so index 2
            // is "c-1".
            const QString channelId = request.path.section(QLatin1Char('/'), 2, 2);
            if (channelPages.contains(channelId)) {
                const QJsonArray page = channelPages.value(channelId);
                co_return ApiReply::success(QJsonObject{
                    {QStringLiteral("messages"), page}, {QStringLiteral("hasMore"), false},
                    {QStringLiteral("oldestId"), page.isEmpty() ? QJsonValue() : page.first().toObject().value("id")}});
            }
        }
        // A new invite: 24 hours from now, or permanent.
        if (request.method == "POST" && request.path.endsWith(QLatin1String("/invites"))) {
            // A missing body or missing isUnlimited counts as limited: expiresAt is 86400 seconds
            // (24 hours) ahead, while an unlimited invite gets null.
            const bool unlimited = request.body && request.body->toObject().value("isUnlimited").toBool();
            const QDateTime now = QDateTime::currentDateTimeUtc();
            co_return ApiReply::success(QJsonObject{
                {QStringLiteral("id"), QStringLiteral("inv-1")}, {QStringLiteral("code"), QStringLiteral("Q7hX2m")},
                {QStringLiteral("expiresAt"), unlimited ? QJsonValue() : QJsonValue(now.addSecs(86400).toString(Qt::ISODate))},
                {QStringLiteral("maxUses"), QJsonValue()}, {QStringLiteral("useCount"), 0},
                {QStringLiteral("createdAt"), now.toString(Qt::ISODate)}});
        }
        // Who reacted: the seeded channel's first message has 🎉 from three members.
        if (request.method == "GET" && request.path.endsWith(QLatin1String("/reactions/details"))) {
            // Builds one reacting user; the username is the display name lowercased, so "Name"
            // becomes "name".
            const auto user = [](const char *id, const char *name, bool me) {
                return QJsonObject{{QStringLiteral("userId"), QLatin1String(id)},
                                   {QStringLiteral("displayName"), QLatin1String(name)},
                                   {QStringLiteral("username"), QString::fromLatin1(name).toLower()},
                                   {QStringLiteral("avatarUrl"), QJsonValue()},
                                   {QStringLiteral("isCurrentUser"), me}};
            };
            // One reaction key with three users; only the first is flagged as the current user.
            co_return ApiReply::success(QJsonObject{{QStringLiteral("reactions"), QJsonArray{QJsonObject{
                {QStringLiteral("key"), QStringLiteral("🎉")},
                {QStringLiteral("users"), QJsonArray{user("u-mira", "Mira", true),
                                                     user("d1e2f3a4-0000-4000-8000-000000000001", "Deniz", false),
                                                     user("5e11a000-0000-4000-8000-000000000002", "Selin", false)}}}}}});
        }
        // The channel sidebar's calls: answered with layoutStatus after layoutDelayMs.
        if (request.path.endsWith(QLatin1String("/channels/layout")) || request.path.contains(QLatin1String("/voice-channel"))) {
            // Waits on a QCoro timer, so the event loop keeps running and views can show their
            // pending state during the delay.
            if (layoutDelayMs > 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(layoutDelayMs));
            // For example, answerLayoutWith(409, 0) makes these calls fail with 409, while 204 or
            // 200 succeed with no body.
            if (layoutStatus >= 300)
                co_return ApiReply::failure(ApiError::fromReply(layoutStatus, R"({"code":"server.error","message":"no"})"));
            co_return ApiReply::success(QJsonValue());
        }
        // The rules of a channel: one member rule.
        if (request.method == "GET" && request.path.endsWith(QLatin1String("/permissions")))
            co_return ApiReply::success(QJsonArray{QJsonObject{
                {QStringLiteral("targetType"), QStringLiteral("Member")},
                {QStringLiteral("targetRoleId"), QJsonValue()},
                {QStringLiteral("targetUserId"), QStringLiteral("u-arda")},
                {QStringLiteral("allowPermissions"), QJsonArray{QStringLiteral("SendMessages")}},
                {QStringLiteral("denyPermissions"), QJsonArray{QStringLiteral("Speak")}}}});
        // The second lookup uses "METHOD path", as seedSocialHome registers; it runs after the
        // built-in routes, so such a key cannot replace them, e.g. "GET /channels/c-1/messages"
        // with a seeded page.
        const QString answerKey = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        if (answers.contains(answerKey))
            co_return ApiReply::success(answers.value(answerKey));
        // Login is reached only when no answer matches the path or "POST /auth/login", and then it
        // always fails with 401 invalid credentials, whatever the password.
        if (request.path == QLatin1String("/auth/login"))
            co_return ApiReply::failure(
                ApiError::fromReply(401, R"({"code":"auth.invalid_credentials","message":"no"})"));
        // Anything unmatched fails with 500 and an empty body, and the attempt is still recorded
        // in calls.
        co_return ApiReply::failure(ApiError::fromReply(500, "{}"));
    }
};

// Stands in for the hub control: records reconnects and reports connecting.
class HubControlStub : public HubControl {
    Q_OBJECT
    Q_PROPERTY(int reconnects MEMBER reconnects NOTIFY reconnectsChanged)
    Q_PROPERTY(bool reconnecting MEMBER reconnecting NOTIFY reconnectsChanged)
public:
    // Keeps its own reference to the status store because reconnect() writes to it directly.
    HubControlStub(HubService &hub, HubStatusStore &status) : HubControl(hub, status), m_status(status) {}
    // How many times reconnect() has been called; QML reads it through the reconnects property.
    int reconnects = 0;
    bool reconnecting = false;
    // Counts the call, notifies, and sets the status to "connecting" without touching the hub
    // service; the status stays there until something else sets it.
    Q_INVOKABLE void reconnect()
    {
        ++reconnects;
        emit reconnectsChanged();
        m_status.setStatus(QStringLiteral("connecting"));
    }
signals:
    void reconnectsChanged();

private:
    HubStatusStore &m_status;
};

// Voice actions that do nothing: every coroutine completes at once, and a join reports false.
class NoVoice final : public VoiceActions {
public:
    QCoro::Task<void> leaveVoiceChannel() override { co_return; }
    // Returns false, so callers see every join as not done.
    QCoro::Task<bool> joinVoiceChannel(QString) override { co_return false; }
    QCoro::Task<void> syncServerVoiceMuteState(QString, bool) override { co_return; }
    QCoro::Task<void> refreshConversationVoiceParticipants(QString) override { co_return; }
    QCoro::Task<void> loadConversationVoiceParticipants(QStringList) override { co_return; }
};

// Stands in for the page controller: its state as plain properties and its actions applied
// straight to the stores (or only recorded), so views can be driven without a service.
class WorkspacePageStub : public WorkspacePage {
    Q_OBJECT
    Q_PROPERTY(bool loading MEMBER loading NOTIFY changed)
    Q_PROPERTY(bool started MEMBER started NOTIFY changed)
    Q_PROPERTY(QString focusText MEMBER focusText NOTIFY changed)
    Q_PROPERTY(bool groupDialogOpen MEMBER groupDialogOpen NOTIFY changed)
    Q_PROPERTY(bool groupDialogSubmitting MEMBER groupDialogSubmitting NOTIFY changed)
    Q_PROPERTY(int homeUnreadCount MEMBER homeUnreadCount NOTIFY changed)
    Q_PROPERTY(bool notificationCentreOpen MEMBER notificationCentreOpen NOTIFY notificationCentreOpenChanged)
    Q_PROPERTY(QStringList calls MEMBER calls NOTIFY changed)
public:
    // Passes deps on to the base and keeps three of its stores, which the stub's actions write to
    // directly.
    WorkspacePageStub(WorkspacePageDependencies deps)
        : WorkspacePage(deps), m_workspace(deps.workspace), m_notifications(deps.notifications),
          m_navigation(deps.navigation)
    {
    }

    bool loading = false;
    bool started = false;
    // Default focus text shown by the page until a test writes the property.
    QString focusText = QStringLiteral("Ship the 0.1.4 release notes");
    bool groupDialogOpen = false;
    bool groupDialogSubmitting = false;
    int homeUnreadCount = 0;
    bool notificationCentreOpen = false;
    // Every action recorded through record(), plus "leaveStage" appended by the fixture's voice
    // actions.
    QStringList calls;

    // Switches navigation to the server workspace before activating the server, so views see the
    // server view with the new server already set.
    Q_INVOKABLE void selectServer(const QString &id)
    {
        record(QStringLiteral("selectServer ") + id);
        m_navigation.setActiveWorkspace(QStringLiteral("server"));
        m_workspace.setActiveServer(id);
    }
    // Only sets the active channel; messages come from whatever is already in the store or from
    // the chat list's own requests.
    Q_INVOKABLE void selectChannel(const QString &id)
    {
        record(QStringLiteral("selectChannel ") + id);
        m_workspace.setActiveChannel(id);
    }
    // Shows the friends workspace and leaves the active server as it was.
    Q_INVOKABLE void goHome()
    {
        record(QStringLiteral("goHome"));
        m_navigation.setActiveWorkspace(QStringLiteral("friends"));
    }
    // Only records the item's id; it neither navigates nor marks the item read.
    Q_INVOKABLE void openNotification(const QJsonObject &item)
    {
        record(QStringLiteral("openNotification ") + item.value(QStringLiteral("id")).toString());
    }
    // Records the id, then marks it read in the store, so the centre's views update as they would
    // after a service reply.
    Q_INVOKABLE void markNotificationRead(const QString &id)
    {
        record(QStringLiteral("markNotificationRead ") + id);
        m_notifications.markNotificationAsRead(id);
    }
    Q_INVOKABLE void markAllNotificationsRead()
    {
        record(QStringLiteral("markAllNotificationsRead"));
        m_notifications.markAllNotificationsAsRead();
    }

signals:
    // One signal for every property except notificationCentreOpen, so any recorded action makes
    // QML re-read all of them.
    void changed();
    void notificationCentreOpenChanged();

private:
    // Appends first and then emits changed, so bindings on calls see the new entry.
    void record(const QString &call)
    {
        calls << call;
        emit changed();
    }
    WorkspaceStore &m_workspace;
    NotificationStore &m_notifications;
    SocialNavigationStore &m_navigation;
};

// Builds an object from key/value pairs in order; on a repeated key the later value wins, because
// insert replaces.
inline QJsonObject record(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject object;
    for (const auto &[key, value] : members)
        object.insert(key, value);
    return object;
}

// Every object the views see, set on an engine's root context.
class ViewFixture : public QObject {
    Q_OBJECT
    // While set, a presence choice stays "being saved" until releasePresence().
    Q_PROPERTY(bool holdPresence MEMBER holdPresence NOTIFY holdPresenceChanged)
public:
    // Three separate memory stores handed to SessionTokens (secrets, persistent, per run); perRun
    // also goes to the voice service.
    MemoryKeyValueStorage secrets;
    MemoryKeyValueStorage storage;
    MemoryKeyValueStorage perRun;
    SettingsStore settings{nullptr};
    i18n::LocalizationContext localization{&settings};
    // Both transports share these tokens; hubRest is used only by hubService, while the views talk
    // through the scripted rest.
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    ScriptedRest rest;
    RestClient hubRest{tokens, QStringLiteral("http://127.0.0.1:9/api")};
    SignInForm signIn{rest, auth};
    ToastStore toasts;
    HubStatusStore hubStatus;
    HubService hubService{tokens, hubRest, hubStatus};
    WorkspaceStore workspace;
    UnreadStore unread;
    VoiceStore voice;
    ChannelMessageStore channelMessages;
    ConversationStore conversations;
    NotificationStore notifications;
    FriendsStore friends;
    SocialNavigationStore navigation;
    PresencePreferenceStore presence{nullptr};
    NoVoice noVoice;
    ClientLayerState clientLayer;
    // The stub takes the real hub service and status store, so the base class is built on real
    // objects while reconnect() only records.
    HubControlStub hub{hubService, hubStatus};
    // The page gets the scripted transport and the NoVoice actions; its last field is left
    // default-constructed.
    WorkspacePageStub page{WorkspacePageDependencies{rest, hubService, workspace, unread, voice, channelMessages,
                                                     conversations, notifications, friends, navigation, toasts,
                                                     noVoice, {}}};
    ViewRecords records{&workspace};
    // The leave-server and reload callbacks append "hub leaveServer <id>" and "reload <id>" to
    // rest.calls, and the two remaining callbacks always report success.
    ChannelSidebar sidebar{ChannelSidebarDependencies{
        rest, workspace, unread, notifications, voice, settings, friends, auth, toasts, navigation, noVoice,
        [this](const QString &serverId) { rest.calls << QStringLiteral("hub leaveServer ") + serverId; },
        [this](QString serverId) -> QCoro::Task<void> {
            rest.calls << QStringLiteral("reload ") + serverId;
            co_return;
        },
        [](QString, QString) -> QCoro::Task<bool> { co_return true; },
        [](QString, bool) -> QCoro::Task<bool> { co_return true; }}};
    // The last callback asks the sidebar for invite targets, which works because the sidebar is
    // declared, and so constructed, earlier.
    MembersPanel membersPanel{MembersPanelDependencies{
        rest, workspace, auth, settings, friends, hubStatus, presence, toasts,
        [this](QString serverId) { rest.calls << QStringLiteral("load members ") + serverId; },
        [this](QString serverId) -> QCoro::Task<void> {
            rest.calls << QStringLiteral("reload ") + serverId;
            co_return;
        },
        [](QString) {}, [](QString, QString) -> QCoro::Task<bool> { co_return true; },
        [](QString, bool) -> QCoro::Task<bool> { co_return true; },
        [this](QString userId) { return sidebar.inviteTargets(userId); }}};
    // Texts the invites panel copied, in order.
    QStringList copiedTexts;
    ServerInvites serverInvites{ServerInvitesDependencies{
        rest, workspace, auth, toasts, [this](QString text) { copiedTexts << text; },
        [] { return QStringLiteral("https://mirvane.example"); }}};
    ChannelRules channelRules{ChannelRulesDependencies{rest, workspace, toasts, [](QString) -> QCoro::Task<void> {
                                                           co_return;
                                                       }}};
    // The server settings tabs; uploads never reach a storage here.
    static QCoro::Task<void> noReload(QString) { co_return; }
    // Always yields a value, the text "no storage", where the composer's and the avatar uploaders
    // below yield nullopt.
    static QCoro::Task<std::optional<QString>> noUpload(UploadSession, QString, QString)
    {
        co_return std::optional<QString>(QStringLiteral("no storage"));
    }
    ServerSettings serverSettings{ServerSettingsDependencies{rest, workspace, auth, toasts, noReload, noUpload}};
    ServerModeration serverModeration{ServerModerationDependencies{rest, workspace, toasts, noReload}};
    RoleEditor roleEditor{SettingsEditorDependencies{rest, workspace, auth, toasts, noReload}};
    RuleEditor ruleEditor{SettingsEditorDependencies{rest, workspace, auth, toasts, noReload}};
    ServerEmojis serverEmojis{ServerEmojisDependencies{rest, workspace, toasts, noReload, noUpload, [](QString) {}}};
    // The voice session on a scripted room: joins of c-3 answer with Ann in the room.
    testing::RecordingTransport voiceRest;
    testing::ScriptedMedia voiceMedia;
    // The current user is read from auth at each call, so signInAs() changes who the voice service
    // thinks is local.
    VoiceService voiceService{VoiceServiceDependencies{
        voiceRest, voice, workspace, settings, toasts, perRun, voiceMedia, [this] { return auth.user(); }}};
    // voiceSessionActions() runs during member initialisation; its lambdas capture this and call
    // voiceService and page, both declared earlier.
    VoiceSessionView voiceSession{{voice, workspace, settings, conversations, auth}, voiceSessionActions()};
    // The stream source picker with two screens and two windows drawn here.
    ScreenSourcePicker sourcePicker;
    bool holdPresence = false;
    // Every presence value the user panel asked for, recorded before any hold.
    QStringList presenceChoices;
    // Records the choice, waits for presenceReleased when holdPresence is set, then applies it, so
    // a held choice stays pending until releasePresence(); one release resumes every choice
    // waiting at that moment.
    UserPanelState userPanel{hubStatus, presence, [this](QString value) -> QCoro::Task<void> {
                                 presenceChoices << value;
                                 if (holdPresence)
                                     co_await qCoro(this, &ViewFixture::presenceReleased);
                                 presence.setPreference(value);
                             }};
    LinkOpenRequestStore linkRequests;
    // Channel ids the chat list joined; a leave removes every occurrence of the id.
    QStringList joinedChannels;
    QStringList openedLinks;
    // The current user is fixed as "u-mira", matching the id signInAs() uses.
    ChannelMessageList chatList{ChannelMessageListDependencies{
        rest, channelMessages, unread, workspace, [] { return QStringLiteral("u-mira"); },
        [this](const QString &id) { joinedChannels << id; },
        [this](const QString &id) { joinedChannels.removeAll(id); }}};
    // The link callback always reports success.
    MessageActions messageActions{MessageActionsDependencies{rest, channelMessages, toasts, nullptr,
                                                             [](const QUrl &) { return true; }}};
    ReactionActions reactionActions{ReactionActionsDependencies{rest, channelMessages, conversations, toasts}};
    ReactionDetails reactionDetails{rest, reactionActions};
    EmojiPickerModel emojiPicker{rest};
    // Records each URL as a string and reports it as opened.
    ExternalLinkOpener externalLinks{ExternalLinkOpenerDependencies{
        linkRequests, toasts, nullptr, [this](const QUrl &url) {
            openedLinks << url.toString();
            return true;
        }}};

    // One channel id per typing notice the composer sent.
    QStringList typingSent;
    QStringList uploadedFiles;
    // The uploader records the file name and yields nullopt.
    Composer composer{ComposerDependencies{
        rest, workspace, channelMessages, hubStatus, toasts, [] { return QStringLiteral("u-mira"); },
        [this](const QString &channelId) { typingSent << channelId; },
        [this](UploadSession, QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
            uploadedFiles << fileName;
            co_return std::nullopt;
        }}};

    MessageSearch messageSearch{MessageSearchDependencies{rest, channelMessages, workspace}};
    PinnedMessages pins{PinnedMessagesDependencies{rest, channelMessages, workspace}};
    // The social home.
    QStringList joinedConversations;
    QStringList conversationTyping;
    QStringList joinedInvites;
    // The inbox reads from the page stub, so its counts follow the stub's properties.
    ConversationInbox inbox{ConversationInboxDependencies{page, notifications, voice, navigation, auth,
                                                          [] { return QStringLiteral("u-mira"); }}};
    // Friend contacts come from the page stub at call time; join, leave and typing go to the three
    // lists above.
    ConversationCentre conversationCentre{ConversationCentreDependencies{
        rest, conversations, notifications, friends, hubStatus, navigation, toasts, noVoice,
        [] { return QStringLiteral("u-mira"); }, [this] { return page.friendContacts(); },
        [this](const QString &id) { joinedConversations << id; },
        [this](const QString &id) { joinedConversations.removeAll(id); },
        [this](const QString &id) { conversationTyping << id; }}};
    // Every invite join records its code and succeeds.
    InviteCards inviteCards{InviteCardsDependencies{rest, workspace, [this](QString code) -> QCoro::Task<bool> {
                                                        joinedInvites << code;
                                                        co_return true;
                                                    }}};
    QStringList openedDirectMessages;
    QStringList conversationVoiceCalls;
    // Records "call <id>", "join <id>" and "leave"; the call's bool argument is not recorded.
    ConversationCall conversationCall{ConversationCallDependencies{
        voice, conversationCentre,
        [this](const QString &id, bool) { conversationVoiceCalls << QStringLiteral("call ") + id; },
        [this](const QString &id) { conversationVoiceCalls << QStringLiteral("join ") + id; },
        [this] { conversationVoiceCalls << QStringLiteral("leave"); }}};
    UserProfile userProfile{UserProfileDependencies{
        rest, workspace, friends, conversations, navigation, hubStatus, presence, toasts,
        [] { return QStringLiteral("u-mira"); }, [this] { navigation.setActiveWorkspace(QStringLiteral("friends")); }}};
    // Opening a profile from the popout goes to userProfile, which is declared earlier.
    MemberPopout memberPopout{MemberPopoutDependencies{
        rest, workspace, auth, hubStatus, presence, toasts,
        [this](QString userId, QString serverId) { userProfile.openProfile(userId, serverId); }}};
    ServerMembership serverMembership{ServerMembershipDependencies{rest, workspace, auth}};
    // A direct message request only records the user id.
    FriendsPanel friendsPanel{FriendsPanelDependencies{
        rest, friends, workspace, conversations, navigation, toasts, [] { return QStringLiteral("u-mira"); },
        [this](const QString &userId) { openedDirectMessages << userId; }}};

    // Without the desktop host: idle, and the updates section says so.
    StartupUpdate startupUpdate{nullptr};
    UpdateSettings updateSettings{nullptr, toasts};
    // The settings dialog; the audio devices from a fixed list, no microphone behind the test.
    ControlCentre controlCentre{workspace};
    QStringList uploadedAvatars;
    ProfileSettings profileSettings{ProfileSettingsDependencies{
        rest, auth, friends, toasts,
        [this](UploadSession, QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
            uploadedAvatars << fileName;
            co_return std::nullopt;
        }}};
    ServerMentionSetting serverMentions{
        ServerMentionSettingDependencies{rest, workspace, toasts, [] { return QStringLiteral("u-mira"); }}};
    // Two inputs, the second with an empty display name, and one output.
    testing::FakeAudioDevices audioDevices{
        {{QStringLiteral("alsa_input.usb-studio"), QStringLiteral("Studio USB Microphone")},
         {QStringLiteral("9f2c41d7e0"), QString()}},
        {{QStringLiteral("alsa_output.desk"), QStringLiteral("Desk Speakers")}}};
    // Devices come from the fixed list, and every meter request gets an empty pointer.
    AudioSettings audioSettings{AudioSettingsDependencies{settings, toasts, controlCentre,
                                                          [this] { return audioDevices.open(); },
                                                          [](const QString &) { return std::unique_ptr<MeterInput>(); }}};
    AppSettings appSettings{nullptr, toasts, controlCentre};
    PushToTalkCapture pushToTalk{settings, QStringLiteral("debian")};

    // Order matters here: translation is pointed at these settings before the locale is set, so
    // views built later translate in English.
    ViewFixture()
    {
        // The destructor clears this again, so translations from the views depend on the fixture
        // being alive.
        i18n::useSettingsStore(&settings);
        settings.setLocalePreference(QStringLiteral("en"));
        clientLayer.setSessionReady(true);
        // The scripted media reports "u-mira" as the local identity, matching the current user
        // used elsewhere in the fixture.
        voiceMedia.localIdentity = QStringLiteral("u-mira");
        RoomParticipant ann = testing::ScriptedRoom::remote(QStringLiteral("u-ann"));
        ann.name = QStringLiteral("Ann");
        // One remote participant is already in the room when a join connects.
        voiceMedia.remotesAtJoin = {ann};
        // Only the join of c-3 has a scripted reply, with a media URL, a token and the same remote
        // participant.
        voiceRest.replies.insert(
            QStringLiteral("/channels/c-3/voice/join"),
            ApiReply::success(QJsonObject{
                {QStringLiteral("url"), QStringLiteral("wss://media.test")},
                {QStringLiteral("token"), QStringLiteral("tok")},
                {QStringLiteral("participants"),
                 QJsonArray{QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-ann")},
                                        {QStringLiteral("displayName"), QStringLiteral("Ann")}}}}}));
        // pickerSources is static, so it can be handed over as a plain function.
        sourcePicker.setLister(&pickerSources);
    }
    // Four sources, two screens and two windows, each a 320x180 picture with a 200x110 rectangle
    // at (40, 30) in a second colour.
    static QList<ScreenSourcePicker::Source> pickerSources()
    {
        const auto drawn = [](QColor fill, QColor window) {
            QImage image(320, 180, QImage::Format_RGB32);
            image.fill(fill);
            QPainter(&image).fillRect(QRect(40, 30, 200, 110), window);
            return image;
        };
        using Kind = ScreenSource::Kind;
        return {{{Kind::Screen, QStringLiteral("DP-1"), QStringLiteral("DP-1")}, drawn(QColor(0x2d, 0x6c, 0xdf), Qt::white)},
                {{Kind::Screen, QStringLiteral("HDMI-1"), QStringLiteral("HDMI-1")}, drawn(QColor(0x1f, 0x8a, 0x5b), Qt::white)},
                {{Kind::Window, QStringLiteral("4194311"), QStringLiteral("Editor — notes.txt")}, drawn(Qt::white, QColor(0x33, 0x33, 0x33))},
                {{Kind::Window, QStringLiteral("4194400"), QStringLiteral("Terminal")}, drawn(Qt::black, QColor(0x3a, 0xd0, 0x6a))}};
    }
    // Clears the translation settings the constructor installed, before the members are destroyed.
    ~ViewFixture() override { i18n::useSettingsStore(nullptr); }

signals:
    // Emitted by releasePresence(); every held presence choice awaits it.
    void presenceReleased();
    void holdPresenceChanged();

public:

    // Hands the objects to engine's views as the client layer does; the seeding helpers go
    // to the test files as the context property "Fixture".
    void expose(QQmlEngine &engine)
    {
        // Registers each object under the name the QML uses; only addresses are passed, so the
        // fixture must outlive the engine's use of them.
        ViewObjects::attach(engine, {
            {"Settings", &settings},
            {"I18n", &localization},
            {"ClientLayer", &clientLayer},
            {"Auth", &auth},
            {"SignIn", &signIn},
            {"Toasts", &toasts},
            {"HubStatus", &hubStatus},
            {"Hub", &hub},
            {"Workspace", &workspace},
            {"Unread", &unread},
            {"Notifications", &notifications},
            {"Friends", &friends},
            {"Conversations", &conversations},
            {"Voice", &voice},
            {"SocialNavigation", &navigation},
            {"PresencePreference", &presence},
            {"WorkspacePage", &page},
            {"ViewRecords", &records},
            {"ChannelSidebar", &sidebar},
            {"ChannelRules", &channelRules},
            {"MembersPanel", &membersPanel},
            {"ServerInvites", &serverInvites},
            {"ServerSettings", &serverSettings},
            {"ServerModeration", &serverModeration},
            {"RoleEditor", &roleEditor},
            {"RuleEditor", &ruleEditor},
            {"ServerEmojis", &serverEmojis},
            {"VoiceSession", &voiceSession},
            {"SourcePicker", &sourcePicker},
            {"UserPanelState", &userPanel},
            {"ChatList", &chatList},
            {"MessageActions", &messageActions},
            {"Reactions", &reactionActions},
            {"ReactionDetails", &reactionDetails},
            {"EmojiPicker", &emojiPicker},
            {"LinkRequests", &linkRequests},
            {"ExternalLinks", &externalLinks},
            {"Composer", &composer},
            {"MessageSearch", &messageSearch},
            {"Pins", &pins},
            {"ConversationInbox", &inbox},
            {"ConversationCentre", &conversationCentre},
            {"InviteCards", &inviteCards},
            {"FriendsPanel", &friendsPanel},
            {"UserProfile", &userProfile},
            {"MemberPopout", &memberPopout},
            {"ServerMembership", &serverMembership},
            {"ConversationCall", &conversationCall},
            {"StartupUpdate", &startupUpdate},
            {"AppUpdates", &updateSettings},
            {"ControlCentre", &controlCentre},
            {"ProfileSettings", &profileSettings},
            {"ServerMentions", &serverMentions},
            {"AudioSettings", &audioSettings},
            {"AppSettings", &appSettings},
            {"PushToTalk", &pushToTalk},
        });
        // Gives QML the fixture itself, for its Q_INVOKABLE helpers and the holdPresence property.
        engine.rootContext()->setContextProperty(QStringLiteral("Fixture"), this);
    }

    // What the voice stage and the user panel ask: recorded, then done as the client does.
    VoiceSessionActions voiceSessionActions()
    {
        // Each action is a lambda on this fixture, so the views trigger the real voice service
        // with its scripted transport and media.
        VoiceSessionActions actions;
        actions.toggleMute = [this] { voiceService.switchMute(); };
        actions.toggleDeafen = [this] { voiceService.switchDeafen(); };
        actions.leave = [this] { voiceService.leave(); };
        // Records "leaveStage", returns to the active text channel, or to c-1 when there is none,
        // and only then leaves voice.
        actions.leaveStage = [this] {
            page.calls << QStringLiteral("leaveStage");
            workspace.setActiveChannel(workspace.activeTextChannelId().isEmpty() ? QStringLiteral("c-1")
                                                                                 : workspace.activeTextChannelId());
            voiceService.leave();
        };
        // Goes through the page stub first, so "selectChannel <id>" is recorded and the channel
        // activated before the voice join starts.
        actions.join = [this](const QString &channelId) {
            page.selectChannel(channelId);
            voiceService.joinVoiceChannel(channelId);
        };
        actions.startScreenShare = [this] { voiceService.shareScreen(); };
        actions.stopScreenShare = [this] { voiceService.endScreenShare(); };
        actions.restartScreenShare = [this] { voiceService.switchScreenShare(); };
        // Passes the three preferences on unchanged.
        actions.setScreenSharePreferences = [this](const QString &resolution, int frameRate, bool includeAudio) {
            voiceService.setScreenSharePreferences(resolution, frameRate, includeAudio);
        };
        return actions;
    }

    // Resumes every presence choice that is waiting while holdPresence is set.
    Q_INVOKABLE void releasePresence() { emit presenceReleased(); }
    Q_INVOKABLE QStringList presenceCalls() const { return presenceChoices; }
    // The voice session's service calls, "METHOD /path".
    Q_INVOKABLE QStringList voiceCalls() const
    {
        // Lists the voice requests in order; joining c-3 gives "<METHOD>
        // /channels/c-3/voice/join".
        QStringList out;
        for (const ApiRequest &request : voiceRest.requests)
            out << QString::fromLatin1(request.method) + u' ' + request.path;
        return out;
    }
    // Room events of the scripted room.
    Q_INVOKABLE void roomJoin(const QString &userId, const QString &name)
    {
        // Does nothing until a voice join has created the scripted room.
        RoomParticipant participant = testing::ScriptedRoom::remote(userId);
        participant.name = name;
        if (voiceMedia.room)
            voiceMedia.room->join(participant);
    }
    Q_INVOKABLE void roomSpeakers(const QStringList &userIds)
    {
        // Emits on the room itself, so the service reacts as it would to the media layer; without
        // a room nothing happens.
        if (voiceMedia.room)
            emit voiceMedia.room->activeSpeakersChanged(userIds);
    }
    Q_INVOKABLE void roomQuality(const QString &quality)
    {
        // Reports the quality for "u-mira", that is for one's own connection.
        if (voiceMedia.room)
            emit voiceMedia.room->connectionQualityChanged(QStringLiteral("u-mira"), quality);
    }
    Q_INVOKABLE void muteLocally(const QString &userId, bool muted)
    {
        // Always for server s-1, the server the fixtures seed.
        settings.setMemberLocallyMuted(QStringLiteral("s-1"), userId, muted);
    }
    Q_INVOKABLE void setLatency(const QVariant &ms)
    {
        // Null or undefined clears the latency; a number sets it, e.g. 80 becomes 80.
        hubStatus.setLatency(ms.isValid() && !ms.isNull() ? std::optional<int>(ms.toInt()) : std::nullopt);
    }
    // Leaves any session at once (no service call): a clean stage for the next test.
    Q_INVOKABLE void resetVoice()
    {
        // Leaves the session, resets the store's connection and clears the local mute on "u-ann"
        // in s-1 that tests may set.
        voiceService.leave();
        voice.resetConnection();
        settings.setMemberLocallyMuted(QStringLiteral("s-1"), QStringLiteral("u-ann"), false);
    }
    // A stage full of people for the screenshots, set straight in the voice store: Mira
    // (oneself, deafened), Ann speaking, Deniz muted, Kaan speaking but muted for me, Selin.
    Q_INVOKABLE void seedVoiceStage(const QString &quality)
    {
        // Written straight to the voice store with no service or room: the active channel is c-3,
        // and five participants are listed, the first being oneself.
        voice.setActiveChannel(QStringLiteral("c-3"));
        // The display name is read as UTF-8 because some names contain letters outside Latin-1.
        auto person = [](const char *id, const char *name, bool muted, bool speaking) {
            return QJsonObject{{QStringLiteral("userId"), QString::fromLatin1(id)},
                               {QStringLiteral("displayName"), QString::fromUtf8(name)},
                               {QStringLiteral("avatarUrl"), QJsonValue::Null},
                               {QStringLiteral("isMuted"), muted},
                               {QStringLiteral("isSpeaking"), speaking},
                               {QStringLiteral("isScreenSharing"), false}};
        };
        voice.setParticipants({person("u-mira", "Mira Kaya", true, false), person("u-ann", "Ann Ersoy", false, true),
                               person("u-deniz", "Deniz Yıldız", true, false), person("u-kaan", "Kaan", false, true),
                               person("u-selin", "Selin Aksoy", false, false)});
        // Locally mutes "u-kaan" in s-1, so one speaking participant shows as muted for the user.
        settings.setMemberLocallyMuted(QStringLiteral("s-1"), QStringLiteral("u-kaan"), true);
        // Sets oneself muted and deafened and not connecting, with the quality taken from the
        // argument.
        voice.setMuted(true);
        voice.setDeafened(true);
        voice.setConnecting(false);
        voice.setConnectionQuality(quality);
    }

    // A stream on the seeded stage, set straight in the voice store: Mira's own (its
    // picture not here yet when `withVideo` is false) or Ann's, shown in the centre.
    Q_INVOKABLE void seedScreenShare(bool own, bool withVideo, bool withAudio)
    {
        // Builds one share entry; its labels go through translate, so they follow the current
        // language.
        ScreenShareEntry share;
        share.userId = own ? QStringLiteral("u-mira") : QStringLiteral("u-ann");
        share.displayName = own ? QStringLiteral("Mira Kaya") : QStringLiteral("Ann Ersoy");
        share.surfaceLabel = i18n::translate(own ? QStringLiteral("voice.screenShare.surface.monitor")
                                                 : QStringLiteral("voice.screenShare.surface.default"));
        // The label embeds the surface label as its "value" argument.
        share.label = i18n::translate(QStringLiteral("voice.screenShare.label"), {{QStringLiteral("value"), share.surfaceLabel}});
        share.isLocal = own;
        share.hasVideoTrack = withVideo;
        share.hasAudioTrack = withAudio;
        // Replaces every share with this one and makes it the active share shown in the centre.
        voice.setScreenShares({share});
        voice.setActiveScreenShareUserId(share.userId);
    }

    // Keeps the microphone capability as it is and sets only the screen-share one.
    Q_INVOKABLE void setShareAllowed(bool allowed) { voice.setSessionPublishCapabilities(voice.canPublishMicrophone(), allowed); }
    // Puts the voice store into conversation d-1.
    Q_INVOKABLE void enterConversationVoice() { voice.setActiveConversation(QStringLiteral("d-1")); }
    // The scripted room's calls ("share on ...", "share off").
    Q_INVOKABLE QStringList roomCalls() const { return voiceMedia.room ? voiceMedia.room->calls : QStringList(); }

    // Includes the entries from the fixture's callbacks, such as "reload <id>" and "load members
    // <id>".
    Q_INVOKABLE QStringList calls() const { return rest.calls; }
    Q_INVOKABLE QStringList joined() const { return joinedChannels; }
    Q_INVOKABLE QStringList opened() const { return openedLinks; }

    // A busy #general (c-1) as the service would send it: grouping, a reply, mentions,
    // links with a preview card, an image and a file, reactions, and markup that must stay
    // text. The members and roles make the mentions resolve.
    // A picture for image attachments: a file the views load like any downloaded image.
    static QString samplePictureUrl()
    {
        // A static temporary directory lives until the program ends, so the picture is drawn at
        // most once per run and later calls reuse the file.
        static QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("lounge-mockup.png"));
        if (!QFile::exists(path)) {
            QImage picture(1200, 750, QImage::Format_RGB32);
            QPainter painter(&picture);
            // A diagonal gradient from the top-left to the bottom-right corner fills the whole
            // picture.
            QLinearGradient sky(0, 0, 1200, 750);
            sky.setColorAt(0, QColor(0x3b, 0x2f, 0x7a));
            sky.setColorAt(1, QColor(0xe0, 0x80, 0x3a));
            painter.fillRect(picture.rect(), sky);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 40));
            painter.drawEllipse(QPointF(900, 220), 160, 160);
            painter.setBrush(QColor(20, 18, 40, 150));
            painter.drawRoundedRect(QRectF(120, 420, 960, 220), 28, 28);
            painter.setBrush(QColor(255, 255, 255, 70));
            // Four cards at x = 160, 390, 620 and 850, each 190 wide, inside the darker panel.
            for (int i = 0; i < 4; ++i)
                painter.drawRoundedRect(QRectF(160 + i * 230, 460, 190, 140), 18, 18);
            painter.end();
            picture.save(path);
        }
        // Returns a file URL, so the views load it like any downloaded image.
        return QUrl::fromLocalFile(path).toString();
    }

    // withImage adds a picture beside the file (the screenshots; the QML tests click by
    // position and keep the shorter list).
    Q_INVOKABLE void seedChannel(bool withImage = false)
    {
        // Needs seedWorkspace(true): it reads the first server and the first channel of s-1 (c-1)
        // and grants both SendMessages and AddReactions.
        const QString deniz = test::demoIds::deniz;
        const QString selin = test::demoIds::selin;
        const QString mira = QStringLiteral("u-mira");
        const QString roleId = test::demoIds::designRole;
        QJsonObject server = workspace.servers().first();
        server.insert(QStringLiteral("currentUserPermissions"),
                      QJsonArray{QStringLiteral("SendMessages"), QStringLiteral("AddReactions")});
        workspace.updateServer(server);
        RecordList channels = workspace.channels().value(QStringLiteral("s-1"));
        channels.first().insert(QStringLiteral("effectivePermissions"),
                                QJsonArray{QStringLiteral("SendMessages"), QStringLiteral("AddReactions")});
        workspace.setChannels(QStringLiteral("s-1"), channels);
        // Sets one role, which the markup message mentions; the member with that role makes the
        // mention resolve to a coloured name.
        workspace.setRoles(QStringLiteral("s-1"),
                           {record({{QStringLiteral("id"), roleId}, {QStringLiteral("name"), QStringLiteral("Design")},
                                    {QStringLiteral("colorHex"), QStringLiteral("#e0803a")},
                                    {QStringLiteral("position"), 2}})});
        const auto member = [&](const QString &id, const QString &name, const QJsonArray &roles) {
            return record({{QStringLiteral("userId"), id}, {QStringLiteral("displayName"), name},
                           {QStringLiteral("username"), name.toLower()}, {QStringLiteral("roleIds"), roles},
                           {QStringLiteral("joinedAt"), QStringLiteral("2026-01-01T00:00:00Z")}});
        };
        workspace.setMembers(QStringLiteral("s-1"), {member(deniz, QStringLiteral("Deniz"), {roleId}),
                                                     member(selin, QStringLiteral("Selin"), {}),
                                                     member(mira, QStringLiteral("Mira"), {})});
        // Messages sit 0 to 1130 seconds after a base one hour ago, so all seven fall within the
        // last hour.
        const QDateTime base = QDateTime::currentDateTimeUtc().addSecs(-3600);
        // Counts the messages built, so ids run m-1 to m-7 in creation order.
        int n = 0;
        const auto message = [&](const QString &author, const QString &name, const QString &content, int secs) {
            ++n;
            return QJsonObject{{QStringLiteral("id"), QStringLiteral("m-%1").arg(n)},
                               {QStringLiteral("channelId"), QStringLiteral("c-1")},
                               {QStringLiteral("authorId"), author},
                               {QStringLiteral("authorDisplayName"), name},
                               {QStringLiteral("authorAvatarUrl"), QJsonValue()},
                               {QStringLiteral("content"), content},
                               {QStringLiteral("createdAt"), base.addSecs(secs).toString(Qt::ISODate)},
                               {QStringLiteral("editedAt"), QJsonValue()},
                               {QStringLiteral("pinnedAt"), QJsonValue()},
                               {QStringLiteral("isDeleted"), false},
                               {QStringLiteral("replyTo"), QJsonValue()},
                               {QStringLiteral("attachments"), QJsonArray()},
                               {QStringLiteral("reactions"), QJsonArray()},
                               {QStringLiteral("linkPreview"), QJsonValue()}};
        };
        QJsonArray page;
        // m-1 mentions a member by id, is pinned at the base time and carries two reactions; the
        // current user is among the three on the first.
        QJsonObject first = message(deniz, QStringLiteral("Deniz"),
                                    QStringLiteral("Morning! The 0.1.4 build is up for <@%1> to test.").arg(selin), 0);
        first.insert(QStringLiteral("pinnedAt"), base.toString(Qt::ISODate));
        first.insert(QStringLiteral("reactions"),
                     QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("🎉")}, {QStringLiteral("kind"), QStringLiteral("unicode")},
                                            {QStringLiteral("unicodeEmoji"), QStringLiteral("🎉")}, {QStringLiteral("count"), 3},
                                            {QStringLiteral("reactedByCurrentUser"), true}},
                                QJsonObject{{QStringLiteral("key"), QStringLiteral("👀")}, {QStringLiteral("kind"), QStringLiteral("unicode")},
                                            {QStringLiteral("unicodeEmoji"), QStringLiteral("👀")}, {QStringLiteral("count"), 1},
                                            {QStringLiteral("reactedByCurrentUser"), false}}});
        page << first;
        page << message(deniz, QStringLiteral("Deniz"), QStringLiteral("Release notes: https://mirvane.app/blog/release-0-2."), 200);
        // m-3 carries HTML-like markup and a role mention, and is marked edited 60 seconds after
        // it was posted.
        QJsonObject markup = message(selin, QStringLiteral("Selin"),
                                     QStringLiteral("<b>not bold</b> & <a href=\"https://evil.example\">click</a> for <@&%1>").arg(roleId), 700);
        markup.insert(QStringLiteral("editedAt"), base.addSecs(760).toString(Qt::ISODate));
        page << markup;
        // m-4 replies to m-1 and quotes its content.
        QJsonObject reply = message(mira, QStringLiteral("Mira"), QStringLiteral("Looks great, shipping it on Friday."), 900);
        reply.insert(QStringLiteral("replyTo"), QJsonObject{{QStringLiteral("authorId"), deniz},
                                                            {QStringLiteral("authorDisplayName"), QStringLiteral("Deniz")},
                                                            {QStringLiteral("content"), first.value("content")},
                                                            {QStringLiteral("isDeleted"), false}});
        page << reply;
        // m-5 has no text, only attachments; withImage adds a picture whose URL points at the
        // local file.
        QJsonObject files = message(selin, QStringLiteral("Selin"), QString(), 1000);
        files.insert(QStringLiteral("attachments"),
                     QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("a-1")},
                                            {QStringLiteral("fileName"), QStringLiteral("release-checklist.md")},
                                            {QStringLiteral("sizeBytes"), 1536}, {QStringLiteral("contentType"), QStringLiteral("text/markdown")},
                                            {QStringLiteral("isImage"), false}, {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/a-1")}}});
        if (withImage) {
            QJsonArray attachments = files.value(QStringLiteral("attachments")).toArray();
            attachments << QJsonObject{{QStringLiteral("id"), QStringLiteral("a-2")},
                                       {QStringLiteral("fileName"), QStringLiteral("lounge-mockup.png")},
                                       {QStringLiteral("sizeBytes"), 284672}, {QStringLiteral("contentType"), QStringLiteral("image/png")},
                                       {QStringLiteral("isImage"), true}, {QStringLiteral("url"), samplePictureUrl()}};
            files.insert(QStringLiteral("attachments"), attachments);
        }
        page << files;
        // m-6 carries a link preview card for the URL in its text.
        QJsonObject card = message(deniz, QStringLiteral("Deniz"), QStringLiteral("Blog post is live: https://mirvane.app/blog/release-0-2"), 1100);
        card.insert(QStringLiteral("linkPreview"),
                    QJsonObject{{QStringLiteral("url"), QStringLiteral("https://mirvane.app/blog/release-0-2")},
                                {QStringLiteral("siteName"), QStringLiteral("Mirvane")},
                                {QStringLiteral("title"), QStringLiteral("Mirvane 0.2: voice that just works")},
                                {QStringLiteral("description"), QStringLiteral("Noise suppression, screen sharing and a faster chat.")}});
        page << card;
        page << message(deniz, QStringLiteral("Deniz"), QStringLiteral("Tag me when it's out 🙏"), 1130);
        // Stored in the scripted transport as well, so a reload of c-1 returns the same seven
        // messages.
        rest.channelPages.insert(QStringLiteral("c-1"), page);
        RecordList list;
        for (const QJsonValue &value : page)
            list << value.toObject();
        // The store gets the same list, with m-1, the oldest, passed as the oldest id.
        channelMessages.setMessages(QStringLiteral("c-1"), list, false, list.first().value("id").toString());
    }
    // What the composer offers in s-1: members with mentions on, a mentionable role and
    // two bots' commands (after seedChannel).
    Q_INVOKABLE void seedComposer()
    {
        // Needs seedChannel: turns mentions on for every member of s-1 and makes every role
        // mentionable.
        RecordList members = workspace.members().value(QStringLiteral("s-1"));
        for (QJsonObject &member : members)
            member.insert(QStringLiteral("mentionsEnabled"), true);
        workspace.setMembers(QStringLiteral("s-1"), members);
        RecordList roles = workspace.roles().value(QStringLiteral("s-1"));
        for (QJsonObject &role : roles)
            role.insert(QStringLiteral("mentionable"), true);
        workspace.setRoles(QStringLiteral("s-1"), roles);
        // Each command has a single required option named "text".
        const auto command = [](const char *id, const char *name, const char *description, const char *bot) {
            return record({{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("name"), QString::fromLatin1(name)},
                           {QStringLiteral("description"), QString::fromLatin1(description)},
                           {QStringLiteral("botDisplayName"), QString::fromLatin1(bot)},
                           {QStringLiteral("options"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("text")},
                                                                              {QStringLiteral("required"), true}}}}});
        };
        workspace.setCommands(QStringLiteral("s-1"), {command("cmd-1", "report", "Report a post", "Modbot"),
                                                      command("cmd-2", "poll", "Ask the channel", "Pollster")});
    }
    // What the search and pins panels of c-1 are answered with (after seedChannel): three
    // results with a next page, and two pins (one only attachments).
    Q_INVOKABLE void seedSearch()
    {
        // Needs seedChannel's page, as it reads entries 0, 1, 4 and 5 of it.
        const QJsonArray page = rest.channelPages.value(QStringLiteral("c-1"));
        const auto at = [&](int i) { return page.at(i).toObject(); };
        // A copy of m-2 renamed m-90 with long content, so results show a long entry.
        QJsonObject long_ = at(1);
        long_.insert(QStringLiteral("id"), QStringLiteral("m-90"));
        long_.insert(QStringLiteral("content"),
                     QStringLiteral("Release checklist for the 0.2 build: installers signed, the update feed "
                                    "points at the new version, release notes reviewed by two people, and the "
                                    "blog post scheduled for Friday morning after the store review passes."));
        // Three results (m-2, m-90, m-1) with beforeMessageId set to m-1's id, which offers a next
        // page; keyed by bare path, so every method and query get this answer.
        rest.answers.insert(QStringLiteral("/channels/c-1/messages/search"),
                            QJsonObject{{QStringLiteral("messages"), QJsonArray{at(1), long_, at(0)}},
                                        {QStringLiteral("beforeMessageId"), at(0).value(QStringLiteral("id"))}});
        // The pins are m-1 and m-5, with m-5's pinnedAt set to m-6's createdAt.
        QJsonObject files = at(4);
        files.insert(QStringLiteral("pinnedAt"), at(5).value(QStringLiteral("createdAt")));
        rest.answers.insert(QStringLiteral("/channels/c-1/pins"), QJsonArray{at(0), files});
    }
    Q_INVOKABLE QStringList typing() const { return typingSent; }

    // Clears only the transport's log; the fixture's other recorded lists keep their entries.
    Q_INVOKABLE void clearCalls() { rest.calls.clear(); }
    // How the sidebar's layout and member move calls are answered.
    Q_INVOKABLE void answerLayoutWith(int status, int delayMs)
    {
        rest.layoutStatus = status;
        rest.layoutDelayMs = delayMs;
    }
    Q_INVOKABLE void setLanguage(const QString &language) { settings.setLocalePreference(language); }

    // Always id "u-mira", with placeholder tokens "access" and "refresh"; only the display name
    // varies.
    Q_INVOKABLE void signInAs(const QString &displayName)
    {
        auth.setAuth(record({{QStringLiteral("id"), QStringLiteral("u-mira")},
                             {QStringLiteral("username"), QStringLiteral("mira")},
                             {QStringLiteral("displayName"), displayName},
                             {QStringLiteral("email"), QStringLiteral("mira@example.com")},
                             {QStringLiteral("status"), QStringLiteral("online")}}),
                     QStringLiteral("access"), QStringLiteral("refresh"));
    }

    // Servers like the development service's demo seed, the first one open.
    Q_INVOKABLE void seedWorkspace(bool withServers)
    {
        // Resets both stores first, so seedWorkspace(false) leaves an empty workspace on its
        // initial navigation.
        workspace.reset();
        navigation.reset();
        if (!withServers)
            return;
        // Four servers; the names test lowercase, non-ASCII letters, and leading, inner and
        // trailing spaces.
        const QList<QPair<QString, QString>> servers{{QStringLiteral("s-1"), QStringLiteral("Mirvane Studio")},
                                                     {QStringLiteral("s-2"), QStringLiteral("weekend hikers club")},
                                                     {QStringLiteral("s-3"), QStringLiteral("Işık")},
                                                     {QStringLiteral("s-4"), QStringLiteral("  retro   games  ")}};
        RecordList list;
        for (const auto &[id, name] : servers)
            list << record({{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
                            {QStringLiteral("iconUrl"), QJsonValue::Null}});
        workspace.setServers(list);
        // Only s-1 has channels: two text channels and the voice channel c-3, the one whose join
        // is scripted.
        workspace.setChannels(
            QStringLiteral("s-1"),
            {record({{QStringLiteral("id"), QStringLiteral("c-1")}, {QStringLiteral("serverId"), QStringLiteral("s-1")},
                     {QStringLiteral("name"), QStringLiteral("general")}, {QStringLiteral("type"), QStringLiteral("text")},
                     {QStringLiteral("topic"), QStringLiteral("Everything about the 0.1.4 release")}}),
             record({{QStringLiteral("id"), QStringLiteral("c-2")}, {QStringLiteral("serverId"), QStringLiteral("s-1")},
                     {QStringLiteral("name"), QStringLiteral("design")}, {QStringLiteral("type"), QStringLiteral("text")}}),
             record({{QStringLiteral("id"), QStringLiteral("c-3")}, {QStringLiteral("serverId"), QStringLiteral("s-1")},
                     {QStringLiteral("name"), QStringLiteral("Lounge")}, {QStringLiteral("type"), QStringLiteral("voice")}})});
        workspace.setActiveServer(QStringLiteral("s-1"));
    }

    // The open server (s-1) as the demo world shows it: a top-level channel, two
    // categories, voice channels with people in them, and the user ("u-mira") as the owner
    // unless `owner` is false (then only the listed permissions).
    Q_INVOKABLE void seedServerStructure(bool owner = true, const QStringList &permissions = {})
    {
        // Rebuilds the sidebar at once, so its rows reflect the new structure before the test
        // reads them.
        seedDemoServerStructure(workspace, voice, unread, notifications, owner, permissions);
        sidebar.rebuildNow();
    }
    Q_INVOKABLE QString sidebarOrder()
    {
        // Skips slot rows and writes each other row as the first two letters of its kind, a colon
        // and its name, so kind "category" named "Text" gives "ca:Text".
        QStringList ids;
        for (const QJsonObject &row : sidebar.rows()->records())
            if (row.value(QStringLiteral("kind")).toString() != QLatin1String("slot"))
                ids << row.value(QStringLiteral("kind")).toString().left(2) + QLatin1Char(':')
                           + row.value(QStringLiteral("name")).toString();
        return ids.join(QLatin1Char(' '));
    }

    // The open server's name and its first channel's topic set to text (opened as the
    // active text channel).
    Q_INVOKABLE void nameWorkspaceWith(const QString &text)
    {
        // Needs seedWorkspace(true): it edits the first server and the first channel of s-1, then
        // opens c-1 as both the active and the active text channel.
        QJsonObject server = workspace.servers().first();
        server.insert(QStringLiteral("name"), text);
        workspace.updateServer(server);
        RecordList channels = workspace.channels().value(QStringLiteral("s-1"));
        channels.first().insert(QStringLiteral("topic"), text);
        workspace.setChannels(QStringLiteral("s-1"), channels);
        workspace.setActiveChannel(QStringLiteral("c-1"));
        workspace.setActiveTextChannel(QStringLiteral("c-1"));
    }

    // A new unread mention, newer than every seeded one, as the hub would push it.
    Q_INVOKABLE void pushNotification(const QString &id)
    {
        // createdAt is 60 seconds ahead of now, so the item sorts above every seeded one; pushing
        // an existing id upserts that item.
        notifications.upsertNotification(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("type"), QStringLiteral("channelTag")},
            {QStringLiteral("isRead"), false},
            {QStringLiteral("actorDisplayName"), QStringLiteral("Deniz")},
            {QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODate)}});
    }

    // The social home (social_seed.h): the inbox, friends with requests, the group's
    // messages and invites answered by the scripted service; the group selected.
    Q_INVOKABLE void seedSocialHome()
    {
        using namespace social;
        // Fills the friends overview and the conversation summaries from the social seeds.
        friends.applyOverview(friendsOverview());
        const QList<QJsonObject> list = social::conversations();
        conversations.setConversationSummaries(list);
        for (const QJsonObject &summary : list) {
            const QString id = summary.value(QStringLiteral("id")).toString();
            // Each conversation is answered under "GET /conversations/<id>" and its messages path;
            // only cv-crew has messages, and every page reports no more.
            rest.answers.insert(QStringLiteral("GET /conversations/") + id, summary);
            const QJsonArray page = id == QLatin1String("cv-crew") ? crewMessages() : QJsonArray();
            rest.answers.insert(QStringLiteral("GET /conversations/") + id + QStringLiteral("/messages"),
                                QJsonObject{{QStringLiteral("messages"), page}, {QStringLiteral("hasMore"), false},
                                            {QStringLiteral("oldestId"), QJsonValue::Null}});
        }
        // Members of two servers (shared servers, Deniz's roles and nickname in Mirvane Studio).
        const auto memberOf = [](const char *id, const char *name, const QJsonObject &extra = {}) {
            QJsonObject record = person(id, name);
            record.insert(QStringLiteral("roleIds"), QJsonArray());
            record.insert(QStringLiteral("joinedAt"), ago(60 * 24 * 40));
            for (auto it = extra.begin(); it != extra.end(); ++it)
                record.insert(it.key(), it.value());
            return record;
        };
        // Three roles for s-1: the system default one at position 0 and two coloured ones above
        // it.
        workspace.setRoles(QStringLiteral("s-1"),
                           {QJsonObject{{"id", "r-all"}, {"name", "@everyone"}, {"isSystemDefault", true}, {"position", 0}},
                            QJsonObject{{"id", "r-dev"}, {"name", "Developers"}, {"color", "#3ba55d"}, {"position", 2}},
                            QJsonObject{{"id", "r-mod"}, {"name", "Moderators"}, {"color", "#e0803a"}, {"position", 3}}});
        workspace.setMembers(QStringLiteral("s-1"),
                             {memberOf("u-mira", "Mira Kaya"),
                              memberOf("u-deniz", "Deniz Yıldız",
                                       QJsonObject{{"nickname", "Deniz the Builder"},
                                                   {"roleIds", QJsonArray{"r-dev", "r-mod", "r-all"}}}),
                              memberOf("u-selin", "Selin Aksoy"), memberOf("u-arda", "Arda")});
        workspace.setMembers(QStringLiteral("s-2"), {memberOf("u-mira", "Mira Kaya"), memberOf("u-deniz", "Deniz Yıldız"),
                                                     memberOf("u-kaan", "Kaan")});
        rest.answers.insert(QStringLiteral("GET /friends/search"), searchResults());
        rest.answers.insert(QStringLiteral("GET /users/u-deniz/profile"), denizProfile());
        rest.answers.insert(QStringLiteral("GET /users/u-deniz/note"),
                            QJsonObject{{QStringLiteral("content"), QStringLiteral("Prefers voice over text; owes me a coffee.")}});
        // Each invite code is answered under "GET /invites/<code>".
        const auto codes = invites();
        for (auto it = codes.cbegin(); it != codes.cend(); ++it)
            rest.answers.insert(QStringLiteral("GET /invites/") + it.key(), it.value());
        // Two unread notifications of the group, one of Ann's conversation, and Kaan's
        // group in voice.
        QList<QJsonObject> items;
        // Three unread conversation notifications, two for cv-crew and one for cv-ann, created at
        // ago(5).
        for (const auto &[id, conversationId] : {std::pair{"n-c1", "cv-crew"}, {"n-c2", "cv-crew"}, {"n-c3", "cv-ann"}})
            items << QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                                 {QStringLiteral("type"), QStringLiteral("conversation")},
                                 {QStringLiteral("conversationId"), QLatin1String(conversationId)},
                                 {QStringLiteral("isRead"), false},
                                 {QStringLiteral("createdAt"), ago(5)}};
        // The unread total is set to 3, matching the three unread items.
        notifications.applyCenterSnapshot(items, {}, 3);
        // cv-hike is the only conversation with voice participants, two people.
        voice.setConversationParticipantsSnapshot(
            {QStringLiteral("cv-hike")},
            {{QStringLiteral("cv-hike"), {person("u-kaan", "Kaan"), person("u-ann", "Ann Ersoy")}}});
        // Ends on the friends workspace with cv-crew selected.
        navigation.setActiveWorkspace(QStringLiteral("friends"));
        navigation.setSelectedConversationId(QStringLiteral("cv-crew"));
    }

    // count notifications (newest first), the first `unread` of them unread; the service's
    // unread total is set separately, as it is held apart from the list.
    Q_INVOKABLE void seedNotifications(int count, int unread, int unreadTotal)
    {
        // Types and actors cycle with period six; the last two actors are empty, so the
        // "conversation" and "system" items get no actor.
        static const QStringList types{QStringLiteral("channelTag"), QStringLiteral("reply"), QStringLiteral("reaction"),
                                       QStringLiteral("friendRequest"), QStringLiteral("conversation"),
                                       QStringLiteral("system")};
        static const QStringList actors{QStringLiteral("Deniz"), QStringLiteral("Arda"), QStringLiteral("Selin"),
                                        QStringLiteral("Kaan"), QString(), QString()};
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<QJsonObject> items;
        for (int i = 0; i < count; ++i) {
            // Item i, counted from zero, is named n-(i+1); the first `unread` items are unread,
            // e.g. count 5 and unread 2 leave n-1 and n-2 unread.
            const QString type = types.at(i % types.size());
            QJsonObject item{{QStringLiteral("id"), QStringLiteral("n-%1").arg(i + 1)},
                             {QStringLiteral("type"), type},
                             {QStringLiteral("isRead"), i >= unread},
                             {QStringLiteral("createdAt"), now.addSecs(-(i * i * 1500 + 120)).toString(Qt::ISODate)}};
            const QString actor = actors.at(i % actors.size());
            if (!actor.isEmpty())
                item.insert(QStringLiteral("actorDisplayName"), actor);
            // Channel-bound types point at s-1 and c-1 with messageId m-i, where i counts from
            // zero, so n-1 points at m-0.
            if (type == QLatin1String("channelTag") || type == QLatin1String("reply") || type == QLatin1String("reaction")) {
                item.insert(QStringLiteral("serverId"), QStringLiteral("s-1"));
                item.insert(QStringLiteral("channelId"), QStringLiteral("c-1"));
                item.insert(QStringLiteral("messageId"), QStringLiteral("m-%1").arg(i));
            }
            if (type == QLatin1String("reply"))
                item.insert(QStringLiteral("preview"), QStringLiteral("Agreed, let's ship it on Friday."));
            if (type == QLatin1String("conversation"))
                item.insert(QStringLiteral("conversationName"), QStringLiteral("Release crew"));
            items << item;
        }
        // The total is passed separately and does not have to match how many items are unread.
        notifications.applyCenterSnapshot(items, {}, unreadTotal);
    }
};

} // namespace mirvane::test
