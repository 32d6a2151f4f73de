// The sidebar's actions against the real development service (demo seed): a layout move
// that a fresh client reads back, another user's sidebar following changes through the hub,
// creating, renaming and deleting channels and categories, a rule that takes a channel away
// from another demo user, moving a member between voice channels, and leaving and deleting
// servers.
#include "client/api/json_read.h"
#include "client/api/rest_client.h"
#include "client/api/server_api.h"
#include "client/api/voice_api.h"
#include "client/app/hub_events.h"
#include "client/app/voice_actions.h"
#include "client/realtime/hub_service.h"
#include "client/i18n/language.h"
#include "client/sidebar/channel_rules.h"
#include "client/sidebar/channel_sidebar.h"
#include "client/state/auth_store.h"
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/friends_store.h"
#include "client/state/notification_store.h"
#include "client/state/settings_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_loading.h"
#include "client/state/workspace_store.h"
#include "client/realtime/live_service.h"
#include "client/realtime/live_sign_in.h"
#include "layout_text.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

// Voice as far as the service sees it: joining a channel room, without media.
class RoomOnlyVoice final : public VoiceActions {
public:
    RoomOnlyVoice(RestTransport &rest, VoiceStore &voice) : m_rest(rest), m_voice(voice) {}

    // Clears the store before the service call, so the store shows no channel while the request is
    // out. With no active channel, nothing is sent.
    QCoro::Task<void> leaveVoiceChannel() override
    {
        const QString channelId = m_voice.activeChannelId();
        m_voice.setActiveChannel({});
        if (!channelId.isEmpty())
            co_await voiceApi::leaveChannel(m_rest, channelId);
    }
    // The channel is marked active only after the service accepts the join.
    QCoro::Task<bool> joinVoiceChannel(QString channelId) override
    {
        const ApiReply joined = co_await voiceApi::joinChannel(m_rest, channelId);
        if (!joined.ok())
            co_return false;
        m_voice.setActiveChannel(channelId);
        co_return true;
    }
    QCoro::Task<void> syncServerVoiceMuteState(QString, bool) override { co_return; }
    QCoro::Task<void> refreshConversationVoiceParticipants(QString) override { co_return; }
    QCoro::Task<void> loadConversationVoiceParticipants(QStringList) override { co_return; }

private:
    RestTransport &m_rest;
    VoiceStore &m_voice;
};

// One signed-in client: its stores, loaded from the service, and its sidebar.
struct Client {
    // Members are built in declaration order: session comes before rest and auth, which are made
    // from it. The sidebar and the rules both take load as their reload, so a reload re-reads the
    // server from the service.
    test::SessionFixture session;
    RestClient rest;
    AuthStore auth{session.session, session.storage};
    WorkspaceStore workspace;
    UnreadStore unread;
    NotificationStore notifications;
    VoiceStore voice;
    SettingsStore settings{nullptr};
    FriendsStore friends;
    ToastStore toasts;
    SocialNavigationStore navigation;
    RoomOnlyVoice voiceActions{rest, voice};
    QStringList hubLeaves;
    ChannelSidebar sidebar{ChannelSidebarDependencies{
        rest, workspace, unread, notifications, voice, settings, friends, auth, toasts, navigation, voiceActions,
        [this](const QString &serverId) { hubLeaves << serverId; },
        [this](QString serverId) { return load(serverId); },
        [](QString, QString) -> QCoro::Task<bool> { co_return true; },
        [](QString, bool) -> QCoro::Task<bool> { co_return true; }}};
    ChannelRules rules{ChannelRulesDependencies{rest, workspace, toasts, [this](QString serverId) { return load(serverId); }}};
    // The hub side, once connected.
    HubStatusStore hubStatus;
    ChannelMessageStore channelMessages;
    ConversationStore conversations;
    // Made only by connectHub; until then no hub events reach the stores.
    std::unique_ptr<HubService> hub;
    std::unique_ptr<HubEvents> events;

    Client(test::LiveService &live, const QString &username)
        : session(live.apiBase()), rest(session.session, live.apiBase())
    {
        // Signing in fills the workspace with the user's servers; later tests read them straight
        // after construction.
        test::signInLive(live, username, session, auth, rest, workspace);
    }

    // What the workspace page loads for a server: structure, members, roles, voice occupants.
    QCoro::Task<void> load(QString serverId)
    {
        // Fills the workspace, unread and voice stores for one server.
        co_await loadServerWorkspace(rest, WorkspaceStores{workspace, unread, voice}, serverId);
    }

    void open(const QString &serverId)
    {
        // QVERIFY inside this helper returns only from open, so a failed load leaves the calling
        // test running.
        QVERIFY(test::awaitTask(load(serverId)));
        workspace.setActiveServer(serverId);
        sidebar.rebuildNow();
    }

    // Connects to the hub in the server's group; from then on its events change the stores.
    void connectHub(test::LiveService &live, const QString &serverId)
    {
        // Event handlers are installed and the server's group is joined before the connection
        // starts, so the first events already change the stores. Up to 15 seconds are allowed to
        // connect.
        HubServiceOptions options;
        options.connection.url = QUrl(live.hubUrl());
        hub = std::make_unique<HubService>(session.session, rest, hubStatus, options);
        events = std::make_unique<HubEvents>(HubEventDependencies{
            session.session, rest, *hub, auth, workspace, unread, channelMessages, conversations, notifications,
            friends, voice, toasts, voiceActions, HubEventHooks{}});
        hub->setEventHandlers([this](HubConnection &connection) { events->attach(connection); });
        hub->joinServer(serverId);
        QVERIFY(test::awaitTask(hub->startSignalR(), 15000));
        QCOMPARE(hubStatus.status(), QStringLiteral("connected"));
    }

    // The sidebar's rows as drawn: channel and category names, occupants as "@name".
    QString drawn()
    {
        // Drop slots are left out, occupants are marked with @, and everything else is shown by
        // name.
        QStringList parts;
        for (const QJsonObject &row : sidebar.rows()->records()) {
            const QString kind = json::text(row, u"kind");
            if (kind == u"occupant")
                parts << QLatin1Char('@') + json::text(row, u"name");
            else if (kind != u"slot")
                parts << json::text(row, u"name");
        }
        return parts.join(u' ');
    }

    QString channelNamed(const QString &name) const
    {
        // The first channel of the open server with that name, or empty if there is none.
        for (const QJsonObject &c : workspace.channels().value(sidebar.serverId()))
            if (json::text(c, u"name") == name)
                return recordId(c);
        return {};
    }

    QString serverNamed(bool owned) const
    {
        // The first server whose owner is, or is not, the signed-in user. A signed-in user is
        // required, since auth.user() is dereferenced.
        for (const QJsonObject &server : workspace.servers())
            if ((json::text(server, u"ownerId") == recordId(*auth.user())) == owned)
                return recordId(server);
        return {};
    }

    // "a K(k1 k2) b" of the open server.
    QString order() const
    {
        const QString id = sidebar.serverId();
        return test::describeLayout(workspace.categories().value(id), workspace.channels().value(id));
    }

    bool finish(const char *action)
    {
        // The spy exists only from this call, so this relies on actionFinished coming after the
        // action has returned to the event loop. The isEmpty check also accepts an emission that
        // wait did not report. Only the first emission's name and success flag are judged.
        QSignalSpy finished(&sidebar, &ChannelSidebar::actionFinished);
        const bool ended = finished.wait(10000) || !finished.isEmpty();
        return ended && finished.first().at(0).toString() == QLatin1String(action) && finished.first().at(1).toBool();
    }
};

} // namespace

class TestChannelSidebarLive : public QObject {
    Q_OBJECT
    // A media server address is configured but never dialled: joining a room is all the
    // service needs to keep voice state and send its events.
    test::LiveService m_live{{"--livekit-url", "ws://127.0.0.1:9", "--livekit-key", "devkey", "--livekit-secret",
                              "a-development-secret-of-enough-length"}};

private slots:
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    void layoutMovePersists()
    {
        Client mira(m_live, "mira");
        const QString serverId = mira.serverNamed(true);
        QVERIFY(!serverId.isEmpty());
        mira.open(serverId);
        QVERIFY(mira.sidebar.canReorder());
        const QList<LayoutItem> top = topLevelOrder(mira.workspace.categories().value(serverId),
                                                    mira.workspace.channels().value(serverId));
        QVERIFY(top.size() >= 2);
        const QString before = mira.order();
        // The move's kind string is taken from the item's layout kind.
        QVERIFY(mira.sidebar.moveItem(top.first().kind == LayoutItem::Kind::Category ? "category" : "channel",
                                      top.first().id, {}, int(top.size())));
        QTRY_VERIFY_WITH_TIMEOUT(!mira.sidebar.reordering(), 10000);
        QVERIFY(mira.toasts.toasts().isEmpty());
        const QString after = mira.order();
        QVERIFY(after != before);
        // A client started afresh reads the same order from the service.
        Client again(m_live, "mira");
        again.open(serverId);
        QCOMPARE(again.order(), after);
    }

    void anotherClientFollowsThroughTheHub()
    {
        Client mira(m_live, "mira");
        const QString serverId = mira.serverNamed(true);
        mira.open(serverId);
        Client deniz(m_live, "deniz");
        deniz.open(serverId);
        // Only the second client joins the hub, so its sidebar can change only through hub events.
        deniz.connectHub(m_live, serverId);
        QCOMPARE(deniz.drawn(), mira.drawn());

        // The last top-level item moves to the top.
        const QList<LayoutItem> top = topLevelOrder(mira.workspace.categories().value(serverId),
                                                    mira.workspace.channels().value(serverId));
        const QString before = deniz.drawn();
        // The last top-level item goes to slot 0.
        QVERIFY(mira.sidebar.moveItem(top.last().kind == LayoutItem::Kind::Category ? "category" : "channel",
                                      top.last().id, {}, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!mira.sidebar.reordering(), 10000);
        QVERIFY(mira.drawn() != before);
        QTRY_COMPARE_WITH_TIMEOUT(deniz.drawn(), mira.drawn(), 10000);

        // A new top-level channel at slot 1. The create is followed by a layout write, hence the
        // wait on reordering before comparing.
        mira.sidebar.createChannel("hub-news", "", "text", {}, 1);
        QVERIFY(mira.finish("createChannel"));
        QTRY_VERIFY_WITH_TIMEOUT(!mira.sidebar.reordering(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(deniz.drawn().contains("hub-news"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(deniz.drawn(), mira.drawn(), 10000);

        // A rename with an empty topic; the second client must follow it without any toast.
        mira.sidebar.updateChannel(mira.channelNamed("hub-news"), "hub-notes", "");
        QVERIFY(mira.finish("updateChannel"));
        QTRY_VERIFY_WITH_TIMEOUT(deniz.drawn().contains("hub-notes"), 10000);
        QCOMPARE(deniz.drawn(), mira.drawn());
        QVERIFY(deniz.toasts.toasts().isEmpty());
    }

    void channelsAndCategoriesComeAndGo()
    {
        Client mira(m_live, "mira");
        const QString serverId = mira.serverNamed(true);
        mira.open(serverId);
        // A category created at slot 0 appears first and empty, drawn as id().
        mira.sidebar.createCategory("Ops", 0);
        QVERIFY(mira.finish("createCategory"));
        QTRY_VERIFY_WITH_TIMEOUT(!mira.sidebar.reordering(), 10000);
        QString categoryId;
        for (const QJsonObject &c : mira.workspace.categories().value(serverId))
            if (json::text(c, u"name") == u"Ops")
                categoryId = recordId(c);
        QVERIFY(!categoryId.isEmpty());
        QVERIFY(mira.order().startsWith(categoryId + "()"));

        mira.sidebar.createChannel("ops-log", "Incidents", "text", categoryId, 0);
        QVERIFY(mira.finish("createChannel"));
        QTRY_VERIFY_WITH_TIMEOUT(!mira.sidebar.reordering(), 10000);
        QString channelId;
        for (const QJsonObject &c : mira.workspace.channels().value(serverId))
            if (json::text(c, u"name") == u"ops-log")
                channelId = recordId(c);
        QVERIFY(!channelId.isEmpty());

        mira.sidebar.updateChannel(channelId, "ops-journal", "");
        QVERIFY(mira.finish("updateChannel"));
        // An empty topic is stored as null.
        QTRY_COMPARE(json::text(mira.sidebar.itemRecord("channel", channelId), u"name"), QString("ops-journal"));
        QVERIFY(mira.sidebar.itemRecord("channel", channelId).value("topic").isNull());

        // Deleting the category keeps its channel, at the top level.
        mira.sidebar.deleteCategory(categoryId);
        QVERIFY(mira.finish("deleteCategory"));
        QTRY_VERIFY(mira.sidebar.itemRecord("category", categoryId).isEmpty());
        QCOMPARE(json::text(mira.sidebar.itemRecord("channel", channelId), u"categoryId"), QString());
        mira.sidebar.deleteChannel(channelId);
        QVERIFY(mira.finish("deleteChannel"));
        QTRY_VERIFY(mira.sidebar.itemRecord("channel", channelId).isEmpty());
    }

    void aRuleTakesAChannelAway()
    {
        // kaan holds no role, so an Everyone deny on a channel without rules reaches him; an
        // Administrator (deniz) would still see it.
        Client mira(m_live, "mira");
        const QString serverId = mira.serverNamed(true);
        mira.open(serverId);
        Client kaan(m_live, "kaan");
        kaan.open(serverId);
        // The channel is looked up from the roleless user's side, so it is one that user can see
        // before the rule.
        QString channelId;
        for (const QJsonObject &c : kaan.workspace.channels().value(serverId))
            if (json::text(c, u"name") == u"random")
                channelId = recordId(c);
        QVERIFY(!channelId.isEmpty());
        Client deniz(m_live, "deniz");
        deniz.open(serverId);

        // The first rule is Everyone. ViewChannel is switched off on it and the rules are stored;
        // store yields a success flag that must be true.
        mira.rules.open(serverId, "channel", channelId);
        QTRY_VERIFY_WITH_TIMEOUT(!mira.rules.loading(), 10000);
        QCOMPARE(mira.rules.rules().first().value("targetType").toString(), QString("Everyone"));
        mira.rules.toggle(0, "ViewChannel", false);
        QVERIFY(*test::awaitTask(mira.rules.store(), 10000));

        // After reloading, the roleless user's list lacks the channel, while the other user's
        // sidebar still has its record.
        kaan.open(serverId);
        for (const QJsonObject &c : kaan.workspace.channels().value(serverId))
            QVERIFY(recordId(c) != channelId);
        deniz.open(serverId);
        QVERIFY(!deniz.sidebar.itemRecord("channel", channelId).isEmpty());
    }

    void aMemberMovesBetweenVoiceChannels()
    {
        Client mira(m_live, "mira");
        const QString serverId = mira.serverNamed(true);
        mira.open(serverId);
        // Both clients join the hub, so each one's sidebar follows the other's voice events.
        mira.connectHub(m_live, serverId);
        Client kaan(m_live, "kaan");
        kaan.open(serverId);
        kaan.connectHub(m_live, serverId);
        const QString kaanId = recordId(*kaan.auth.user());
        const QString general = mira.channelNamed("General");
        const QString gaming = mira.channelNamed("Gaming");
        QVERIFY(!general.isEmpty() && !gaming.isEmpty());

        // The member joins General through the service only; no media is involved.
        QVERIFY(*test::awaitTask(kaan.voiceActions.joinVoiceChannel(general), 10000));
        // Occupant rows are identified as occupant:<channel>:<user>.
        const QString inGeneral = "occupant:" + general + ":" + kaanId;
        const QString inGaming = "occupant:" + gaming + ":" + kaanId;
        const auto drawnRow = [&](const QString &rowId) {
            for (const QJsonObject &row : mira.sidebar.rows()->records())
                if (recordId(row) == rowId)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawnRow(inGeneral), 10000);
        QVERIFY(mira.sidebar.canDragMember(kaanId));

        // Nothing moves locally: the service asks kaan's client to move, and the hub's voice
        // events redraw mira's sidebar.
        QVERIFY(!mira.sidebar.moveMember(kaanId, general, general));
        QVERIFY(mira.sidebar.moveMember(kaanId, general, gaming));
        QTRY_VERIFY_WITH_TIMEOUT(drawnRow(inGaming), 10000);
        QVERIFY(!drawnRow(inGeneral));
        // movingUserId holds the member while the move is pending and clears once it is done.
        QTRY_VERIFY_WITH_TIMEOUT(mira.sidebar.movingUserId().isEmpty(), 10000);
        // The service may report kaan in Gaming before kaan's own client has finished moving.
        QTRY_COMPARE_WITH_TIMEOUT(kaan.voice.activeChannelId(), gaming, 10000);
        QVERIFY(mira.toasts.toasts().isEmpty());
        QVERIFY(kaan.toasts.toasts().isEmpty());

        // A drop that lands after the member left: the service's refusal reaches the user and
        // the pending mark clears.
        QVERIFY(test::awaitTask(kaan.voiceActions.leaveVoiceChannel(), 10000));
        QTRY_VERIFY_WITH_TIMEOUT(!drawnRow(inGaming), 10000);
        // The drop is still accepted locally after the member has left. The service refuses it,
        // which produces exactly one toast.
        QVERIFY(mira.sidebar.moveMember(kaanId, gaming, general));
        QTRY_COMPARE_WITH_TIMEOUT(mira.toasts.toasts().size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(mira.sidebar.movingUserId().isEmpty(), 10000);
        QVERIFY(!drawnRow(inGeneral));
    }

    void leaveOneServerDeleteAnOwnedOne()
    {
        Client mira(m_live, "mira");
        // The first server this user does not own, which they can only leave.
        const QString other = mira.serverNamed(false);
        QVERIFY(!other.isEmpty());
        mira.open(other);
        QVERIFY(!mira.sidebar.isOwner());
        mira.sidebar.leaveOrDeleteServer();
        QVERIFY(mira.finish("leaveServer"));
        // The hub leave callback ran once, with that server.
        QCOMPARE(mira.hubLeaves, QStringList{other});
        Client reread(m_live, "mira");
        for (const QJsonObject &server : reread.workspace.servers())
            QVERIFY(recordId(server) != other);

        // A new server is created through the API and added to the store by hand so open can find
        // it. As its owner, the same action now deletes it.
        const ApiReply created = *test::awaitTask(serverApi::create(mira.rest, "Scratch"));
        QVERIFY(created.ok());
        const QString scratch = recordId(created.body.toObject());
        mira.workspace.addServer(created.body.toObject());
        mira.open(scratch);
        QVERIFY(mira.sidebar.isOwner());
        mira.sidebar.leaveOrDeleteServer();
        QVERIFY(mira.finish("deleteServer"));
        Client last(m_live, "mira");
        for (const QJsonObject &server : last.workspace.servers())
            QVERIFY(recordId(server) != scratch);
    }
};

QTEST_GUILESS_MAIN(TestChannelSidebarLive)
#include "test_channel_sidebar_live.moc"
