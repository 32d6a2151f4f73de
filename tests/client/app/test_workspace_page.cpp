// The workspace page's actions against real stores, with a recording transport (or a
// scripted HTTP server where the whole session matters) and a recording voice service.
#include "client/api/rest_client.h"
#include "client/app/voice_actions.h"
#include "client/app/workspace_page.h"
#include "client/i18n/localization_context.h"
#include "client/i18n/translate.h"
#include "client/realtime/hub_service.h"
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/notification_store.h"
#include "client/state/settings_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"
#include "client/api/recording_transport.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

// Short helper that turns UTF-8 literals into QString, used throughout for JSON keys and ids.
QString s(const char *text) { return QString::fromUtf8(text); }

class RecordingVoice final : public VoiceActions {
public:
    QStringList calls;
    // Records the call and returns immediately, so the page continues without waiting.
    QCoro::Task<void> leaveVoiceChannel() override
    {
        calls << s("leave");
        co_return;
    }
    QCoro::Task<bool> joinVoiceChannel(QString channelId) override
    {
        calls << s("join ") + channelId;
        // Returns true so the page treats every join as succeeded.
        co_return true;
    }
    // Not recorded; mute syncing plays no part in these cases.
    QCoro::Task<void> syncServerVoiceMuteState(QString, bool) override { co_return; }
    QCoro::Task<void> refreshConversationVoiceParticipants(QString conversationId) override
    {
        calls << s("participants ") + conversationId;
        co_return;
    }
    // Records one "participants" entry for each id, in order, so a batch load compares the same as
    // separate refreshes.
    QCoro::Task<void> loadConversationVoiceParticipants(QStringList conversationIds) override
    {
        for (const QString &id : conversationIds)
            calls << s("participants ") + id;
        co_return;
    }
};

// Builds a channel whose name equals its id, which keeps expected values short; the topic defaults
// to empty.
QJsonObject channel(const char *id, const char *type, const char *topic = "")
{
    return QJsonObject{{s("id"), s(id)}, {s("type"), s(type)}, {s("name"), s(id)}, {s("topic"), s(topic)}};
}

// Builds a member whose username equals its userId.
QJsonObject member(const char *userId, const char *displayName)
{
    return QJsonObject{{s("userId"), s(userId)}, {s("displayName"), s(displayName)}, {s("username"), s(userId)}};
}

// One page over real stores. The transport is either the recording one or a REST client
// talking to the session fixture's scripted server.
struct Page {
    // Members are declared in construction order. restClient and hub take references to earlier
    // members, and page is last because it holds references to nearly all of them.
    test::SessionFixture session;
    RestClient restClient{session.session, session.apiBase};
    HubStatusStore hubStatus;
    HubService hub{session.session, restClient, hubStatus};
    WorkspaceStore workspace;
    UnreadStore unread;
    VoiceStore voice;
    ChannelMessageStore messages;
    ConversationStore conversations;
    NotificationStore notifications;
    FriendsStore friends;
    SocialNavigationStore navigation;
    ToastStore toasts;
    RecordingVoice voiceActions;
    testing::RecordingTransport recording;
    // The page under test, built from the stores above in the constructor's initializer list.
    WorkspacePage page;

    // The static_cast gives both branches of the conditional the common type RestTransport&. Over
    // HTTP the page talks through restClient to the fixture's scripted server; otherwise it talks
    // to the recording transport.
    explicit Page(bool overHttp = false)
        : page(WorkspacePageDependencies{overHttp ? static_cast<RestTransport &>(restClient) : recording, hub,
                                         workspace, unread, voice, messages, conversations, notifications, friends,
                                         navigation, toasts, voiceActions, {}})
    {
        // A 60000 ms lifetime keeps toasts from expiring while a case inspects them through
        // lastToast.
        toasts.setLifetimeMs(60000);
    }

    // Server s1 ("Atlas") with a voice channel first, then two text channels, active.
    void openAtlas()
    {
        // The voice channel comes first, so tests can check that selecting a server does not take
        // it as the text channel; c1 is the first text channel. c2 has the topic "Plans" that
        // focusText shows after opening.
        workspace.setServers({QJsonObject{{s("id"), s("s1")}, {s("name"), s("Atlas")}}});
        workspace.setChannels(s("s1"), {channel("v1", "voice"), channel("c1", "text"), channel("c2", "text", "Plans")});
        workspace.setActiveServer(s("s1"));
    }

    // Lists the recording transport's requests as "METHOD path" in the order they were sent. For
    // example, a members fetch appears as "GET /servers/s1/members".
    QStringList paths() const
    {
        QStringList list;
        for (const ApiRequest &request : recording.requests)
            list << QString::fromLatin1(request.method) + u' ' + request.path;
        return list;
    }

    // Reads one field of the newest toast, "message" by default. Returns an empty string when
    // there are no toasts, so a missing toast fails a comparison instead of crashing.
    QString lastToast(const char *member = "message") const
    {
        return toasts.toasts().isEmpty() ? QString()
                                         : toasts.toasts().last().toMap().value(QLatin1String(member)).toString();
    }
};

} // namespace

class TestWorkspacePage : public QObject {
    Q_OBJECT
private slots:
    void failingServerListEndsLoadingWithoutHub()
    {
        // Runs over HTTP because the case checks which URLs reach the scripted server, including
        // whether any /hubs request is made.
        Page p(true);
        p.session.signIn(test::jwtExpiringIn(3600));
        // Scripted replies: the server list fails with 500, friends with 503, and every other path
        // answers 200 with an empty array.
        p.session.server.setHandler([](const test::RecordedRequest &request) -> std::optional<test::ScriptedResponse> {
            if (request.path == QLatin1String("/api/servers"))
                return test::ScriptedResponse::json(500, QJsonObject{{s("code"), s("internal")}});
            if (request.path == QLatin1String("/api/friends"))
                return test::ScriptedResponse::json(503, QJsonObject{});
            return test::ScriptedResponse::json(200, QJsonArray{});
        });
        // loading() is already true before load() is first called.
        QVERIFY(p.page.loading());
        QVERIFY(test::awaitTask(p.page.load()));
        QVERIFY(!p.page.loading());
        QVERIFY(p.page.started());
        // With the server list failed, no server is active and the hub is never started.
        QVERIFY(p.workspace.servers().isEmpty());
        QVERIFY(p.workspace.activeServerId().isEmpty());
        QCOMPARE(p.hubStatus.status(), s("disconnected"));
        QVERIFY(!p.hub.connection());
        for (const auto &request : p.session.server.requests())
            QVERIFY2(!request.path.startsWith(QLatin1String("/hubs")), qPrintable(request.path));
        // The other loads went out at the same time and a failing one did not stop the page.
        QCOMPARE(p.session.server.requestsTo(s("/api/friends")).size(), 1);
        QCOMPARE(p.session.server.requestsTo(s("/api/conversations")).size(), 1);
        // The notification and friends stores still count as loaded even though the friends call
        // returned 503.
        QVERIFY(p.notifications.hydrated());
        QVERIFY(p.friends.overviewLoaded());
        // A second start while started does nothing.
        QVERIFY(test::awaitTask(p.page.load()));
        // The second load() does nothing: the server list was requested only once.
        QCOMPARE(p.session.server.requestsTo(s("/api/servers")).size(), 1);
    }

    void selectingTextChannelClearsUnreadBeforeReply()
    {
        Page p;
        p.openAtlas();
        // Registers c1 and c2 with the unread store, then one message puts c2's count at 1.
        p.unread.setServerSnapshots({s("c1"), s("c2")}, {});
        p.unread.incrementFromMessage(s("c2"), s("m1"), s("2026-01-01T10:00:00Z"));
        QCOMPARE(p.unread.counts().value(s("c2")), 1);
        // hold keeps requests unanswered, so the checks below show what changes locally before any
        // reply arrives.
        p.recording.hold = true;
        p.page.selectChannel(s("c2"));
        // Nothing has been answered yet.
        QCOMPARE(p.unread.counts().value(s("c2")), 0);
        QCOMPARE(p.workspace.activeTextChannelId(), s("c2"));
        QCOMPARE(p.workspace.activeChannelId(), s("c2"));
        // Selecting the channel sends exactly one request, which marks c2 read on the service.
        QCOMPARE(p.paths(), QStringList{s("POST /notifications/read")});
        QCOMPARE(p.recording.requests.first().body->toObject().value(s("channelId")).toString(), s("c2"));
        // Lets the held request finish so no task is left pending when the page is destroyed.
        p.recording.release();
        QVERIFY(p.voiceActions.calls.isEmpty());
    }

    void voiceChannelJoinsAndLeaveReturnsToText()
    {
        Page p;
        p.openAtlas();
        p.page.selectChannel(s("v1"));
        QCOMPARE(p.workspace.activeChannelId(), s("v1"));
        // Joining voice leaves the text channel at c1, the first text channel, while the voice
        // channel becomes the active one.
        QCOMPARE(p.workspace.activeTextChannelId(), s("c1"));
        QCOMPARE(p.voiceActions.calls, QStringList{s("join v1")});
        // Voice goes through the voice service only; no REST request is sent.
        QVERIFY(p.recording.requests.isEmpty());
        p.page.leaveVoice();
        // Leaving voice puts the active channel back on the remembered text channel c1.
        QCOMPARE(p.workspace.activeChannelId(), s("c1"));
        QCOMPARE(p.voiceActions.calls.last(), s("leave"));
        // A channel of another server is not selectable from here.
        p.page.selectChannel(s("elsewhere"));
        // "elsewhere" is not among s1's channels, so the selection stays on c1.
        QCOMPARE(p.workspace.activeChannelId(), s("c1"));
    }

    void inviteMemberAlreadyThereSendsNothing()
    {
        Page p;
        p.openAtlas();
        // u2 is already a member, so the invite is settled from the stored member list.
        p.workspace.setMembers(s("s1"), {member("u1", "Me"), member("u2", "Deniz")});
        const auto sent = test::awaitTask(p.page.sendServerInvite(s("s1"), s("u2")));
        QVERIFY(sent.has_value());
        QVERIFY(p.recording.requests.isEmpty());
        QCOMPARE(p.lastToast("type"), s("info"));
        // The info toast names the member by display name and the server by name, here "Deniz" and
        // "Atlas".
        QCOMPARE(p.lastToast(), i18n::translate(s("app.page.inviteMemberAlreadyThere"),
                                               {{s("member"), s("Deniz")}, {s("server"), s("Atlas")}}));
    }

    void inviteLoadsMembersSendsAndOpensConversation()
    {
        Page p;
        p.openAtlas();
        // The recording transport answers each path with the reply inserted for it here.
        p.recording.replies.insert(s("/servers/s1/members"), ApiReply::success(QJsonArray{member("u1", "Me")}));
        p.recording.replies.insert(s("/servers/s1/invites/direct-messages"),
                                   ApiReply::success(QJsonObject{{s("conversationId"), s("d9")}}));
        p.recording.replies.insert(s("/conversations/d9"),
                                   ApiReply::success(QJsonObject{{s("id"), s("d9")}, {s("type"), s("direct")}}));
        QCOMPARE(test::awaitTask(p.page.sendServerInvite(s("s1"), s("u3"))), std::optional<bool>(true));
        // The order is: members are loaded because none were stored, the invite is sent, friends
        // are refreshed, and the resulting direct conversation is fetched.
        QCOMPARE(p.paths(), (QStringList{s("GET /servers/s1/members"), s("POST /servers/s1/invites/direct-messages"),
                                         s("GET /friends"), s("GET /conversations/d9")}));
        QCOMPARE(p.recording.requests.at(1).body->toObject().value(s("targetUserId")).toString(), s("u3"));
        // The stored member list is the one fetched, with only u1; inviting u3 does not add them.
        QCOMPARE(p.workspace.members().value(s("s1")).size(), 1);
        // After a successful invite the page switches to the friends workspace with the invite's
        // conversation d9 selected.
        QCOMPARE(p.navigation.activeWorkspace(), s("friends"));
        QCOMPARE(p.navigation.selectedConversationId(), std::optional<QString>(s("d9")));
        QVERIFY(p.conversations.summaries().contains(s("d9")));
        QCOMPARE(p.lastToast("type"), s("success"));

        // A refused invite shows the fallback and is passed on.
        Page refused;
        refused.openAtlas();
        // An empty member list counts as loaded, so no members request comes before the invite.
        refused.workspace.setMembers(s("s1"), {});
        ApiError error = ApiError::fromReply(403, {});
        refused.recording.replies.insert(s("/servers/s1/invites/direct-messages"), ApiReply{{}, error});
        // A 403 gives false, an error toast, and the page stays in the server workspace.
        QCOMPARE(test::awaitTask(refused.page.sendServerInvite(s("s1"), s("u3"))), std::optional<bool>(false));
        QCOMPARE(refused.lastToast("type"), s("error"));
        QCOMPARE(refused.navigation.activeWorkspace(), s("server"));
    }

    void defaultFocusTextFollowsTheLanguage()
    {
        SettingsStore settings{nullptr};
        // The localization context is bound to this settings store before the page exists, so the
        // page follows its locale changes.
        i18n::LocalizationContext localization{&settings};
        settings.setLocalePreference(s("en"));
        Page p;
        const QString key = s("app.page.serverFocusDefault");
        QCOMPARE(p.page.focusText(), i18n::translateIn(i18n::Language::En, key));
        QSignalSpy changed(&p.page, &WorkspacePage::focusTextChanged);
        // Switching to Turkish must emit focusTextChanged exactly once and change the default
        // text.
        settings.setLocalePreference(s("tr"));
        QCOMPARE(p.page.focusText(), i18n::translateIn(i18n::Language::Tr, key));
        QCOMPARE(changed.count(), 1);
        // A channel topic is the service's text and stays as it is.
        p.openAtlas();
        settings.setLocalePreference(s("en"));
        // With a topic, focusText is the topic itself and does not change with the language.
        QCOMPARE(p.page.focusText(), s("Plans"));
        // Detaches the global settings hook before the local settings store goes out of scope.
        i18n::useSettingsStore(nullptr);
    }

    void derivedValues()
    {
        Page p;
        QCOMPARE(p.page.focusText(), i18n::translate(s("app.page.serverFocusDefault")));
        p.openAtlas();
        QCOMPARE(p.page.focusText(), s("Plans"));

        // Sorting uses lastMessageAt when present, otherwise updatedAt. "new" sorts by 2026-03
        // even though its updatedAt is 2025, then "mid" (2026-02) and "old" (2026-01) follow.
        // "undated" has neither date and goes last.
        p.conversations.setConversationSummaries({
            QJsonObject{{s("id"), s("old")}, {s("updatedAt"), s("2026-01-01T00:00:00Z")}},
            QJsonObject{{s("id"), s("new")}, {s("lastMessageAt"), s("2026-03-01T00:00:00Z")},
                        {s("updatedAt"), s("2025-01-01T00:00:00Z")}},
            QJsonObject{{s("id"), s("mid")}, {s("updatedAt"), s("2026-02-01T00:00:00Z")}},
            QJsonObject{{s("id"), s("undated")}},
        });
        QStringList order;
        for (const QJsonObject &summary : p.page.conversationList())
            order << summary.value(s("id")).toString();
        QCOMPARE(order, (QStringList{s("new"), s("mid"), s("old"), s("undated")}));

        p.notifications.setUnreadCount(3);
        p.unread.setServerSnapshots({s("c1")}, {});
        p.unread.incrementFromMessage(s("c1"), s("m"), s("2026-01-01T10:00:00Z"));
        // The home badge adds notification unread and channel unread: 3 + 1 = 4.
        QCOMPARE(p.page.homeUnreadCount(), 4);

        // Going home selects the newest conversation unless something is selected.
        p.page.goHome();
        QCOMPARE(p.navigation.activeWorkspace(), s("friends"));
        QCOMPARE(p.navigation.selectedConversationId(), std::optional<QString>(s("new")));
        p.navigation.setSelectedConversationId(s("old"));
        // With "old" already selected, goHome keeps it instead of moving to the newest
        // conversation.
        p.page.goHome();
        QCOMPARE(p.navigation.selectedConversationId(), std::optional<QString>(s("old")));
    }

    void openDirectMessage()
    {
        Page p;
        p.openAtlas();
        p.friends.applyOverview(QJsonObject{{s("friends"), QJsonArray{QJsonObject{
            {s("userId"), s("f1")}, {s("displayName"), s("Friend")}, {s("directConversationId"), s("d1")}}}}});
        // f1 is a friend with the direct conversation d1, so the id passed as the second argument
        // is not used.
        p.page.openDirectMessage(s("f1"), s("ignored"));
        QCOMPARE(p.navigation.selectedConversationId(), std::optional<QString>(s("d1")));
        // x is not a friend, so the given conversation id d2 is opened.
        p.page.openDirectMessage(s("x"), s("d2"));
        QCOMPARE(p.navigation.selectedConversationId(), std::optional<QString>(s("d2")));
        p.workspace.setMembers(s("s1"), {member("stranger", "Stranger")});
        // The stranger has no conversation, so no id is selected. A direct contact is built from
        // their member entry instead, so the first message can start one.
        p.page.openDirectMessage(s("stranger"));
        QVERIFY(!p.navigation.selectedConversationId());
        QVERIFY(p.navigation.selectedDirectContact());
        QCOMPARE(p.navigation.selectedDirectContact()->value(s("displayName")).toString(), s("Stranger"));
        QCOMPARE(p.navigation.activeWorkspace(), s("friends"));
    }

    void openNotification()
    {
        Page p;
        p.openAtlas();
        p.navigation.setActiveWorkspace(s("friends"));
        // A server not in the list opens nothing.
        QVERIFY(test::awaitTask(p.page.openNotificationItem(QJsonObject{{s("serverId"), s("s9")}})));
        QCOMPARE(p.navigation.activeWorkspace(), s("friends"));

        // The server is reopened (the server workspace was not shown), its channel picked and
        // the message queued to jump to.
        p.recording.replies.insert(s("/servers/s1/channels"),
                                   ApiReply::success(QJsonArray{channel("c1", "text"), channel("c2", "text")}));
        const QJsonObject item{{s("serverId"), s("s1")}, {s("channelId"), s("c2")}, {s("messageId"), s("m7")}};
        QVERIFY(test::awaitTask(p.page.openNotificationItem(item)));
        QCOMPARE(p.navigation.activeWorkspace(), s("server"));
        QCOMPARE(p.workspace.activeChannelId(), s("c2"));
        const auto jump = p.messages.pendingJumpTargetValue().value<JumpTarget>();
        // The jump target carries server, channel, message and the source "notification".
        QCOMPARE(jump, (JumpTarget{s("s1"), s("c2"), s("m7"), s("notification")}));

        // A conversation: selected at once, then its summary stored.
        p.recording.replies.insert(s("/conversations/d1"), ApiReply::success(QJsonObject{{s("id"), s("d1")}}));
        // The conversation is selected first, and then its summary is fetched and stored.
        QVERIFY(test::awaitTask(p.page.openNotificationItem(QJsonObject{{s("conversationId"), s("d1")}})));
        QCOMPARE(p.navigation.activeWorkspace(), s("friends"));
        QCOMPARE(p.navigation.selectedConversationId(), std::optional<QString>(s("d1")));
        QVERIFY(p.conversations.summaries().contains(s("d1")));
    }

    void loadMoreMembersOnlyWithCursor()
    {
        Page p;
        p.openAtlas();
        // With no directory page loaded there is no cursor, so nothing is requested.
        QVERIFY(test::awaitTask(p.page.loadNextMembers(s("s1"))));
        QVERIFY(p.recording.requests.isEmpty());
        // The page holds nextCursor "k2", so the next load sends a request.
        p.workspace.setMemberDirectoryPage(s("s1"), QJsonObject{{s("members"), QJsonArray{member("u1", "A")}},
                                                                {s("nextCursor"), s("k2")}});
        ApiError error = ApiError::fromReply(500, {});
        p.recording.replies.insert(s("/servers/s1/members/directory"), ApiReply{{}, error});
        // The task still gives a true result when the request fails with 500. The loading flag is
        // cleared and an error toast shown.
        QVERIFY(test::awaitTask(p.page.loadNextMembers(s("s1"))));
        QCOMPARE(p.paths(), QStringList{s("GET /servers/s1/members/directory")});
        QVERIFY(!p.workspace.memberDirectoryStateOf(s("s1")).loading);
        QCOMPARE(p.lastToast("type"), s("error"));
    }

    void blockAndGroup()
    {
        Page p;
        QCOMPARE(test::awaitTask(p.page.setBlocked(s("u5"), true)), std::optional<bool>(true));
        // Blocking posts the block and then refreshes friends. The toast names the user by id
        // because no display name is known for u5.
        QCOMPARE(p.paths(), (QStringList{s("POST /friends/blocks"), s("GET /friends")}));
        QCOMPARE(p.lastToast(), i18n::translate(s("app.page.blocked"), {{s("name"), s("u5")}}));

        p.recording.requests.clear();
        p.page.openGroupDialog();
        p.recording.replies.insert(s("/conversations/group"),
                                   ApiReply::success(QJsonObject{{s("id"), s("g1")}, {s("type"), s("group")}}));
        // A name of only whitespace is left out of the body entirely, so only memberUserIds is
        // sent.
        QCOMPARE(test::awaitTask(p.page.submitGroup({s("u2"), s("u3")}, s("  "))), std::optional<bool>(true));
        QCOMPARE(p.recording.requests.first().body->toObject(),
                 (QJsonObject{{s("memberUserIds"), QJsonArray{s("u2"), s("u3")}}}));
        QVERIFY(!p.page.groupDialogOpen());
        QCOMPARE(p.navigation.selectedConversationId(), std::optional<QString>(s("g1")));
        // The new group's voice participants are loaded once for g1.
        QCOMPARE(p.voiceActions.calls, QStringList{s("participants g1")});
        QCOMPARE(p.lastToast(), i18n::translate(s("app.page.groupCreated")));
    }

    void joinInviteAlreadyMemberOpensServer()
    {
        Page p;
        p.openAtlas();
        p.navigation.setActiveWorkspace(s("friends"));
        // A 409 with the code invites.already_member is handled as success. The invite is then
        // fetched to learn its server, which is opened.
        ApiError conflict = ApiError::fromReply(409, R"({"code":"invites.already_member"})");
        p.recording.replies.insert(s("/invites/abc/join"), ApiReply{{}, conflict});
        p.recording.replies.insert(s("/invites/abc"), ApiReply::success(QJsonObject{{s("serverId"), s("s1")}}));
        QCOMPARE(test::awaitTask(p.page.acceptInvite(s("abc"))), std::optional<bool>(true));
        QCOMPARE(p.navigation.activeWorkspace(), s("server"));
        QCOMPARE(p.workspace.activeServerId(), s("s1"));
        // s1 was already listed, so opening it does not add a duplicate.
        QCOMPARE(p.workspace.servers().size(), 1);
        QCOMPARE(p.lastToast(), i18n::translate(s("app.invite.alreadyOpened")));
        // Known already: fetched only as part of the server's own load.
        QCOMPARE(p.paths().count(s("GET /servers/s1")), 1);
    }

    void memberListsLoadedForServersThatInvite()
    {
        Page p;
        const QJsonObject plain{{s("id"), s("sA")}, {s("name"), s("A")}};
        // Only sB has CreateInvites, so only its member list is loaded up front.
        const QJsonObject inviting{{s("id"), s("sB")}, {s("name"), s("B")},
                                   {s("currentUserPermissions"), QJsonArray{s("ViewChannels"), s("CreateInvites")}}};
        p.recording.replies.insert(s("/servers"), ApiReply::success(QJsonArray{plain, inviting}));
        p.recording.replies.insert(s("/servers/sB/members"), ApiReply::success(QJsonArray{member("u2", "Deniz")}));
        // With hold set, every initial request is recorded before any is answered, which shows
        // they go out in parallel.
        p.recording.hold = true;
        p.page.load();
        // The four loads (the centre is three calls) all go out before any is answered.
        QStringList initial = p.paths();
        initial.sort();
        // Six paths: servers, friends, conversations, and three notification calls (list, channel
        // tag counts, unread count).
        QCOMPARE(initial, (QStringList{s("GET /conversations"), s("GET /friends"), s("GET /notifications"),
                                       s("GET /notifications/channel-tag-counts"),
                                       s("GET /notifications/unread-count"), s("GET /servers")}));
        p.recording.hold = false;
        p.recording.release();
        QTRY_VERIFY(!p.page.loading());
        // With nothing else selected, the first listed server, sA, is opened.
        QCOMPARE(p.workspace.activeServerId(), s("sA"));
        // Then the first server's nine.
        const QStringList firstServer = p.paths().filter(QRegularExpression(s("^GET /servers/sA(/|$)")));
        // Opening sA sends nine requests under /servers/sA; any change in that load changes this
        // count.
        QCOMPARE(firstServer.size(), 9);
        QCOMPARE(p.paths().count(s("GET /servers/sB/members")), 1);
        QCOMPARE(p.workspace.members().value(s("sB")).size(), 1);
        // A later change of the list loads only what is missing.
        p.workspace.addServer(QJsonObject{{s("id"), s("sC")}, {s("currentUserPermissions"), QJsonArray{s("CreateInvites")}}});
        // Adding sC, which has CreateInvites, loads only its members; sB's list is not fetched
        // again.
        QTRY_COMPARE(p.paths().count(s("GET /servers/sC/members")), 1);
        QCOMPARE(p.paths().count(s("GET /servers/sB/members")), 1);
        QVERIFY(!p.paths().contains(s("GET /servers/sD/members")));
    }

    // An invite joined at sign-in opens its server while the initial load is on its way,
    // and the service may list servers from before the join: the invited server stays
    // listed and open, the first server is not opened over it.
    void serverOpenedDuringInitialLoadStaysOpen()
    {
        Page p;
        p.recording.replies.insert(s("/servers"), ApiReply::success(QJsonArray{QJsonObject{{s("id"), s("s1")}},
                                                                                QJsonObject{{s("id"), s("s2")}}}));
        p.recording.hold = true;
        auto load = p.page.load();
        // Waits until the conversations request is out, so the initial load has started and is
        // blocked on held replies.
        QTRY_VERIFY(p.paths().contains(s("GET /conversations")));

        // An invite joined meanwhile adds and opens a server that the held server list does not
        // include.
        p.workspace.addServer(QJsonObject{{s("id"), s("invited")}});
        p.workspace.setActiveServer(s("invited"));
        p.recording.hold = false;
        p.recording.release();
        QVERIFY(test::awaitTask(std::move(load)));

        QCOMPARE(p.workspace.activeServerId(), s("invited"));
        QStringList ids;
        for (const QJsonObject &server : p.workspace.servers())
            ids << server.value(s("id")).toString();
        // The service's servers come first and the invited one is kept after them.
        QCOMPARE(ids, (QStringList{s("s1"), s("s2"), s("invited")}));
        // s1's channels are never requested, so the first server was not opened over the invited
        // one.
        QVERIFY(!p.paths().contains(s("GET /servers/s1/channels")));
        QVERIFY(!p.page.loading());
    }

    // Signed out while the initial load was on its way: its replies land in reset stores
    // and must leave them empty.
    void initialLoadAfterSignOutWritesNothing()
    {
        Page p;
        p.recording.replies.insert(s("/servers"), ApiReply::success(QJsonArray{QJsonObject{{s("id"), s("s1")}}}));
        p.recording.replies.insert(
            s("/friends"), ApiReply::success(QJsonObject{{s("friends"), QJsonArray{member("u2", "Deniz")}}}));
        p.recording.replies.insert(s("/conversations"),
                                   ApiReply::success(QJsonArray{QJsonObject{{s("id"), s("dm1")}, {s("type"), s("direct")}}}));
        p.recording.hold = true;
        auto load = p.page.load();
        QTRY_VERIFY(p.paths().contains(s("GET /conversations")));

        // Advancing the recording session marks the earlier requests as belonging to an ended
        // session. The stores are reset as sign-out does.
        p.recording.session.advance(); // sign-out: the session ends, the stores are reset
        p.friends.reset();
        p.conversations.reset();
        p.workspace.reset();
        QVERIFY(test::awaitTask(p.page.unload()));
        // The held replies are released only after unload, so they arrive for the ended session.
        p.recording.release();
        QVERIFY(test::awaitTask(std::move(load)));
        // Gives any queued continuations 20 ms to run before the stores are checked.
        QTest::qWait(20);

        QVERIFY(p.friends.friends().isEmpty());
        QVERIFY(!p.friends.overviewLoaded());
        QVERIFY(p.conversations.summaries().isEmpty());
        QVERIFY(p.workspace.servers().isEmpty());
        // No voice participants are loaded for the conversation in the discarded reply.
        QVERIFY(!p.voiceActions.calls.contains(s("participants dm1")));
    }

    void stopResetsNotificationsAndHub()
    {
        Page p(true);
        p.session.signIn(test::jwtExpiringIn(3600));
        p.session.server.setHandler([](const test::RecordedRequest &request) -> std::optional<test::ScriptedResponse> {
            if (request.path == QLatin1String("/api/servers"))
                return test::ScriptedResponse::json(500, QJsonObject{});
            // A nonzero unread count (2) makes the reset to 0 after unload visible.
            if (request.path == QLatin1String("/api/notifications/unread-count"))
                return test::ScriptedResponse::json(200, QJsonObject{{s("count"), 2}});
            return test::ScriptedResponse::json(200, QJsonArray{});
        });
        QVERIFY(test::awaitTask(p.page.load()));
        QVERIFY(p.notifications.hydrated());
        QVERIFY(test::awaitTask(p.page.unload()));
        QVERIFY(!p.page.started());
        // unload clears the notification store's loaded flag and count and leaves the hub
        // disconnected.
        QVERIFY(!p.notifications.hydrated());
        QCOMPARE(p.notifications.unreadCount(), 0);
        QCOMPARE(p.hubStatus.status(), s("disconnected"));
    }
};

QTEST_GUILESS_MAIN(TestWorkspacePage)
#include "test_workspace_page.moc"
