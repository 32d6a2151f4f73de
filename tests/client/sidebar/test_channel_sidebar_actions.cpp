// The sidebar's actions against the real stores, with a recording transport: what each
// sends, what it writes at once, and what it shows when the service refuses.
#include "client/api/recording_transport.h"

#include "client/api/json_read.h"
#include "client/app/voice_actions.h"
#include "client/i18n/language.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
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

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

// Stands in for voice. Leaving writes "leave voice" to the shared log so its order against the hub
// leave can be checked, and every other call succeeds at once. log must be set before any leave;
// World's constructor does this.
class RecordingVoice final : public VoiceActions {
public:
    QStringList *log = nullptr;
    QCoro::Task<void> leaveVoiceChannel() override
    {
        *log << QStringLiteral("leave voice");
        co_return;
    }
    QCoro::Task<bool> joinVoiceChannel(QString) override { co_return true; }
    QCoro::Task<void> syncServerVoiceMuteState(QString, bool) override { co_return; }
    QCoro::Task<void> refreshConversationVoiceParticipants(QString) override { co_return; }
    QCoro::Task<void> loadConversationVoiceParticipants(QStringList) override { co_return; }
};

// Turns a JSON array literal into records.
RecordList parse(const char *text) { return json::objects(QJsonDocument::fromJson(text).array()); }

// One signed-in user, with real stores wired into a real sidebar and a recording transport in
// place of the network. Members are built in declaration order, so every store, and the log, that
// the sidebar holds a reference to is declared above it.
struct World {
    testing::RecordingTransport rest;
    MemoryKeyValueStorage secrets, storage, perRun;
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    WorkspaceStore workspace;
    UnreadStore unread;
    NotificationStore notifications;
    VoiceStore voice;
    SettingsStore settings{nullptr};
    FriendsStore friends;
    ToastStore toasts;
    SocialNavigationStore navigation;
    RecordingVoice voiceActions;
    QStringList log; // hub, voice and reload steps, in order
    // The callbacks after the stores log a hub leave as "hub leave s1" and a reload as "reload
    // s1". The last two always report success.
    ChannelSidebar sidebar{ChannelSidebarDependencies{
        rest, workspace, unread, notifications, voice, settings, friends, auth, toasts, navigation, voiceActions,
        [this](const QString &serverId) { log << QStringLiteral("hub leave ") + serverId; },
        [this](QString serverId) -> QCoro::Task<void> {
            log << QStringLiteral("reload ") + serverId;
            co_return;
        },
        [](QString, QString) -> QCoro::Task<bool> { co_return true; },
        [](QString, bool) -> QCoro::Task<bool> { co_return true; }}};

    // owner picks whose id goes into ownerId. The permission list is the same either way, so a
    // non-owner World can still reorder until a test takes the permissions away.
    explicit World(bool owner = true)
    {
        voiceActions.log = &log;
        // i18n reads this World's settings. The destructor clears that pointer so it never
        // outlives the store.
        i18n::useSettingsStore(&settings);
        settings.setLocalePreference(QStringLiteral("en"));
        auth.setAuth(QJsonObject{{"id", "me"}, {"username", "me"}, {"displayName", "Me"}}, "access", "refresh");
        workspace.setServers({QJsonObject{{"id", "s1"}, {"name", "Studio"}, {"ownerId", owner ? "me" : "them"},
                                          {"currentUserPermissions", QJsonArray{"ManageChannelOrder", "CreateChannels",
                                                                                "EditChannels", "DeleteChannels"}}}});
        workspace.setCategories("s1", parse(R"([{"id": "K", "name": "Team", "position": 1}])"));
        // Top level: a 0, K 1, b 2. K holds k1 at 0 and the voice channel v at 1.
        workspace.setChannels("s1", parse(R"([
            {"id": "a", "name": "a", "type": "text", "position": 0, "categoryId": null},
            {"id": "b", "name": "b", "type": "text", "position": 2, "categoryId": null},
            {"id": "k1", "name": "k1", "type": "text", "position": 0, "categoryId": "K"},
            {"id": "v", "name": "v", "type": "voice", "position": 1, "categoryId": "K"}])"));
        workspace.setActiveServer("s1");
        sidebar.rebuildNow();
    }

    ~World() { i18n::useSettingsStore(nullptr); }

    QStringList requestLines() const
    {
        QStringList lines;
        // One "METHOD path" line per recorded request, in the order they were sent.
        for (const ApiRequest &r : rest.requests)
            lines << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
        return lines;
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &toast : toasts.toasts())
            texts << toast.toMap().value("message").toString();
        return texts;
    }
    // id -> "category/position" as stored now.
    QString placeOf(const QString &id) const
    {
        // Channels are searched before categories. A top-level channel and a category both read
        // "/n", because their category text is empty. An unknown id gives an empty string.
        for (const QJsonObject &c : workspace.channels().value("s1"))
            if (recordId(c) == id)
                return json::text(c, u"categoryId") + QLatin1Char('/') + QString::number(json::integer(c, u"position"));
        for (const QJsonObject &c : workspace.categories().value("s1"))
            if (recordId(c) == id)
                return QStringLiteral("/") + QString::number(json::integer(c, u"position"));
        return {};
    }
};

// An error reply with the given status and a fixed body whose message is "No". A toast showing
// other text shows that the sidebar uses its own wording.
ApiReply failure(int status) { return ApiReply::failure(ApiError::fromReply(status, R"({"code":"nope","message":"No"})")); }

} // namespace

class TestChannelSidebarActions : public QObject {
    Q_OBJECT
private slots:
    // Pins the system language so the toast texts compared below are English on any machine.
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    void reorderIsWrittenAtOnceAndSentWhole()
    {
        World w;
        // hold keeps every reply back until release(), so the stores can be read while the layout
        // request is still open.
        w.rest.hold = true;
        QVERIFY(w.sidebar.moveItem("channel", "b", "K", 0));
        // Written before the service answers.
        QCOMPARE(w.placeOf("b"), QString("K/0"));
        // Moving b to the head of K pushes k1 to 1. The top level, without b, becomes a 0, K 1.
        QCOMPARE(w.placeOf("k1"), QString("K/1"));
        QCOMPARE(w.placeOf("K"), QString("/1"));
        QVERIFY(w.sidebar.reordering());
        QCOMPARE(w.requestLines(), QStringList{"PUT /servers/s1/channels/layout"});
        // The body is the whole layout: the one category and all four channels.
        const QJsonObject body = w.rest.requests.first().body->toObject();
        QCOMPARE(body.value("categories").toArray().size(), 1);
        QCOMPARE(body.value("channels").toArray().size(), 4);
        // A second move while the first is in flight is dropped, and so is a keyboard move.
        QVERIFY(!w.sidebar.moveItem("channel", "a", "", 2));
        QVERIFY(!w.sidebar.moveItemBy("channel", "a", 1));
        // Only the first move reached the transport.
        QCOMPARE(w.rest.requests.size(), 1);
        w.rest.release();
        QTRY_VERIFY(!w.sidebar.reordering());
        QVERIFY(w.toastTexts().isEmpty());
        // A successful reorder neither shows a toast nor reloads.
        QVERIFY(w.log.isEmpty());
    }

    void failedReorderShowsTheFixedTextAndReloads()
    {
        World w;
        // The toast shows the client's own sentence, not the service's "No", and the reload
        // callback runs once.
        w.rest.replies.insert("/servers/s1/channels/layout", failure(400));
        QVERIFY(w.sidebar.moveItem("category", "K", "", 0));
        QTRY_COMPARE(w.log, QStringList{"reload s1"});
        QCOMPARE(w.toastTexts(), QStringList{"The channel order could not be saved."});
        QVERIFY(!w.sidebar.reordering());
    }

    void refusedMovesSendNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("category");
        // Categories cannot nest, unknown ids are refused, and only the kinds channel and category
        // can be moved. None of these sends a request.
        QTest::newRow("category into category") << "category" << "K" << "K";
        QTest::newRow("unknown channel") << "channel" << "zz" << "";
        QTest::newRow("unknown kind") << "role" << "a" << "";
    }
    void refusedMovesSendNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, category);
        World w;
        QVERIFY(!w.sidebar.moveItem(kind, id, category, 0));
        QVERIFY(w.rest.requests.isEmpty());
    }

    void withoutTheRightNothingMoves()
    {
        World w(false);
        QJsonObject server = w.workspace.servers().first();
        // Not the owner and without ManageChannelOrder, so reordering and dragging the other
        // member are both off.
        server.insert("currentUserPermissions", QJsonArray{"CreateChannels"});
        w.workspace.updateServer(server);
        w.sidebar.rebuildNow();
        QVERIFY(!w.sidebar.canReorder());
        QVERIFY(!w.sidebar.moveItem("channel", "a", "", 3));
        QVERIFY(!w.sidebar.canDragMember("them"));
        QVERIFY(w.rest.requests.isEmpty());
    }

    void newChannelLandsInItsSlot()
    {
        World w;
        // The created record says position 5, but the sidebar then sends a layout that puts it at
        // slot 1 of K, and that slot is what the store keeps.
        w.rest.replies.insert("/servers/s1/channels",
                              ApiReply::success(QJsonObject{{"id", "new"}, {"name", "new"}, {"type", "voice"},
                                                            {"categoryId", "K"}, {"position", 5}}));
        QSignalSpy finished(&w.sidebar, &ChannelSidebar::actionFinished);
        // Between k1 and v.
        w.sidebar.createChannel("  new  ", QString(130, QLatin1Char('t')), "voice", "K", 1);
        // Two requests: the create, then the layout PUT.
        QTRY_COMPARE(w.rest.requests.size(), 2);
        const QJsonObject sent = w.rest.requests[0].body->toObject();
        QCOMPARE(sent.value("name").toString(), QString("new"));
        QCOMPARE(sent.value("topic").toString().size(), 120);
        QCOMPARE(sent.value("categoryId").toString(), QString("K"));
        QCOMPARE(w.requestLines()[1], QString("PUT /servers/s1/channels/layout"));
        QCOMPARE(w.placeOf("k1"), QString("K/0"));
        QCOMPARE(w.placeOf("new"), QString("K/1"));
        QCOMPARE(w.placeOf("v"), QString("K/2"));
        // actionFinished carries the action name and whether it succeeded.
        QCOMPARE(finished.first().at(0).toString(), QString("createChannel"));
        QVERIFY(finished.first().at(1).toBool());
    }

    void failedCreationKeepsTheDialogOpen()
    {
        World w;
        // A 409 on category creation: finished reports failure, a toast explains it, and no layout
        // request follows.
        w.rest.replies.insert("/servers/s1/channels/categories", failure(409));
        QSignalSpy finished(&w.sidebar, &ChannelSidebar::actionFinished);
        w.sidebar.createCategory("Ops", 0);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!finished.first().at(1).toBool());
        QCOMPARE(w.toastTexts(), QStringList{"The category could not be created."});
        QCOMPARE(w.rest.requests.size(), 1);
    }

    void deletingACategoryReloads_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    // Whether the delete is accepted or refused, exactly one DELETE goes out. Only acceptance
    // triggers the reload, and only refusal shows a toast.
    void deletingACategoryReloads()
    {
        QFETCH(bool, fails);
        World w;
        if (fails)
            w.rest.replies.insert("/servers/s1/channels/categories/K", failure(403));
        QSignalSpy finished(&w.sidebar, &ChannelSidebar::actionFinished);
        w.sidebar.deleteCategory("K");
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(w.requestLines(), QStringList{"DELETE /servers/s1/channels/categories/K"});
        QCOMPARE(finished.first().at(1).toBool(), !fails);
        QCOMPARE(w.log, fails ? QStringList{} : QStringList{"reload s1"});
        QCOMPARE(w.toastTexts(), fails ? QStringList{"The category could not be deleted."} : QStringList{});
    }

    void leavingEndsVoiceFirst()
    {
        World w(false);
        // With a voice channel active, leaving ends voice before the hub leave, as the log order
        // shows. It then drops the server from the store and returns navigation to friends.
        w.voice.setActiveChannel("v");
        QSignalSpy finished(&w.sidebar, &ChannelSidebar::actionFinished);
        w.sidebar.leaveOrDeleteServer();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toString(), QString("leaveServer"));
        QCOMPARE(w.log, (QStringList{"leave voice", "hub leave s1"}));
        QCOMPARE(w.requestLines(), QStringList{"DELETE /servers/s1/membership"});
        QVERIFY(w.workspace.servers().isEmpty());
        QCOMPARE(w.navigation.activeWorkspace(), QString("friends"));
        QCOMPARE(w.toastTexts(), QStringList{"You left the server"});
    }

    void failedDeleteKeepsTheServer()
    {
        World w(true);
        // The owner's path deletes the server instead. On a 500 the server stays in the store and
        // the hub is never left.
        w.rest.replies.insert("/servers/s1", failure(500));
        QSignalSpy finished(&w.sidebar, &ChannelSidebar::actionFinished);
        w.sidebar.leaveOrDeleteServer();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toString(), QString("deleteServer"));
        QVERIFY(!finished.first().at(1).toBool());
        QCOMPARE(w.requestLines(), QStringList{"DELETE /servers/s1"});
        QCOMPARE(w.workspace.servers().size(), 1);
        QVERIFY(w.log.isEmpty());
        QCOMPARE(w.toastTexts(), QStringList{"The server could not be deleted."});
    }

    void aLayoutReplyAfterSignOutWritesNothing()
    {
        World w;
        w.rest.hold = true;
        w.rest.replies.insert("/servers/s1/channels/layout", failure(500));
        QVERIFY(w.sidebar.moveItem("channel", "a", "", 3));
        // Moves the transport's session on between sending and the reply, as a sign-out does. The
        // failure reply that arrives afterwards must write nothing.
        w.rest.session.advance();
        w.rest.release();
        // Lets the released reply be delivered before checking that no toast or reload came of it.
        QTest::qWait(20);
        QVERIFY(w.toastTexts().isEmpty());
        QVERIFY(w.log.isEmpty());
    }

    void ruleEditing()
    {
        using namespace rules_edit;
        // Everyone first, even when the service sends none.
        const RecordList fetched = parse(R"([
            {"targetType": "Role", "targetRoleId": "r1", "targetUserId": null,
             "allowPermissions": ["SendMessages"], "denyPermissions": []},
            {"targetType": "Everyone", "targetRoleId": null, "targetUserId": null,
             "allowPermissions": [], "denyPermissions": ["ViewChannel"]}])");
        // The Everyone rule is moved to the front with its deny list intact.
        QCOMPARE(json::text(everyoneFirst(fetched).first(), u"targetType"), QString("Everyone"));
        QCOMPARE(json::texts(everyoneFirst(fetched).first(), u"denyPermissions"), QStringList{"ViewChannel"});
        // With nothing fetched, an empty Everyone rule is made.
        const RecordList none = everyoneFirst({});
        QCOMPARE(none.size(), 1);
        QCOMPARE(json::text(none.first(), u"targetType"), QString("Everyone"));

        // Allow and deny exclude each other; switching off leaves both off.
        QJsonObject rule = none.first();
        // true adds the permission to allow. false on an allowed permission moves it to deny.
        // false again on a denied one clears it, so the sequence ends with the permission in
        // neither list.
        rule = toggled(rule, "Speak", true);
        rule = toggled(rule, "Speak", false);
        QCOMPARE(json::texts(rule, u"allowPermissions"), QStringList{});
        QCOMPARE(json::texts(rule, u"denyPermissions"), QStringList{"Speak"});
        rule = toggled(rule, "Speak", false);
        QCOMPARE(json::texts(rule, u"denyPermissions"), QStringList{});

        // A target with a rule gets no second one; empty rules are not sent.
        RecordList rules = everyoneFirst(fetched);
        // r1 already has a rule, so none is added. The Member rule for u9 is new and empty.
        QVERIFY(!withRule(rules, "Role", "r1"));
        const auto added = withRule(rules, "Member", "u9");
        QVERIFY(added);
        QCOMPARE(added->size(), 3);
        // Empty rules are dropped, so the new Member rule is not sent and two remain. Each sent
        // object has exactly these five keys, which QJsonObject lists in sorted order.
        const RecordList sent = toSend(*added);
        QCOMPARE(sent.size(), 2);
        for (const QJsonObject &s : sent) {
            QCOMPARE(s.keys(), (QStringList{"allowPermissions", "denyPermissions", "targetRoleId", "targetType",
                                            "targetUserId"}));
        }
        QVERIFY(toSend(everyoneFirst({})).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChannelSidebarActions)
#include "test_channel_sidebar_actions.moc"
