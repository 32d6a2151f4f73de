// The sidebar's actions against the real development service (demo seed): a layout move
// that a fresh client reads back, creating, renaming and deleting channels and categories,
// a rule that takes a channel away from another demo user, and leaving and deleting servers.
#include "client/api/json_read.h"
#include "client/api/rest_client.h"
#include "client/api/server_api.h"
#include "client/app/voice_actions.h"
#include "client/i18n/language.h"
#include "client/sidebar/channel_rules.h"
#include "client/sidebar/channel_sidebar.h"
#include "client/state/auth_store.h"
#include "client/state/friends_store.h"
#include "client/state/notification_store.h"
#include "client/state/settings_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"
#include "client/realtime/live_service.h"
#include "layout_text.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

class NoVoice final : public VoiceActions {
public:
    QCoro::Task<void> leaveVoiceChannel() override { co_return; }
    QCoro::Task<bool> joinVoiceChannel(QString) override { co_return true; }
    QCoro::Task<void> syncServerVoiceMuteState(QString, bool) override { co_return; }
    QCoro::Task<void> refreshConversationVoiceParticipants(QString) override { co_return; }
    QCoro::Task<void> loadConversationVoiceParticipants(QStringList) override { co_return; }
};

// One signed-in client: its stores, loaded from the service, and its sidebar.
struct Client {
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
    NoVoice noVoice;
    QStringList hubLeaves;
    ChannelSidebar sidebar{ChannelSidebarDependencies{
        rest, workspace, unread, notifications, voice, settings, friends, auth, toasts, navigation, noVoice,
        [this](const QString &serverId) { hubLeaves << serverId; },
        [this](QString serverId) { return load(serverId); },
        [](QString, QString) -> QCoro::Task<bool> { co_return true; },
        [](QString, bool) -> QCoro::Task<bool> { co_return true; }}};
    ChannelRules rules{ChannelRulesDependencies{rest, workspace, toasts, [this](QString serverId) { return load(serverId); }}};

    Client(test::LiveService &live, const QString &username)
        : session(live.apiBase()), rest(session.session, live.apiBase())
    {
        const QJsonObject reply = live.signIn(username);
        session.session.storeSession(reply);
        auth.setAuth(reply.value("user").toObject(), reply.value("accessToken").toString(),
                     reply.value("refreshToken").toString());
        const ApiReply servers = *test::awaitTask(serverApi::getAll(rest));
        workspace.setServers(json::objects(servers.body));
    }

    QCoro::Task<void> load(QString serverId)
    {
        const ApiReply server = co_await serverApi::getServer(rest, serverId);
        if (server.ok())
            workspace.updateServer(server.body.toObject());
        const ApiReply categories = co_await serverApi::getChannelCategories(rest, serverId);
        const ApiReply channels = co_await serverApi::getChannels(rest, serverId);
        workspace.setCategories(serverId, json::objects(categories.body));
        workspace.setChannels(serverId, json::objects(channels.body));
    }

    void open(const QString &serverId)
    {
        QVERIFY(test::awaitTask(load(serverId)));
        workspace.setActiveServer(serverId);
        sidebar.rebuildNow();
    }

    QString serverNamed(bool owned) const
    {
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
        QSignalSpy finished(&sidebar, &ChannelSidebar::actionFinished);
        const bool ended = finished.wait(10000) || !finished.isEmpty();
        return ended && finished.first().at(0).toString() == QLatin1String(action) && finished.first().at(1).toBool();
    }
};

} // namespace

class TestChannelSidebarLive : public QObject {
    Q_OBJECT
    test::LiveService m_live;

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

    void channelsAndCategoriesComeAndGo()
    {
        Client mira(m_live, "mira");
        const QString serverId = mira.serverNamed(true);
        mira.open(serverId);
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
        QString channelId;
        for (const QJsonObject &c : kaan.workspace.channels().value(serverId))
            if (json::text(c, u"name") == u"random")
                channelId = recordId(c);
        QVERIFY(!channelId.isEmpty());
        Client deniz(m_live, "deniz");
        deniz.open(serverId);

        mira.rules.open(serverId, "channel", channelId);
        QTRY_VERIFY_WITH_TIMEOUT(!mira.rules.loading(), 10000);
        QCOMPARE(mira.rules.rules().first().value("targetType").toString(), QString("Everyone"));
        mira.rules.toggle(0, "ViewChannel", false);
        QVERIFY(*test::awaitTask(mira.rules.store(), 10000));

        kaan.open(serverId);
        for (const QJsonObject &c : kaan.workspace.channels().value(serverId))
            QVERIFY(recordId(c) != channelId);
        deniz.open(serverId);
        QVERIFY(!deniz.sidebar.itemRecord("channel", channelId).isEmpty());
    }

    void leaveOneServerDeleteAnOwnedOne()
    {
        Client mira(m_live, "mira");
        const QString other = mira.serverNamed(false);
        QVERIFY(!other.isEmpty());
        mira.open(other);
        QVERIFY(!mira.sidebar.isOwner());
        mira.sidebar.leaveOrDeleteServer();
        QVERIFY(mira.finish("leaveServer"));
        QCOMPARE(mira.hubLeaves, QStringList{other});
        Client reread(m_live, "mira");
        for (const QJsonObject &server : reread.workspace.servers())
            QVERIFY(recordId(server) != other);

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
