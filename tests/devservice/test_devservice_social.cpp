/*
 * Tests friends, blocks, conversations and notifications for three users who share one
 * ServiceHarness and are registered once in initTestCase. QtTest runs the slots in declaration
 * order, and the last one depends on the earlier ones: notificationCentre counts the notifications
 * bob received from the friend request and the conversation message. A HubClient connected with a
 * user's token waits for named real-time events, and eventArgument reads their payload, so tests
 * check both the HTTP result and what the other side is pushed.
 */
#include "hub_client.h"

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// Friends, blocks, conversations and the notification centre.
class TestDevserviceSocial : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceHarness> harness;
    // Tokens and ids come from the registration responses.
    QString aliceToken, bobToken, carolToken, aliceId, bobId, carolId;

private slots:
    void initTestCase()
    {
        harness = std::make_unique<ServiceHarness>();
        const QJsonObject alice = harness->registerUser("alice");
        const QJsonObject bob = harness->registerUser("bob");
        const QJsonObject carol = harness->registerUser("carol");
        aliceToken = tokenOf(alice);
        bobToken = tokenOf(bob);
        carolToken = tokenOf(carol);
        aliceId = idOf(alice);
        bobId = idOf(bob);
        carolId = idOf(carol);
    }

    void friendRequests()
    {
        // Bob connects before alice sends the request so its events can be caught.
        HubClient bob(*harness);
        QVERIFY(bob.connect(bobToken));
        // Requesting yourself is 400, an unknown user is 404, and a repeat of a pending request is
        // 409.
        QCOMPARE(harness->request("POST", "/friends/requests", QJsonObject{{"targetUserId", aliceId}}, aliceToken).status, 400);
        QCOMPARE(harness->request("POST", "/friends/requests", QJsonObject{{"targetUserId", "nobody"}}, aliceToken).status, 404);
        const HttpResult sent = harness->request("POST", "/friends/requests", QJsonObject{{"targetUserId", bobId}}, aliceToken);
        QCOMPARE(sent.status, 201);
        QCOMPARE(harness->request("POST", "/friends/requests", QJsonObject{{"targetUserId", bobId}}, aliceToken).status, 409);
        // Bob must be pushed a friend-request notification and then a friendship update.
        QCOMPARE(eventArgument(bob.waitForEvent("NotificationCreated")).value("type").toString(), "friend_request_received");
        bob.waitForEvent("FriendshipUpdated");

        const QJsonObject overview = harness->request("GET", "/friends", {}, bobToken).object();
        // Bob's incoming request carries the same friendshipId that alice got back when sending.
        const QString friendshipId = overview.value("incomingRequests").toArray()[0].toObject().value("friendshipId").toString();
        QCOMPARE(friendshipId, sent.object().value("friendshipId").toString());
        QCOMPARE(harness->request("GET", "/friends/search?q=bob", {}, aliceToken).array()[0].toObject().value("relationshipState").toString(), "outgoing");
        // Only the addressee accepts; only the requester cancels.
        QCOMPARE(harness->request("POST", "/friends/requests/" + friendshipId + "/accept", {}, aliceToken).status, 404);
        QCOMPARE(harness->request("DELETE", "/friends/requests/" + friendshipId, {}, bobToken).status, 404);
        QCOMPARE(harness->request("POST", "/friends/requests/" + friendshipId + "/accept", {}, bobToken).status, 200);
        // After acceptance, each side sees the other as a friend.
        QCOMPARE(harness->request("GET", "/friends", {}, aliceToken).object().value("friends").toArray()[0].toObject().value("userId").toString(), bobId);
        QCOMPARE(harness->request("GET", "/friends/search?q=ali", {}, bobToken).array()[0].toObject().value("relationshipState").toString(), "friends");
        // Removing a friend pushes bob an event naming alice, and alice's friend list ends up
        // empty.
        QCOMPARE(harness->request("DELETE", "/friends/" + aliceId, {}, bobToken).status, 204);
        QCOMPARE(eventArgument(bob.waitForEvent("FriendshipRemoved")).value("userId").toString(), aliceId);
        QCOMPARE(harness->request("GET", "/friends", {}, aliceToken).object().value("friends").toArray().size(), 0);
    }

    void blocks()
    {
        // While alice blocks carol, carol can neither send a friend request nor open a direct
        // message, and her overview lists alice as blocking her.
        QCOMPARE(harness->request("POST", "/friends/blocks", QJsonObject{{"targetUserId", carolId}}, aliceToken).status, 201);
        QCOMPARE(harness->request("POST", "/friends/requests", QJsonObject{{"targetUserId", aliceId}}, carolToken).code(), "friends.blocked");
        QCOMPARE(harness->request("POST", "/conversations/direct/" + aliceId, {}, carolToken).code(), "messages.direct_message_blocked");
        const QJsonObject overview = harness->request("GET", "/friends", {}, carolToken).object();
        QCOMPARE(overview.value("blockedByUsers").toArray()[0].toObject().value("userId").toString(), aliceId);
        QCOMPARE(harness->request("DELETE", "/friends/blocks/" + carolId, {}, aliceToken).status, 204);
        // Unblocking twice gives 404 the second time.
        QCOMPARE(harness->request("DELETE", "/friends/blocks/" + carolId, {}, aliceToken).status, 404);
    }

    void conversations()
    {
        const HttpResult created = harness->request("POST", "/conversations/direct/" + bobId, {}, aliceToken);
        QCOMPARE(created.status, 201);
        const QString directId = created.object().value("id").toString();
        // Opening the direct conversation from the other side returns the same conversation; the
        // status is not checked.
        QCOMPARE(harness->request("POST", "/conversations/direct/" + aliceId, {}, bobToken).object().value("id").toString(), directId);

        // Bob connects after the conversation exists, before alice sends.
        HubClient bob(*harness);
        QVERIFY(bob.connect(bobToken));
        const QString messages = "/conversations/" + directId + "/messages";
        const QJsonObject sent = harness->request("POST", messages, QJsonObject{{"content", "hi bob"}}, aliceToken).object();
        QCOMPARE(sent.value("conversationId").toString(), directId);
        // Bob is pushed the message and then a notification for it.
        QCOMPARE(eventArgument(bob.waitForEvent("ConversationMessageCreated")).value("id").toString(), sent.value("id").toString());
        QCOMPARE(eventArgument(bob.waitForEvent("NotificationCreated")).value("type").toString(), "conversation_message_received");
        // A non-member gets 404 both for reading and for posting.
        QCOMPARE(harness->request("GET", messages, {}, carolToken).status, 404);
        QCOMPARE(harness->request("POST", messages, QJsonObject{{"content", "intrude"}}, carolToken).status, 404);
        // The conversation list carries the latest message.
        QCOMPARE(harness->request("GET", "/conversations", {}, bobToken).array()[0].toObject().value("lastMessage").toObject().value("content").toString(), "hi bob");

        // Adding someone to a direct conversation starts a group; the direct one stays private.
        const QJsonObject group = harness->request("POST", "/conversations/" + directId + "/members", QJsonObject{{"userIds", QJsonArray{carolId}}}, aliceToken).object();
        // Adding carol to a direct conversation creates a separate group of three, and carol still
        // cannot read the direct one.
        QCOMPARE(group.value("type").toString(), "group");
        QVERIFY(group.value("id").toString() != directId);
        QCOMPARE(group.value("members").toArray().size(), 3);
        QCOMPARE(harness->request("GET", messages, {}, carolToken).status, 404);
        // Direct conversations cannot be renamed; any group member may rename a group, and the
        // name is trimmed.
        QCOMPARE(harness->request("PATCH", "/conversations/" + directId, QJsonObject{{"name", "x"}}, aliceToken).status, 400);
        QCOMPARE(harness->request("PATCH", "/conversations/" + group.value("id").toString(), QJsonObject{{"name", " Trio "}}, carolToken).object().value("name").toString(), "Trio");
        // A group containing only its creator is refused.
        QCOMPARE(harness->request("POST", "/conversations/group", QJsonObject{{"memberUserIds", QJsonArray{aliceId}}}, aliceToken).status, 400);
    }

    void notificationCentre()
    {
        const QJsonArray all = harness->request("GET", "/notifications", {}, bobToken).array();
        // Bob's notifications from the earlier slots are all unread, so the unread count equals
        // the list size.
        QVERIFY(!all.isEmpty());
        const int unread = harness->request("GET", "/notifications/unread-count", {}, bobToken).object().value("unreadCount").toInt();
        QCOMPARE(unread, all.size());
        // markAll combined with a channelId is refused, and so is an empty body.
        QCOMPARE(harness->request("POST", "/notifications/read", QJsonObject{{"markAll", true}, {"channelId", "x"}}, bobToken).status, 400);
        QCOMPARE(harness->request("POST", "/notifications/read", QJsonObject{}, bobToken).status, 400);
        // Marking one id read lowers the count by exactly one.
        QCOMPARE(harness->request("POST", "/notifications/read", QJsonObject{{"notificationIds", QJsonArray{all[0].toObject().value("id")}}}, bobToken).status, 200);
        QCOMPARE(harness->request("GET", "/notifications/unread-count", {}, bobToken).object().value("unreadCount").toInt(), unread - 1);
        // Someone else's ids change nothing.
        harness->request("POST", "/notifications/read", QJsonObject{{"notificationIds", QJsonArray{all[1].toObject().value("id")}}}, aliceToken);
        QCOMPARE(harness->request("GET", "/notifications/unread-count", {}, bobToken).object().value("unreadCount").toInt(), unread - 1);
        // markAll clears every unread notification.
        harness->request("POST", "/notifications/read", QJsonObject{{"markAll", true}}, bobToken);
        QCOMPARE(harness->request("GET", "/notifications/unread-count", {}, bobToken).object().value("unreadCount").toInt(), 0);
    }
};

// Entry point without a GUI application object; the moc include is needed for the Q_OBJECT class
// in this .cpp.
QTEST_GUILESS_MAIN(TestDevserviceSocial)
#include "test_devservice_social.moc"
