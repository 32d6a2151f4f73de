/*
 * Exercises HubEvents, which dispatches realtime hub events by name to the workspace, message,
 * conversation, friends, voice, notification and auth stores bundled in HubEventsRig. Fixture
 * signs a session in and scripts a loopback service that answers the reloads the handlers start,
 * so tests can check both the stores and the requests recorded there. Most tests feed one payload
 * through rig->deliver, or a raw argument array through events.handle. They then check stores,
 * recorded voice actions, offered notifications and toasts. QTRY and short qWait calls cover
 * handlers that reload asynchronously, and two tests go through a real hub connection to FakeHub.
 */
#include "client/api/json_read.h"
#include "client/i18n/translate.h"
#include "client/realtime/hub_connection.h"
#include "support/await_task.h"
#include "support/fake_hub.h"
#include "support/session_fixture.h"
#include "support/test_tokens.h"
#include "hub_events_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

const QString me = QStringLiteral("6f1c2e0a-1b2c-4d5e-8f90-0123456789ab"); // the user of makeAuthReply

// Online member entry with no roles, in the shape the presence, mute and profile handlers update.
QJsonObject member(const QString &userId, const QString &name = QStringLiteral("Someone"))
{
    return QJsonObject{{"userId", userId}, {"displayName", name}, {"status", "online"}, {"roleIds", QJsonArray{}}};
}

QJsonObject channel(const QString &id, const QString &serverId, const QString &type)
{
    return QJsonObject{{"id", id}, {"serverId", serverId}, {"type", type}, {"name", id}};
}

// A channel message with a default creation time; a later time is passed where a second message
// must come after the first.
QJsonObject message(const QString &id, const QString &channelId, const QString &authorId,
                    const QString &createdAt = QStringLiteral("2026-12-15T10:00:00Z"))
{
    return QJsonObject{{"id", id},
                       {"channelId", channelId},
                       {"authorId", authorId},
                       {"authorDisplayName", "Author"},
                       {"content", "hello"},
                       {"createdAt", createdAt}};
}

QJsonObject conversationMessage(const QString &id, const QString &conversationId, const QString &authorId)
{
    return QJsonObject{{"id", id}, {"conversationId", conversationId}, {"authorId", authorId},
                       {"authorDisplayName", "Author"}, {"content", "hi"}, {"createdAt", "2026-12-15T10:00:00Z"}};
}

// A user_tagged, unread notification from another user. Members in extra replace the base ones:
// for example, {"actor":{"userId":me}} turns it into the user's own action, and {"isRead":true}
// marks it read.
QJsonObject notification(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject record{{"id", id},
                       {"type", "user_tagged"},
                       {"title", "Mention"},
                       {"body", "hello"},
                       {"isRead", false},
                       {"createdAt", "2026-12-15T10:00:00Z"},
                       {"actor", QJsonObject{{"userId", "u-actor"}, {"displayName", "Actor"}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// Reads one member from each record; a record without that member contributes an empty string.
QStringList idsOf(const RecordList &records, const QString &key = QStringLiteral("id"))
{
    QStringList ids;
    for (const QJsonObject &record : records)
        ids.append(record.value(key).toString());
    return ids;
}

// The body the friends reload returns: the given friends, online, with the request and block lists
// empty.
QJsonObject friendsOverview(const QStringList &friendIds)
{
    QJsonArray friends;
    for (const QString &id : friendIds)
        friends.append(QJsonObject{{"userId", id}, {"displayName", id}, {"status", "online"}});
    return QJsonObject{{"friends", friends},
                       {"incomingRequests", QJsonArray{}},
                       {"outgoingRequests", QJsonArray{}},
                       {"blockedUsers", QJsonArray{}},
                       {"blockedByUsers", QJsonArray{}}};
}

// A session over a scripted service that answers the reloads the handlers start.
struct Fixture {
    SessionFixture session;
    // Held by pointer so droppedServerIsLeftOnTheHub can rebuild it with hub options after the
    // fixture exists.
    std::unique_ptr<HubEventsRig> rig;
    // What the scripted /api/friends returns; tests reassign it before a delivery so they can see
    // the reload land.
    QJsonObject friends = friendsOverview({"u-friend-reloaded"});
    // Status for /api/friends; 500 makes the reload fail.
    int friendsStatus = 200;

    Fixture()
    {
        session.signIn(jwtExpiringIn(3600));
        // Routes by path alone; paths not listed here get 404.
        session.server.setHandler([this](const RecordedRequest &request) -> std::optional<ScriptedResponse> {
            const QString path = request.path;
            if (path == "/api/friends")
                return ScriptedResponse::json(friendsStatus, friends);
            // The conversation id is the fourth '/'-section of the path, e.g.
            // /api/conversations/dm-4 gives dm-4. Any conversation reload therefore yields a
            // summary with the requested id.
            if (path.startsWith("/api/conversations/"))
                return ScriptedResponse::json(200, QJsonObject{{"id", path.section('/', 3, 3)},
                                                               {"type", "direct"},
                                                               {"name", "Reloaded"},
                                                               {"members", QJsonArray{}}});
            if (path == "/api/notifications/read")
                return ScriptedResponse{204, {}};
            if (path == "/api/servers/s1")
                return ScriptedResponse::json(200, QJsonObject{{"id", "s1"}, {"name", "Renamed"}});
            if (path == "/api/servers/s1/channels")
                return ScriptedResponse::json(200, QJsonArray{channel("t1", "s1", "text"), channel("v1", "s1", "voice")});
            if (path == "/api/servers/s1/members/directory")
                return ScriptedResponse::json(200, QJsonObject{{"members", QJsonArray{}}, {"nextCursor", QJsonValue()}});
            // Remaining s1 paths answer with an empty array, so every request of a server reload
            // gets a reply.
            if (path.startsWith("/api/servers/s1/"))
                return ScriptedResponse::json(200, QJsonArray{});
            return ScriptedResponse{404, {}};
        });
        // Built after sign-in and after the handler is set, so the rig starts from a signed-in
        // session whose reloads are already answered.
        rig = std::make_unique<HubEventsRig>(session.session, session.storage, session.apiBase);
    }

    // Two servers with channels and members; s1 active on t1; the user sits in voice v1.
    void seedWorkspace()
    {
        WorkspaceStore &ws = rig->workspace;
        ws.setServers({QJsonObject{{"id", "s1"}, {"name", "One"}}, QJsonObject{{"id", "s2"}, {"name", "Two"}}});
        ws.setChannels("s1", {channel("t1", "s1", "text"), channel("v1", "s1", "voice")});
        ws.setChannels("s2", {channel("t2", "s2", "text")});
        // The user comes first in both servers, so index 0 is the user's own entry and index 1 is
        // u2; later tests index these directly.
        ws.setMembers("s1", {member(me, "Me"), member("u2", "Bea")});
        ws.setMembers("s2", {member(me, "Me"), member("u2", "Bea")});
        // The directory page holds u2 alone, which the presence test reads at index 0.
        ws.setMemberDirectoryPage("s1", QJsonObject{{"members", QJsonArray{member("u2", "Bea")}}});
        ws.setActiveServer("s1");
    }

    int requestsTo(const QString &path) const { return int(session.server.requestsTo(path).size()); }
};

} // namespace

class TestHubEvents : public QObject {
    Q_OBJECT
private slots:
    // Two halves: the event table is complete and free of duplicates, and a frame arriving on a
    // real connection reaches its handler.
    void everyEventHasOneHandlerAttachedBeforeStart()
    {
        const QStringList names = HubEvents::eventNames();
        // 33 names and as many distinct ones, so no event name is registered twice.
        QCOMPARE(names.size(), 33);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 33);

        // Through a real connection: an event arriving on the wire reaches its handler.
        Fixture f;
        FakeHub hub;
        QVERIFY(hub.listening());
        // One NewMessage invocation sent right after the handshake, ended by the record separator
        // that the JSON hub protocol uses to frame messages.
        hub.afterHandshake = QJsonDocument(QJsonObject{{"type", 1},
                                                       {"target", "NewMessage"},
                                                       {"arguments", QJsonArray{message("m1", "t1", "u2")}}})
                                 .toJson(QJsonDocument::Compact)
            + '\x1e';
        HubConnectionOptions options;
        options.url = hub.url();
        options.accessTokenFactory = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("t"); };
        HubConnection connection(options);
        // Attached before start, since the frame arrives straight after the handshake and would
        // otherwise find no handler.
        f.rig->events.attach(connection);
        const auto started = awaitTask(connection.start());
        QVERIFY(started && !*started);
        // QTRY because the frame is read asynchronously after start returns.
        QTRY_COMPARE(idsOf(f.rig->channelMessages.messagesOf("t1")), QStringList{"m1"});
    }

    void malformedArgumentsChangeNothing_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QJsonArray>("arguments");
        // Common payload members, each set to a JSON type that does not fit it, e.g. a numeric id,
        // a text isMuted or a numeric timedOutUntil.
        const QJsonObject wrongTypes{{"id", 1},          {"userId", 5},           {"channelId", QJsonArray{}},
                                     {"serverId", QJsonObject{}}, {"conversationId", true}, {"messageId", QJsonValue()},
                                     {"fromChannelId", 3}, {"toChannelId", false},  {"isMuted", "yes"},
                                     {"isTextMuted", 1},  {"isActive", "true"},    {"timedOutUntil", 12},
                                     {"action", 7},       {"status", QJsonArray{}}, {"reactions", "many"},
                                     {"actorUserId", 9},  {"displayName", 4}};
        // Six argument shapes; their names label the rows, e.g. "ServerRemoved, text".
        const QList<std::pair<const char *, QJsonArray>> shapes{
            {"no argument", QJsonArray{}},
            {"null", QJsonArray{QJsonValue()}},
            {"number", QJsonArray{42}},
            {"text", QJsonArray{"ServerRemoved"}},
            {"list", QJsonArray{QJsonArray{"s1"}}},
            {"wrong member types", QJsonArray{wrongTypes}},
        };
        // These read no argument, or read absent numbers as 0; their own tests cover them.
        const QStringList readNothing{"FriendshipUpdated", "UserBlockUpdated", "PlatformAccessRevoked",
                                      "NotificationCountsUpdated"};
        // Each remaining event gets every shape: 29 events times 6 shapes.
        for (const QString &event : HubEvents::eventNames()) {
            if (readNothing.contains(event))
                continue;
            for (const auto &[shape, arguments] : shapes)
                QTest::addRow("%s, %s", qPrintable(event), shape) << event << arguments;
        }
        // NotificationCountsUpdated gets only the five shapes without an object, since an object
        // with missing counts reads them as 0 and so does change the counts.
        for (const auto &[shape, arguments] : shapes) {
            if (!arguments.isEmpty() && arguments.first().isObject())
                continue;
            QTest::addRow("NotificationCountsUpdated, %s", shape) << QStringLiteral("NotificationCountsUpdated")
                                                                  << arguments;
        }
    }

    // Whatever the malformed payload, no store signals a change, no request goes out, no voice
    // action or offer is made, and the session stays signed in.
    void malformedArgumentsChangeNothing()
    {
        QFETCH(QString, event);
        QFETCH(QJsonArray, arguments);
        Fixture f;
        f.seedWorkspace();
        // Voice, viewport and workspace are set up so a handler acting on a bad payload would have
        // state to change: a voice leave, an unread bump or a dropped server.
        f.rig->voice.setActiveChannel("v1");
        f.rig->unread.setViewportState("t1", false);
        ChangeCounter changes;
        // changes records the name of each signal that watchAll hooks it to; the failure message
        // lists them.
        f.rig->watchAll(changes);

        f.rig->events.handle(event, arguments);
        QTest::qWait(50); // any reload would have left by now

        QVERIFY2(changes.count() == 0, qPrintable(changes.fired().join(", ")));
        QCOMPARE(f.session.server.requests().size(), 0);
        QCOMPARE(f.rig->voiceActions.calls, QStringList{});
        QCOMPARE(f.rig->offered.size(), 0);
        QVERIFY(f.rig->auth.isAuthenticated());
    }

    void unknownEventIsIgnored()
    {
        Fixture f;
        ChangeCounter changes;
        f.rig->watchAll(changes);
        f.rig->events.handle("SomethingNew", QJsonArray{QJsonObject{{"serverId", "s1"}}});
        QCOMPARE(changes.count(), 0);
    }

    // --- channel messages ---

    void newMessageCountsUnreadOnlyWhenUnseen_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("viewport");
        QTest::addColumn<bool>("atBottom");
        QTest::addColumn<int>("unread");
        QTest::newRow("mine, elsewhere") << me << "t2" << true << 0;
        QTest::newRow("mine, scrolled up in it") << me << "t1" << false << 0;
        QTest::newRow("other, reading it at the bottom") << "u2" << "t1" << true << 0;
        QTest::newRow("other, scrolled up in it") << "u2" << "t1" << false << 1;
        QTest::newRow("other, in another channel") << "u2" << "t2" << true << 1;
        QTest::newRow("other, no channel shown") << "u2" << "" << false << 1;
    }

    void newMessageCountsUnreadOnlyWhenUnseen()
    {
        QFETCH(QString, author);
        QFETCH(QString, viewport);
        QFETCH(bool, atBottom);
        QFETCH(int, unread);
        Fixture f;
        // The viewport is set before delivery, since the count is decided when the message
        // arrives.
        f.rig->unread.setViewportState(viewport, atBottom);

        f.rig->deliver("NewMessage", message("m1", "t1", author));

        QCOMPARE(idsOf(f.rig->channelMessages.messagesOf("t1")), QStringList{"m1"});
        QCOMPARE(f.rig->unread.counts().value("t1"), unread);
        // With an unread message, the first-unread pointer is set to that message.
        if (unread)
            QCOMPARE(f.rig->unread.firstUnreadMessageId().value("t1"), QStringLiteral("m1"));
    }

    // The duplicate m1 is dropped from both the list and the count, so the count is 2 rather than
    // 3, and the first unread stays m1.
    void repeatedNewMessageIsListedAndCountedOnce()
    {
        Fixture f;
        f.rig->deliver("NewMessage", message("m1", "t1", "u2"));
        f.rig->deliver("NewMessage", message("m1", "t1", "u2"));
        f.rig->deliver("NewMessage", message("m2", "t1", "u2", "2026-12-15T10:01:00Z"));
        QCOMPARE(idsOf(f.rig->channelMessages.messagesOf("t1")), (QStringList{"m1", "m2"}));
        QCOMPARE(f.rig->unread.counts().value("t1"), 2);
        QCOMPARE(f.rig->unread.firstUnreadMessageId().value("t1"), QStringLiteral("m1"));
    }

    void messageEditsReactionsAndDeletions()
    {
        Fixture f;
        ChannelMessageStore &channel = f.rig->channelMessages;
        ConversationStore &conversations = f.rig->conversations;
        f.rig->deliver("NewMessage", message("m1", "t1", "u2"));
        f.rig->deliver("NewMessage", message("m2", "t1", "u2"));
        f.rig->deliver("ConversationMessageCreated", conversationMessage("c-m1", "c1", "u2"));
        // Conversation messages are deduplicated by id the same way, leaving c-m1 and c-m2.
        f.rig->deliver("ConversationMessageCreated", conversationMessage("c-m1", "c1", "u2"));
        f.rig->deliver("ConversationMessageCreated", conversationMessage("c-m2", "c1", "u2"));
        QCOMPARE(idsOf(conversations.messagesOf("c1")), (QStringList{"c-m1", "c-m2"}));

        QJsonObject edited = message("m1", "t1", "u2");
        edited.insert("content", "edited");
        f.rig->deliver("MessageUpdated", edited);
        // An edit for an id not in the list is not inserted.
        f.rig->deliver("MessageUpdated", message("m-unknown", "t1", "u2")); // not added
        // A reaction list mixing an object with a plain string; only the object survives in the
        // stored message.
        const QJsonArray reactions{QJsonObject{{"emoji", "👍"}, {"count", 2}}, "not a reaction"};
        f.rig->deliver("MessageReactionUpdated", QJsonObject{{"channelId", "t1"}, {"messageId", "m1"}, {"reactions", reactions}});
        f.rig->deliver("MessageDeleted", QJsonObject{{"channelId", "t1"}, {"messageId", "m2"}});
        QCOMPARE(idsOf(channel.messagesOf("t1")), QStringList{"m1"});
        const QJsonObject stored = channel.messagesOf("t1").first();
        QCOMPARE(stored.value("content").toString(), QStringLiteral("edited"));
        QCOMPARE(stored.value("reactions").toArray(), (QJsonArray{reactions.first()}));

        QJsonObject editedInConversation = conversationMessage("c-m1", "c1", "u2");
        editedInConversation.insert("content", "edited");
        f.rig->deliver("ConversationMessageUpdated", editedInConversation);
        f.rig->deliver("ConversationMessageReactionUpdated",
                       QJsonObject{{"conversationId", "c1"}, {"messageId", "c-m1"}, {"reactions", QJsonArray{}}});
        // Conversation edits, reactions and deletions behave like the channel ones, and an empty
        // reaction list replaces the old one.
        f.rig->deliver("ConversationMessageDeleted", QJsonObject{{"conversationId", "c1"}, {"messageId", "c-m2"}});
        QCOMPARE(idsOf(conversations.messagesOf("c1")), QStringList{"c-m1"});
        QCOMPARE(conversations.messagesOf("c1").first().value("content").toString(), QStringLiteral("edited"));
        QCOMPARE(conversations.messagesOf("c1").first().value("reactions").toArray(), QJsonArray{});
    }

    // Typing entries keep only channelId, userId, username and displayName. Conversation typing is
    // stored under the conversation id but still with a channelId member, and a missing
    // displayName becomes an empty string.
    void typingShowsOnlyTheEntryTexts()
    {
        Fixture f;
        f.rig->deliver("TypingStarted", QJsonObject{{"channelId", "t1"}, {"userId", "u2"}, {"username", "bea"},
                                                   {"displayName", "Bea"}, {"extra", "dropped"}});
        f.rig->deliver("ConversationTypingStarted",
                       QJsonObject{{"conversationId", "c1"}, {"userId", "u3"}, {"username", "cem"}});
        const QJsonObject typing = f.rig->hubStatus.typing();
        QCOMPARE(typing.value("t1").toArray(),
                 (QJsonArray{QJsonObject{{"channelId", "t1"}, {"userId", "u2"}, {"username", "bea"}, {"displayName", "Bea"}}}));
        QCOMPARE(typing.value("c1").toArray(),
                 (QJsonArray{QJsonObject{{"channelId", "c1"}, {"userId", "u3"}, {"username", "cem"}, {"displayName", ""}}}));
    }

    // --- presence, profiles and friends ---

    void presenceReachesEveryServerAndFriends()
    {
        Fixture f;
        f.seedWorkspace();
        f.rig->friends.applyOverview(friendsOverview({"u2"}));

        f.rig->deliver("PresenceChanged", QJsonObject{{"userId", "u2"}, {"status", "dnd"}});
        for (const QString &server : {QStringLiteral("s1"), QStringLiteral("s2")})
            QCOMPARE(f.rig->workspace.members().value(server).at(1).value("status").toString(), QStringLiteral("dnd"));
        QCOMPARE(f.rig->workspace.memberDirectory().value("s1").at(0).value("status").toString(), QStringLiteral("dnd"));

        f.rig->deliver("FriendPresenceChanged", QJsonObject{{"userId", "u2"}, {"status", "away on holiday"}});
        QCOMPARE(f.rig->friends.friends().at(0).value("status").toString(), QStringLiteral("offline"));
        QCOMPARE(f.rig->workspace.members().value("s2").at(1).value("status").toString(), QStringLiteral("offline"));
    }

    // An empty username does not overwrite the stored one, and a payload without a username leaves
    // it as it was.
    void profileUpdateReachesEveryStore_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QJsonValue>("username");
        QTest::addColumn<QString>("expectedUsername"); // in the workspace member entry
        QTest::newRow("me, with username") << me << QJsonValue("newname") << "newname";
        QTest::newRow("me, empty username kept") << me << QJsonValue("") << "old";
        QTest::newRow("someone else, no username") << "u2" << QJsonValue(QJsonValue::Undefined) << "old";
    }

    void profileUpdateReachesEveryStore()
    {
        QFETCH(QString, user);
        QFETCH(QJsonValue, username);
        QFETCH(QString, expectedUsername);
        Fixture f;
        HubEventsRig &r = *f.rig;
        QJsonObject memberRecord = member(user, "Old");
        memberRecord.insert("username", "old");
        r.workspace.setServers({QJsonObject{{"id", "s1"}}});
        r.workspace.setMembers("s1", {memberRecord});
        // A message by the user and a reply quoting the user, so the author fields and the quoted
        // author are both checked.
        QJsonObject byUser = message("m1", "t1", user);
        r.channelMessages.appendMessage(byUser);
        QJsonObject reply = message("m2", "t1", "u9");
        reply.insert("replyTo", QJsonObject{{"authorId", user}, {"authorDisplayName", "Old"}});
        r.channelMessages.appendMessage(reply);
        r.friends.applyOverview(friendsOverview({user}));
        r.conversations.upsertConversationSummary(
            QJsonObject{{"id", "c1"},
                        {"members", QJsonArray{QJsonObject{{"userId", user}, {"displayName", "Old"}}}},
                        {"lastMessage", conversationMessage("cm1", "c1", user)}});
        // The user is also seeded as a friend, as a conversation member, as the author of its last
        // message and as a voice participant, so a single delivery has to reach each of these
        // stores.
        r.voice.upsertChannelParticipant("v1", QJsonObject{{"userId", user}, {"displayName", "Old"}});

        QJsonObject payload{{"userId", user}, {"displayName", "New Name"}, {"avatarUrl", "https://cdn.test/a.png"}};
        if (!username.isUndefined())
            payload.insert("username", username);
        r.deliver("UserProfileUpdated", payload);

        const QJsonObject stored = r.workspace.members().value("s1").first();
        QCOMPARE(stored.value("displayName").toString(), QStringLiteral("New Name"));
        QCOMPARE(stored.value("avatarUrl").toString(), QStringLiteral("https://cdn.test/a.png"));
        QCOMPARE(stored.value("username").toString(), expectedUsername);
        const RecordList messages = r.channelMessages.messagesOf("t1");
        QCOMPARE(messages.at(0).value("authorDisplayName").toString(), QStringLiteral("New Name"));
        QCOMPARE(messages.at(0).value("authorAvatarUrl").toString(), QStringLiteral("https://cdn.test/a.png"));
        QCOMPARE(messages.at(1).value("replyTo").toObject().value("authorDisplayName").toString(), QStringLiteral("New Name"));
        QCOMPARE(r.friends.friends().first().value("displayName").toString(), QStringLiteral("New Name"));
        const QJsonObject summary = r.conversations.summaries().value("c1");
        QCOMPARE(summary.value("members").toArray().first().toObject().value("displayName").toString(), QStringLiteral("New Name"));
        QCOMPARE(summary.value("lastMessage").toObject().value("authorDisplayName").toString(), QStringLiteral("New Name"));
        QCOMPARE(r.voice.channelParticipants().value("v1").first().value("displayName").toString(), QStringLiteral("New Name"));

        // The signed-in user and its stored copy change only when the update concerns the user; an
        // empty username keeps the one from makeAuthReply.
        const QJsonObject signedIn = *r.auth.user();
        const QJsonObject storedUser = *f.session.session.readUser();
        if (user == me) {
            QCOMPARE(signedIn.value("displayName").toString(), QStringLiteral("New Name"));
            QCOMPARE(storedUser.value("displayName").toString(), QStringLiteral("New Name"));
            QCOMPARE(signedIn.value("username").toString(), username.toString().isEmpty() ? QStringLiteral("ada") : username.toString());
        } else {
            QVERIFY(signedIn.value("displayName").toString() != QStringLiteral("New Name"));
            QVERIFY(storedUser.value("displayName").toString() != QStringLiteral("New Name"));
        }
    }

    void friendshipEventsReloadFriends()
    {
        Fixture f;
        HubEventsRig &r = *f.rig;
        r.friends.applyOverview(friendsOverview({"u2", "u3"}));

        // Removed at once, before the reload answers.
        r.deliver("FriendshipRemoved", QJsonObject{{"userId", "u2"}});
        QCOMPARE(idsOf(r.friends.friends(), "userId"), QStringList{"u3"});
        // The reload then answers and replaces the list with the scripted friends.
        QTRY_COMPARE(idsOf(r.friends.friends(), "userId"), QStringList{"u-friend-reloaded"});

        f.friends = friendsOverview({"u4"});
        // A directConversationId makes the handler load that conversation as well, so dm-4 appears
        // as a summary.
        r.deliver("FriendshipUpdated", QJsonObject{{"directConversationId", "dm-4"}, {"status", "accepted"}});
        QTRY_COMPARE(idsOf(r.friends.friends(), "userId"), QStringList{"u4"});
        QTRY_VERIFY(r.conversations.summaries().contains("dm-4"));

        // Without a conversation only the friends are reloaded.
        f.session.server.clearRequests();
        r.deliver("FriendshipUpdated", QJsonObject{});
        QTRY_COMPARE(f.requestsTo("/api/friends"), 1);
        // Exactly one request overall, so no conversation was fetched.
        QCOMPARE(f.session.server.requests().size(), 1);

        f.friends = friendsOverview({"u5"});
        // A null argument still triggers the friends reload.
        r.deliver("UserBlockUpdated", QJsonValue());
        QTRY_COMPARE(idsOf(r.friends.friends(), "userId"), QStringList{"u5"});
    }

    void failedFriendsReloadKeepsTheLists()
    {
        Fixture f;
        f.rig->friends.applyOverview(friendsOverview({"u2"}));
        // A failing reload must leave the current friends untouched.
        f.friendsStatus = 500;
        f.rig->deliver("UserBlockUpdated", QJsonObject{});
        QTRY_COMPARE(f.requestsTo("/api/friends"), 1);
        // An extra wait so that a late apply of the failed reply would have shown up.
        QTest::qWait(50);
        QCOMPARE(idsOf(f.rig->friends.friends(), "userId"), QStringList{"u2"});
    }

    // --- servers and moderation ---

    void serverChangesReloadListedServersOnly_data()
    {
        QTest::addColumn<QString>("event");
        for (const char *event : {"ChannelLayoutChanged", "ServerRolesChanged", "ServerMembersChanged", "ServerUpdated"})
            QTest::newRow(event) << QString::fromLatin1(event);
    }

    // Each of these events on a listed server reloads it. The rename comes from the scripted
    // /api/servers/s1, and the whole reload is pinned at nine requests.
    void serverChangesReloadListedServersOnly()
    {
        QFETCH(QString, event);
        Fixture f;
        f.seedWorkspace();
        // An active channel the reloaded list lacks, so the reload must pick another one.
        f.rig->workspace.setActiveChannel("gone");
        f.rig->deliver(event, QJsonObject{{"serverId", "s1"}});
        QTRY_COMPARE(f.rig->workspace.servers().first().value("name").toString(), QStringLiteral("Renamed"));
        QCOMPARE(f.session.server.requests().size(), 9);
        QCOMPARE(f.rig->workspace.activeChannelId(), QStringLiteral("t1")); // repaired

        f.session.server.clearRequests();
        // An id missing from the server list sends nothing.
        f.rig->deliver(event, QJsonObject{{"serverId", "not-mine"}});
        QTest::qWait(50);
        QCOMPARE(f.session.server.requests().size(), 0);
    }

    // Removal always drops s1. A ban drops it only when it is active, concerns the user and is
    // given as a JSON boolean, so a text "true" is ignored.
    void serverRemovalDropsItAndEndsVoiceThere_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("removed") << "ServerRemoved" << QJsonObject{{"serverId", "s1"}} << true;
        QTest::newRow("I am banned") << "ServerBanStateChanged"
                                     << QJsonObject{{"serverId", "s1"}, {"userId", me}, {"isActive", true}} << true;
        QTest::newRow("my ban lifted") << "ServerBanStateChanged"
                                       << QJsonObject{{"serverId", "s1"}, {"userId", me}, {"isActive", false}} << false;
        QTest::newRow("someone else banned") << "ServerBanStateChanged"
                                             << QJsonObject{{"serverId", "s1"}, {"userId", "u2"}, {"isActive", true}}
                                             << false;
        QTest::newRow("ban flag as text") << "ServerBanStateChanged"
                                          << QJsonObject{{"serverId", "s1"}, {"userId", me}, {"isActive", "true"}}
                                          << false;
    }

    void serverRemovalDropsItAndEndsVoiceThere()
    {
        QFETCH(QString, event);
        QFETCH(QJsonObject, payload);
        QFETCH(bool, dropped);
        Fixture f;
        f.seedWorkspace();
        // Voice and workspace both sit in v1 of s1, so dropping s1 must also leave voice and clear
        // the active channel.
        f.rig->voice.setActiveChannel("v1");
        f.rig->workspace.setActiveChannel("v1");

        f.rig->deliver(event, payload);

        QCOMPARE(idsOf(f.rig->workspace.servers()), dropped ? QStringList{"s2"} : (QStringList{"s1", "s2"}));
        QCOMPARE(f.rig->workspace.channels().contains("s1"), !dropped);
        QCOMPARE(f.rig->workspace.activeServerId(), dropped ? QString() : QStringLiteral("s1"));
        QCOMPARE(f.rig->workspace.activeChannelId(), dropped ? QString() : QStringLiteral("v1"));
        // Dropping also clears the active text channel; when s1 is kept, it remains t1 from
        // seedWorkspace.
        QCOMPARE(f.rig->workspace.activeTextChannelId(), dropped ? QString() : QStringLiteral("t1"));
        QCOMPARE(f.rig->voiceActions.calls, dropped ? QStringList{"leave"} : QStringList{});
    }

    // Groups joined before start are joined on the hub; removing a server leaves its channel group
    // and then its server group there.
    void droppedServerIsLeftOnTheHub()
    {
        FakeHub fakeHub;
        fakeHub.answerInvocations = true;
        Fixture f;
        HubServiceOptions options;
        options.connection.url = fakeHub.url();
        f.rig = std::make_unique<HubEventsRig>(f.session.session, f.session.storage, f.session.apiBase, options);
        f.seedWorkspace();
        HubEventsRig &r = *f.rig;
        r.hub.joinServer("s1");
        r.hub.joinServer("s2");
        r.hub.joinChannel("t1");
        QVERIFY(awaitTask(r.hub.startSignalR()));
        QCOMPARE(r.hubStatus.status(), QStringLiteral("connected"));
        // Collects group calls from the fake hub's invocation log as "Target:firstArgument",
        // skipping other invocations.
        const auto groupCalls = [&] {
            QStringList calls;
            for (const QJsonObject &record : fakeHub.records) {
                const QString target = record.value("target").toString();
                if (target.contains("Server") || target.contains("Channel"))
                    calls << target + ":" + record.value("arguments").toArray().first().toString();
            }
            return calls;
        };
        QStringList joins = groupCalls();
        joins.sort(); // servers are joined in no particular order
        QCOMPARE(joins, (QStringList{"JoinChannel:t1", "JoinServer:s1", "JoinServer:s2"}));

        r.deliver("ServerRemoved", QJsonObject{{"serverId", "s1"}});
        // Five group calls: the three joins plus one channel leave and one server leave.
        QTRY_COMPARE(groupCalls().size(), 5);
        // The channel of s1 is left before the server itself, while s2 stays joined.
        QCOMPARE(groupCalls().mid(3), (QStringList{"LeaveChannel:t1", "LeaveServer:s1"}));
        awaitTask(r.hub.stopSignalR());
    }

    // Removing a server other than the active one changes neither the active server and text
    // channel nor voice.
    void removalOfAnotherServerKeepsTheActiveOneAndVoice()
    {
        Fixture f;
        f.seedWorkspace();
        f.rig->voice.setActiveChannel("v1");
        f.rig->deliver("ServerRemoved", QJsonObject{{"serverId", "s2"}});
        QCOMPARE(idsOf(f.rig->workspace.servers()), QStringList{"s1"});
        QCOMPARE(f.rig->workspace.activeServerId(), QStringLiteral("s1"));
        QCOMPARE(f.rig->workspace.activeTextChannelId(), QStringLiteral("t1"));
        QCOMPARE(f.rig->voiceActions.calls, QStringList{});
    }

    void ownMuteStatesAndTimeouts()
    {
        Fixture f;
        f.seedWorkspace();
        HubEventsRig &r = *f.rig;
        // The user's own entry, index 0 in s1 as set by seedWorkspace.
        const auto mine = [&](const char *key) { return r.workspace.members().value("s1").at(0).value(QLatin1String(key)); };

        // With no userId the mute is the user's own, so it updates the own member entry and tells
        // voice to sync.
        r.deliver("ServerMuteStateChanged", QJsonObject{{"serverId", "s1"}, {"isMuted", true}});
        QCOMPARE(mine("isMuted"), QJsonValue(true));
        QCOMPARE(r.voiceActions.calls, QStringList{"sync:s1:muted"});

        // A text mute changes the member entry but adds no voice call, as the final comparison
        // shows.
        r.deliver("ServerTextMuteStateChanged", QJsonObject{{"serverId", "s1"}, {"isTextMuted", true}});
        QCOMPARE(mine("isTextMuted"), QJsonValue(true));

        // Timeouts name a user, here u2 at index 1; a null timedOutUntil then clears the value.
        r.deliver("ServerTimeoutStateChanged",
                  QJsonObject{{"serverId", "s1"}, {"userId", "u2"}, {"timedOutUntil", "2026-12-16T00:00:00Z"}});
        QCOMPARE(r.workspace.members().value("s1").at(1).value("timedOutUntil").toString(), QStringLiteral("2026-12-16T00:00:00Z"));
        r.deliver("ServerTimeoutStateChanged", QJsonObject{{"serverId", "s1"}, {"userId", "u2"}, {"timedOutUntil", QJsonValue()}});
        QVERIFY(r.workspace.members().value("s1").at(1).value("timedOutUntil").toString().isEmpty());

        // Signed out: no member entry to change, but the voice service still hears of it.
        f.session.session.clearStoredSession();
        // Once signed out, the own entry is no longer found, so isMuted stays true while voice
        // still syncs to unmuted.
        r.deliver("ServerMuteStateChanged", QJsonObject{{"serverId", "s1"}, {"isMuted", false}});
        QCOMPARE(mine("isMuted"), QJsonValue(true));
        QCOMPARE(r.voiceActions.calls, (QStringList{"sync:s1:muted", "sync:s1:unmuted"}));
    }

    // A forced move applies only when voice is in fromChannelId; it then joins v9, and a failed
    // join logs a warning and shows an error toast.
    void forcedVoiceMove_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("joinSucceeds");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("toasts");
        QTest::newRow("moved") << "v1" << true << QStringList{"join:v9"} << 0;
        QTest::newRow("move failed") << "v1" << false << QStringList{"join:v9"} << 1;
        QTest::newRow("not in that channel") << "v7" << true << QStringList{} << 0;
    }

    void forcedVoiceMove()
    {
        QFETCH(QString, from);
        QFETCH(bool, joinSucceeds);
        QFETCH(QStringList, calls);
        QFETCH(int, toasts);
        Fixture f;
        f.rig->voice.setActiveChannel("v1");
        f.rig->voiceActions.joinSucceeds = joinSucceeds;
        // ignoreMessage also requires the warning to appear, so the failure row checks that it is
        // logged.
        if (toasts)
            QTest::ignoreMessage(QtWarningMsg, "[signalr] forced voice move failed");
        f.rig->deliver("VoiceChannelMoveRequested", QJsonObject{{"fromChannelId", from}, {"toChannelId", "v9"}});
        QCOMPARE(f.rig->voiceActions.calls, calls);
        QCOMPARE(f.rig->toasts.toasts().size(), toasts);
        if (toasts) {
            const QVariantMap toast = f.rig->toasts.toasts().first().toMap();
            QCOMPARE(toast.value("type").toString(), QStringLiteral("error"));
            QCOMPARE(toast.value("message").toString(), i18n::translate("signalr.voiceMoveFailed"));
        }
    }

    void platformAccessRevokedSignsOut()
    {
        Fixture f;
        QVERIFY(f.rig->auth.isAuthenticated());
        // The event takes no argument, so an empty array is enough; sign-out completes
        // asynchronously, hence QTRY.
        f.rig->events.handle("PlatformAccessRevoked", QJsonArray{});
        QTRY_VERIFY(!f.rig->auth.isAuthenticated());
        // The stored session is removed as well, not just the in-memory state.
        QVERIFY(!f.session.sessionStored());
    }

    // --- notifications ---

    void notificationCreated_data()
    {
        QTest::addColumn<QString>("workspace");    // shown: server or friends
        QTest::addColumn<QJsonObject>("extra");    // members of the notification
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("markedOnService");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("friendsReloaded");
        QTest::newRow("mention elsewhere") << "server" << QJsonObject{{"channelId", "t2"}} << true << false << true << false;
        QTest::newRow("mention in the channel shown") << "server" << QJsonObject{{"channelId", "t1"}} << false << true
                                                      << false << false;
        QTest::newRow("read mention in the channel shown")
            << "server" << QJsonObject{{"channelId", "t1"}, {"isRead", true}} << true << false << true << false;
        QTest::newRow("channel active but the social home shown")
            << "friends" << QJsonObject{{"channelId", "t1"}} << true << false << true << false;
        QTest::newRow("message in the conversation shown")
            << "friends" << QJsonObject{{"type", "conversation_message_received"}, {"conversationId", "c1"}} << false
            << true << false << false;
        QTest::newRow("conversation last shown, now in a server")
            << "server" << QJsonObject{{"type", "conversation_message_received"}, {"conversationId", "c1"}} << true
            << false << true << false;
        QTest::newRow("my own action") << "server"
                                       << QJsonObject{{"channelId", "t2"}, {"actor", QJsonObject{{"userId", me}}}}
                                       << false << false << false << false;
        QTest::newRow("friend request") << "server" << QJsonObject{{"type", "friend_request_received"}} << true << false
                                        << true << true;
        QTest::newRow("friend accepted") << "server" << QJsonObject{{"type", "friend_request_accepted"}} << true
                                         << false << true << true;
        QTest::newRow("carries a friendship") << "server" << QJsonObject{{"type", "system"}, {"friendshipId", "f1"}}
                                              << true << false << true << true;
    }

    void notificationCreated()
    {
        QFETCH(QString, workspace);
        QFETCH(QJsonObject, extra);
        QFETCH(bool, listed);
        QFETCH(bool, markedOnService);
        QFETCH(bool, offered);
        QFETCH(bool, friendsReloaded);
        Fixture f;
        f.seedWorkspace(); // active channel t1
        HubEventsRig &r = *f.rig;
        r.conversations.setActiveConversation("c1");
        r.navigation.setActiveWorkspace(workspace);
        // An older unread one of the same conversation, read together with the new one.
        r.notifications.applyCenterSnapshot({notificationItemFromOld()}, {}, 1);

        r.deliver("NotificationCreated", notification("n1", extra));

        // What should go out is waited for; what should not is given a moment to show up.
        if (markedOnService)
            QTRY_COMPARE(f.requestsTo("/api/notifications/read"), 1);
        // Friend-related rows must send one friends reload, which is awaited like the mark-read
        // request.
        if (friendsReloaded)
            QTRY_COMPARE(f.requestsTo("/api/friends"), 1);
        QTest::qWait(50);
        const QStringList ids = idsOf(r.notifications.notifications());
        QCOMPARE(ids.contains("n1"), listed);
        QCOMPARE(f.requestsTo("/api/notifications/read"), markedOnService ? 1 : 0);
        if (markedOnService) {
            const RecordedRequest request = f.session.server.requestsTo("/api/notifications/read").first();
            QCOMPARE(request.method, QByteArray("POST"));
            // Only n1 is sent, even when the older n0 of the same conversation is marked read
            // locally.
            QCOMPARE(request.json().toObject(), (QJsonObject{{"notificationIds", QJsonArray{"n1"}}}));
            QVERIFY(request.header("Authorization").startsWith("Bearer "));
        }
        QCOMPARE(r.offered.size(), offered ? 1 : 0);
        if (offered)
            QCOMPARE(r.offered.first().value("id").toString(), QStringLiteral("n1"));
        QCOMPARE(f.requestsTo("/api/friends"), friendsReloaded ? 1 : 0);
        // Reading a conversation message also reads the older unread n0 of c1. n0 is the list's
        // last entry, since n1 goes in before it.
        const bool conversationRead = markedOnService && extra.contains("conversationId");
        QCOMPARE(NotificationStore::isUnread(r.notifications.notifications().last()), !conversationRead);
        // Expected unread: 0 when the conversation was read, otherwise n0 plus n1 if n1 was listed
        // unread. For example, "mention elsewhere" gives 2 and "read mention in the channel shown"
        // gives 1.
        QCOMPARE(r.notifications.unreadCount(), conversationRead ? 0 : 1 + (listed && !extra.value("isRead").toBool()));
    }

    // A notification without an id is neither listed nor offered.
    void notificationWithoutIdIsIgnored()
    {
        Fixture f;
        QJsonObject record = notification("x");
        record.remove("id");
        f.rig->deliver("NotificationCreated", record);
        QCOMPARE(f.rig->notifications.notifications().size(), 0);
        QCOMPARE(f.rig->offered.size(), 0);
    }

    // Counts replace the seeded snapshot entirely. The list form drops zero counts, the map form
    // is read by key, and a non-number or negative unreadCount gives 0 with no tagged channels.
    void notificationCountsReplaceTheService_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QStringList>("taggedChannels");
        QTest::newRow("list of counts") << QJsonObject{{"unreadCount", 7},
                                                       {"channelTagCounts", QJsonArray{QJsonObject{{"channelId", "t1"}, {"count", 2}},
                                                                                       QJsonObject{{"channelId", "t2"}, {"count", 0}}}}}
                                        << 7 << QStringList{"t1"};
        QTest::newRow("map of counts") << QJsonObject{{"unreadCount", 1}, {"channelTagCounts", QJsonObject{{"t2", 3}}}}
                                       << 1 << QStringList{"t2"};
        QTest::newRow("count not a number") << QJsonObject{{"unreadCount", "12"}} << 0 << QStringList{};
        QTest::newRow("negative count") << QJsonObject{{"unreadCount", -4}} << 0 << QStringList{};
    }

    void notificationCountsReplaceTheService()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(int, unread);
        QFETCH(QStringList, taggedChannels);
        Fixture f;
        // Seeded with t9 and 5 so that each row shows these values replaced.
        f.rig->notifications.applyCenterSnapshot({}, {{"t9", 4}}, 5);
        f.rig->deliver("NotificationCountsUpdated", payload);
        QCOMPARE(f.rig->notifications.unreadCount(), unread);
        QCOMPARE(f.rig->notifications.channelTagCounts().keys(), taggedChannels);
    }

    // --- voice occupancy ---

    void voiceOccupancy_data()
    {
        QTest::addColumn<QString>("sessionScope"); // "", channel or conversation
        QTest::addColumn<QString>("sessionRoom");
        QTest::addColumn<bool>("live");            // the live participants change
        QTest::newRow("not in voice") << "" << "" << false;
        QTest::newRow("in that room") << "room" << "r1" << true;
        QTest::newRow("in another room") << "room" << "r2" << false;
        QTest::newRow("same id, other scope") << "other" << "r1" << false;
    }

    void voiceOccupancy()
    {
        QFETCH(QString, sessionScope);
        QFETCH(QString, sessionRoom);
        QFETCH(bool, live);
        // Runs once for channel events and once for conversation events, with a fresh fixture each
        // time.
        for (const bool conversation : {false, true}) {
            Fixture f;
            VoiceStore &voice = f.rig->voice;
            const bool sameScope = sessionScope == "room";
            // Picks the session kind. With conversation events and "room" it is a conversation
            // session; with "other" it is the opposite kind, e.g. a channel session r1 while
            // conversation events arrive.
            if (!sessionScope.isEmpty()) {
                if (conversation == sameScope)
                    voice.setActiveConversation(sessionRoom);
                else
                    voice.setActiveChannel(sessionRoom);
            }
            const QString event = conversation ? "ConversationVoiceStateChanged" : "VoiceStateChanged";
            const QString roomKey = conversation ? "conversationId" : "channelId";
            const auto snapshot = [&] {
                return conversation ? voice.conversationParticipants().value("r1") : voice.channelParticipants().value("r1");
            };

            // avatarUrl 5 is not text, so it is stored as null; the missing displayName falls back
            // to the userId, and the state flags start false.
            f.rig->deliver(event, QJsonObject{{"action", "joined"}, {roomKey, "r1"}, {"userId", "u2"}, {"avatarUrl", 5}});
            QCOMPARE(snapshot(), (RecordList{QJsonObject{{"userId", "u2"}, {"displayName", "u2"}, {"avatarUrl", QJsonValue()},
                                                         {"isMuted", false}, {"isSpeaking", false},
                                                         {"isScreenSharing", false}, {"screenShareLabel", QJsonValue()}}}));
            QCOMPARE(idsOf(voice.participants(), "userId"), live ? QStringList{"u2"} : QStringList{});

            f.rig->deliver(event, QJsonObject{{"action", "joined"}, {roomKey, "r1"}, {"userId", "u3"}, {"displayName", "Cem"}});
            QCOMPARE(snapshot().last().value("displayName").toString(), QStringLiteral("Cem"));
            f.rig->deliver(event, QJsonObject{{"action", "left"}, {roomKey, "r1"}, {"userId", "u2"}});
            QCOMPARE(idsOf(snapshot(), "userId"), QStringList{"u3"});
            QCOMPARE(idsOf(voice.participants(), "userId"), live ? QStringList{"u3"} : QStringList{});
            // An action other than joined also removed u3 here, leaving the room empty.
            f.rig->deliver(event, QJsonObject{{"action", "whatever"}, {roomKey, "r1"}, {"userId", "u3"}});
            QCOMPARE(snapshot(), RecordList{});
        }
    }

    // Names are trimmed; a blank actor becomes the translated unknown name, and a missing
    // conversation name becomes the default label.
    void voicePing_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("label");
        QTest::newRow("names given") << QJsonObject{{"actorDisplayName", "  Bea "}, {"conversationName", "Team"}} << "Bea"
                                     << "Team";
        QTest::newRow("no names") << QJsonObject{{"actorDisplayName", "   "}} << i18n::translate("common.unknown")
                                  << i18n::translate("signalr.voicePingDefaultLabel");
    }

    void voicePing()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(QString, actor);
        QFETCH(QString, label);
        Fixture f;
        payload.insert("conversationId", "c1");
        payload.insert("actorUserId", "u2");
        f.rig->deliver("ConversationVoicePingReceived", payload);
        // The conversation's voice state is refreshed, an info toast invites the user, and the
        // conversation summary is reloaded from the scripted service.
        QCOMPARE(f.rig->voiceActions.calls, QStringList{"refresh:c1"});
        QCOMPARE(f.rig->toasts.toasts().size(), 1);
        const QVariantMap toast = f.rig->toasts.toasts().first().toMap();
        QCOMPARE(toast.value("type").toString(), QStringLiteral("info"));
        QCOMPARE(toast.value("message").toString(),
                 i18n::translate("signalr.voicePingInvite", {{"actor", actor}, {"label", label}}));
        QTRY_VERIFY(f.rig->conversations.summaries().contains("c1"));
    }

    // A ping sent by the user produces no refresh, no toast and no request.
    void ownVoicePingIsIgnored()
    {
        Fixture f;
        f.rig->deliver("ConversationVoicePingReceived", QJsonObject{{"conversationId", "c1"}, {"actorUserId", me}});
        QTest::qWait(50);
        QCOMPARE(f.rig->voiceActions.calls, QStringList{});
        QCOMPARE(f.rig->toasts.toasts().size(), 0);
        QCOMPARE(f.session.server.requests().size(), 0);
    }

private:
    // An older unread conversation notification for c1, seeded into the notification centre before
    // each notificationCreated row.
    static QJsonObject notificationItemFromOld();
};

QJsonObject TestHubEvents::notificationItemFromOld()
{
    return QJsonObject{{"id", "n0"},
                       {"type", "conversation"},
                       {"conversationId", "c1"},
                       {"isRead", false},
                       {"createdAt", "2026-12-14T10:00:00Z"}};
}

QTEST_GUILESS_MAIN(TestHubEvents)
#include "test_hub_events.moc"
