/*
 * Tests the hub endpoint: token-guarded negotiation, refused and accepted sockets, the handshake,
 * framing of records ending in the 0x1e byte, close messages on malformed input or an expired
 * token, keep-alive, and group fan-out of server, channel and presence events. initTestCase builds
 * a shared harness with an owner, a member of one server, and a stranger who is not in it. Tests
 * open HubClient sockets that end with their scope. Tests that shorten the hub intervals put them
 * back before they end, so later ones keep the longer values.
 */
#include "hub/hub.h"
#include "hub_client.h"
#include "servers/server_routes.h"

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// The hub's protocol framing, authentication, groups and event fan-out.
class TestDevserviceHub : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceHarness> harness;
    // The stranger is registered but never added to the server, so the group-join checks can fail
    // on purpose.
    QString ownerToken, memberToken, strangerToken, memberId, serverId, channelId;

private slots:
    void initTestCase()
    {
        harness = std::make_unique<ServiceHarness>();
        ownerToken = tokenOf(harness->registerUser("hubowner"));
        const QJsonObject member = harness->registerUser("hubmember");
        memberToken = tokenOf(member);
        memberId = idOf(member);
        strangerToken = tokenOf(harness->registerUser("hubstranger"));
        serverId = harness->request("POST", "/servers", QJsonObject{{"name", "Hub"}}, ownerToken).object().value("id").toString();
        // The member is added to the server so that JoinServer and events work for that account as
        // well.
        addMember(*harness->service, serverId, memberId);
        // The first channel of the new server is used for the channel group and typing events.
        channelId = harness->request("GET", "/servers/" + serverId + "/channels", {}, ownerToken).array()[0].toObject().value("id").toString();
    }

    void negotiateNeedsToken()
    {
        // Negotiation with no bearer token is refused with 401.
        QCOMPARE(harness->raw("POST", harness->url("/hubs/chat/negotiate?negotiateVersion=1"), {}).status, 401);
        // With a token it answers version 1, a connection token, and WebSockets as the first
        // transport.
        const QJsonObject negotiated = harness->raw("POST", harness->url("/hubs/chat/negotiate?negotiateVersion=1"), {}, ownerToken).object();
        QCOMPARE(negotiated.value("negotiateVersion").toInt(), 1);
        QVERIFY(!negotiated.value("connectionToken").toString().isEmpty());
        QCOMPARE(negotiated.value("availableTransports").toArray()[0].toObject().value("transport").toString(), "WebSockets");
    }

    void refusedSockets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no token") << "none";
        QTest::newRow("bad token") << "bad";
        // A connection token negotiated by the owner but presented by the member is refused like
        // the other three cases.
        QTest::newRow("someone else's connection token") << "foreign";
        QTest::newRow("made-up connection token") << "unknown";
    }

    void refusedSockets()
    {
        QFETCH(QString, kind);
        HubClient client(*harness);
        QSignalSpy closed(&client.socket, &QWebSocket::disconnected);
        if (kind == "none")
            client.open({}, false);
        else if (kind == "bad")
            client.open("not-a-token", false);
        else if (kind == "foreign")
            client.open(memberToken, true, harness->raw("POST", harness->url("/hubs/chat/negotiate"), {}, ownerToken).object().value("connectionToken").toString());
        else
            client.open(memberToken, true, "made-up");
        // The socket may close before the spy waits, so an earlier close also passes; each refused
        // case must close without sending any record.
        QVERIFY(closed.count() > 0 || closed.wait(5000));
        QVERIFY(client.records.isEmpty());
    }

    void handshakeAndInvocations()
    {
        HubClient client(*harness);
        QVERIFY(client.connect(ownerToken));
        QJsonObject ping = client.invoke("Ping", {});
        QVERIFY(ping.contains("result"));
        QVERIFY(!ping.contains("error"));
        const QJsonObject unknown = client.invoke("Teleport", {});
        QVERIFY(unknown.value("error").toString().contains("Teleport"));
        // A number where a server id is expected is answered with an error instead of a result.
        QVERIFY(client.invoke("JoinServer", {42}).contains("error"));
        QVERIFY(client.invoke("JoinServer", {serverId}).contains("result"));
        // Without an invocation id nothing comes back, but the call still happens.
        client.sendRaw(HubClient::invocation("LeaveServer", {serverId}));
        QVERIFY(client.invoke("Ping", {}).contains("result"));
    }

    void framing()
    {
        HubClient client(*harness);
        QVERIFY(client.open(ownerToken));
        // The handshake and an invocation in one frame, then one invocation split over two frames.
        client.sendRaw(QByteArray("{\"protocol\":\"json\",\"version\":1}\x1e") + HubClient::invocation("Ping", {}, "a"));
        const QByteArray split = HubClient::invocation("Ping", {}, "b");
        // The invocation with id "b" is cut after 10 bytes; the 50 ms pause sends the halves as
        // separate frames, and the server must join them.
        client.sendRaw(split.left(10));
        QTest::qWait(50);
        client.sendRaw(split.mid(10));
        // Two invocations in one frame.
        client.sendRaw(HubClient::invocation("Ping", {}, "c") + HubClient::invocation("Ping", {}, "d"));
        // Every id from "a" to "d" gets its own reply, whichever way it was framed.
        for (const char *id : {"a", "b", "c", "d"})
            QVERIFY2(!client.waitFor([&](const QJsonObject &r) { return r.value("invocationId").toString() == id; }).isEmpty(), id);
        // The first record is the handshake reply, an empty object.
        QVERIFY(client.records.first().isEmpty()); // the handshake reply
    }

    void malformedInput_data()
    {
        QTest::addColumn<QByteArray>("handshake");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("expectClose");
        // After a valid handshake, a bad message gets a close record with an error and the socket
        // shuts.
        QTest::newRow("broken JSON") << QByteArray("{\"protocol\":\"json\",\"version\":1}\x1e") << QByteArray("{\"type\":1,\x1e") << true;
        QTest::newRow("not an object") << QByteArray("{\"protocol\":\"json\",\"version\":1}\x1e") << QByteArray("[1,2]\x1e") << true;
        QTest::newRow("no type") << QByteArray("{\"protocol\":\"json\",\"version\":1}\x1e") << QByteArray("{\"target\":\"Ping\"}\x1e") << true;
        // A refused handshake is answered with an error in the handshake reply itself, not with a
        // close record.
        QTest::newRow("other protocol") << QByteArray("{\"protocol\":\"messagepack\",\"version\":1}\x1e") << QByteArray() << false;
        QTest::newRow("handshake not JSON") << QByteArray("hello\x1e") << QByteArray() << false;
    }

    void malformedInput()
    {
        QFETCH(QByteArray, handshake);
        QFETCH(QByteArray, message);
        QFETCH(bool, expectClose);
        HubClient client(*harness);
        QVERIFY(client.open(memberToken));
        QSignalSpy closed(&client.socket, &QWebSocket::disconnected);
        client.sendRaw(handshake + message);
        QVERIFY(closed.count() > 0 || closed.wait(5000));
        if (expectClose) {
            QVERIFY(client.records.first().isEmpty());
            QCOMPARE(client.records.last().value("type").toInt(), 7);
            QVERIFY(!client.records.last().value("error").toString().isEmpty());
        } else {
            QVERIFY(!client.records.first().value("error").toString().isEmpty());
        }
        // The account still works over HTTP after its socket was closed.
        QCOMPARE(harness->request("GET", "/users/me", {}, memberToken).status, 200);
    }

    void keepAliveAndTimeout()
    {
        // Shortened intervals make the keep-alive and the timeout close fall within the 5 s waits.
        harness->service->hub().setIntervals(150, 600, 600);
        HubClient client(*harness);
        QVERIFY(client.connect(memberToken));
        // A type 6 record arrives from the server before the close.
        QVERIFY(!client.waitFor([](const QJsonObject &r) { return r.value("type").toInt() == 6; }).isEmpty());
        QSignalSpy closed(&client.socket, &QWebSocket::disconnected);
        QVERIFY(closed.wait(5000));
        QCOMPARE(client.records.last().value("type").toInt(), 7);
        // Puts the longer intervals back so later tests on the shared harness are not timed out.
        harness->service->hub().setIntervals(15000, 30000, 15000);
    }

    void fanOutToGroups()
    {
        HubClient owner(*harness), member(*harness), stranger(*harness);
        QVERIFY(owner.connect(ownerToken));
        QVERIFY(member.connect(memberToken));
        QVERIFY(stranger.connect(strangerToken));
        QVERIFY(owner.invoke("JoinServer", {serverId}).contains("result"));
        QVERIFY(member.invoke("JoinServer", {serverId}).contains("result"));
        // The stranger is not in the server, so joining its group or its channel group is refused.
        QVERIFY(stranger.invoke("JoinServer", {serverId}).contains("error"));
        QVERIFY(stranger.invoke("JoinChannel", {channelId}).contains("error"));

        // Renaming the server sends ServerUpdated with its id to both connections in the server
        // group.
        QCOMPARE(harness->request("PATCH", "/servers/" + serverId, QJsonObject{{"name", "Renamed"}}, ownerToken).status, 200);
        QCOMPARE(eventArgument(owner.waitForEvent("ServerUpdated")).value("serverId").toString(), serverId);
        QCOMPARE(eventArgument(member.waitForEvent("ServerUpdated")).value("serverId").toString(), serverId);

        QVERIFY(owner.invoke("JoinChannel", {channelId}).contains("result"));
        QVERIFY(member.invoke("JoinChannel", {channelId}).contains("result"));
        QVERIFY(member.invoke("StartTyping", {channelId}).contains("result"));
        const QJsonObject typing = eventArgument(owner.waitForEvent("TypingStarted"));
        QCOMPARE(typing.value("userId").toString(), memberId);
        QCOMPARE(typing.value("channelId").toString(), channelId);
        // The typing event carries the typist's username as registered.
        QCOMPARE(typing.value("username").toString(), "hubmember");

        // Leaving the server group stops its events.
        QVERIFY(member.invoke("LeaveServer", {serverId}).contains("result"));
        harness->request("POST", "/servers/" + serverId + "/channels/categories", QJsonObject{{"name", "More"}}, ownerToken);
        // The owner receives the layout event first, so the event has gone out before the member
        // is checked.
        owner.waitForEvent("ChannelLayoutChanged");
        QVERIFY(owner.invoke("Ping", {}).contains("result"));
        // The member's Ping reply lets anything already sent arrive before the hasEvent checks.
        QVERIFY(member.invoke("Ping", {}).contains("result"));
        QVERIFY(!member.hasEvent("ChannelLayoutChanged"));
        QVERIFY(!stranger.hasEvent("ServerUpdated"));
        QVERIFY(!member.hasEvent("TypingStarted"));
    }

    void expiredTokenClosesTheConnection()
    {
        Options options;
        // Tokens live 2 s, so the connection closes within the 6 s wait.
        options.tokenLifetimeSeconds = 2;
        ServiceHarness shortLived(options);
        const QString token = tokenOf(shortLived.registerUser("shortlived"));
        // Long intervals ensure the close comes from token expiry and not from the keep-alive
        // timeout.
        shortLived.service->hub().setIntervals(15000, 30000, 15000);
        HubClient client(shortLived);
        QVERIFY(client.connect(token));
        QSignalSpy closed(&client.socket, &QWebSocket::disconnected);
        QVERIFY(closed.wait(6000));
        // A close message the client may reconnect after, with a fresh token.
        const QJsonObject close = client.records.last();
        QCOMPARE(close.value("type").toInt(), 7);
        QVERIFY(close.value("error").toString().contains("expired"));
        // The close names the expiry and allows reconnecting, but a reconnect with the same
        // expired token fails.
        QCOMPARE(close.value("allowReconnect").toBool(), true);
        HubClient again(shortLived);
        QVERIFY(!again.connect(token));
    }

    void presenceFollowsConnections()
    {
        HubClient owner(*harness);
        QVERIFY(owner.connect(ownerToken));
        QVERIFY(owner.invoke("JoinServer", {serverId}).contains("result"));
        // Reads the member's status from the member list before the member has connected.
        const QString status = [&] {
            const QJsonArray members = harness->request("GET", "/servers/" + serverId + "/members", {}, ownerToken).array();
            for (const QJsonValue &m : members)
                if (m.toObject().value("userId").toString() == memberId)
                    return m.toObject().value("status").toString();
            return QString();
        }();
        QCOMPARE(status, "offline");
        {
            // The member's connection exists only inside this block; leaving it closes the socket,
            // which sends the offline PresenceChanged checked below.
            HubClient member(*harness);
            QVERIFY(member.connect(memberToken));
            const QJsonObject online = eventArgument(owner.waitForEvent("PresenceChanged"));
            QCOMPARE(online.value("userId").toString(), memberId);
            QCOMPARE(online.value("status").toString(), "online");
        }
        const QJsonObject offline = eventArgument(owner.waitForEvent("PresenceChanged"));
        QCOMPARE(offline.value("status").toString(), "offline");
    }
};

QTEST_GUILESS_MAIN(TestDevserviceHub)
#include "test_devservice_hub.moc"
