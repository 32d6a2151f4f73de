/*
 * Tests the development-only admin routes under /dev/admin on one harness configured with an admin
 * token. The private admin() helper sends each call with the X-Admin-Token header. initTestCase
 * registers an owner and a member, creates a server, adds the member to it and records its first
 * channel, and every later slot shares those ids and tokens. Slots run in declaration order, and
 * the revocation slot bans the shared member, so it must stay last. Hub effects are watched
 * through HubClient sockets, and REST effects through the ordinary client routes.
 */
#include "hub_client.h"
#include "servers/server_routes.h"

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

namespace {
// The harness is configured with this token, and admin() sends it unless a caller passes another.
// The "wrong" and "prefix" rows in guardedByItsToken are near misses of it.
const QByteArray kAdminToken = "admin-tools-test-token";
}

// The development-only tools under /dev/admin: off unless configured, guarded by their token,
// and what they change (platform access, text mute) reaches the hub and the REST rules.
class TestDevserviceAdminTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceHarness> harness;
    // Set once in initTestCase and read by every later slot. memberRefresh is kept so the
    // revocation slot can try a refresh after the ban.
    QString ownerToken, memberToken, memberRefresh, memberId, serverId, channelId;

    // Sends one request under /dev/admin with a JSON body and blocks for at most 10 seconds. A
    // call that never finishes reads an invalid status attribute, which toInt() turns into 0.
    HttpResult admin(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                     const QByteArray &token = kAdminToken)
    {
        QNetworkRequest request(QUrl(harness->url("/dev/admin" + path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // An empty token leaves the header out entirely, which is how the "none" row checks a
        // missing header rather than an empty one.
        if (!token.isEmpty())
            request.setRawHeader("X-Admin-Token", token);
        // sendCustomRequest lets one helper issue GET, POST and PUT alike. The default body
        // serializes as an empty JSON object.
        QNetworkReply *reply = harness->network.sendCustomRequest(request, method, QJsonDocument(body).toJson());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(10000);
        HttpResult result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return result;
    }

private slots:
    void initTestCase()
    {
        Options options;
        options.adminToken = QString::fromLatin1(kAdminToken);
        harness = std::make_unique<ServiceHarness>(options);
        ownerToken = tokenOf(harness->registerUser("adminowner"));
        const QJsonObject member = harness->registerUser("adminmember");
        memberToken = tokenOf(member);
        memberRefresh = member.value("refreshToken").toString();
        memberId = idOf(member);
        serverId = harness->request("POST", "/servers", QJsonObject{{"name", "Tools"}}, ownerToken).object().value("id").toString();
        addMember(*harness->service, serverId, memberId);
        channelId = harness->request("GET", "/servers/" + serverId + "/channels", {}, ownerToken).array()[0].toObject().value("id").toString();
    }

    // A separate harness with default options keeps the shared one's admin token intact.
    void offWithoutTheSetting()
    {
        ServiceHarness plain;
        QCOMPARE(plain.raw("GET", plain.url("/dev/admin/hub/connections"), {}).status, 404);
        // Both a GET and a POST give 404, so without the setting the routes are absent rather than
        // just refused.
        QCOMPARE(plain.raw("POST", plain.url("/dev/admin/users/x/platform-access"), "{\"allowed\":false}").status, 404);
        // Nothing of it sits under the client's API either.
        QCOMPARE(harness->request("GET", "/dev/admin/hub/connections", {}, ownerToken).status, 404);
    }

    // Every bad token gives 403, unlike the 404 of an unconfigured service: the routes exist but
    // refuse the caller. The "prefix" row rules out a check that accepts a leading part of the
    // token.
    void guardedByItsToken_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        QTest::newRow("none") << QByteArray() << 403;
        QTest::newRow("wrong") << QByteArray("admin-tools-test-tokem") << 403;
        QTest::newRow("prefix") << QByteArray("admin-tools") << 403;
        QTest::newRow("right") << kAdminToken << 200;
    }
    void guardedByItsToken()
    {
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        // The read-only connections listing is used, so no row changes any state.
        QCOMPARE(admin("GET", "/hub/connections", {}, token).status, status);
    }

    void badRequests_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("access without flag") << "/users/%2/platform-access" << QJsonObject{} << 400;
        QTest::newRow("access as text") << "/users/%2/platform-access" << QJsonObject{{"allowed", "no"}} << 400;
        QTest::newRow("unknown user") << "/users/nobody/platform-access" << QJsonObject{{"allowed", false}} << 404;
        QTest::newRow("mute as number") << "/servers/%1/members/%2/text-mute" << QJsonObject{{"isTextMuted", 1}} << 400;
        QTest::newRow("not a member") << "/servers/%1/members/nobody/text-mute" << QJsonObject{{"isTextMuted", true}} << 404;
        QTest::newRow("unknown server") << "/servers/nowhere/members/%2/text-mute" << QJsonObject{{"isTextMuted", true}} << 404;
    }
    void badRequests()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // Platform-access calls are POST and text-mute calls are PUT, so the method is picked from
        // the path's ending.
        const QString method = path.endsWith("text-mute") ? "PUT" : "POST";
        QCOMPARE(admin(method.toLatin1(), path.arg(serverId, memberId), body).status, status);
        // After each rejected admin call the member can still read their own profile, so a refused
        // request left their access unchanged.
        QCOMPARE(harness->request("GET", "/users/me", {}, memberToken).status, 200);
    }

    // A text mute is pushed to the member alone and announced to the server group as a member
    // change. It refuses their messages with messages.send_blocked and shows as isTextMuted in the
    // member list.
    void textMuteBlocksSendingAndTellsTheMember()
    {
        HubClient member(*harness), owner(*harness);
        QVERIFY(member.connect(memberToken));
        QVERIFY(owner.connect(ownerToken));
        // Only the owner joins the server group, yet the member still receives
        // ServerTextMuteStateChanged below, so that event is addressed to the user rather than to
        // the group.
        QVERIFY(owner.invoke("JoinServer", {serverId}).contains("result"));
        // The full message body the send route is given. It is reused unchanged for the blocked
        // send and for the send after unmuting.
        const QJsonObject message{{"content", "hi"}, {"replyToMessageId", QJsonValue()}, {"attachments", QJsonArray()}};
        QCOMPARE(admin("PUT", "/servers/" + serverId + "/members/" + memberId + "/text-mute", {{"isTextMuted", true}}).status, 204);
        const QJsonObject muted = eventArgument(member.waitForEvent("ServerTextMuteStateChanged"));
        QCOMPARE(muted, (QJsonObject{{"serverId", serverId}, {"isTextMuted", true}}));
        QCOMPARE(eventArgument(owner.waitForEvent("ServerMembersChanged")).value("serverId").toString(), serverId);
        const HttpResult blocked = harness->request("POST", "/channels/" + channelId + "/messages", message, memberToken);
        QCOMPARE(blocked.status, 403);
        QCOMPARE(blocked.code(), "messages.send_blocked");
        bool flagged = false;
        // Scans the owner's member list for the member's entry. flagged stays false if the entry
        // is missing, so the check also fails in that case.
        for (const QJsonValue &m : harness->request("GET", "/servers/" + serverId + "/members", {}, ownerToken).array())
            if (m.toObject().value("userId").toString() == memberId)
                flagged = m.toObject().value("isTextMuted").toBool();
        QVERIFY(flagged);
        // The owner sees the mute only through ServerMembersChanged, never through the member's
        // own state event.
        QVERIFY(!owner.hasEvent("ServerTextMuteStateChanged"));

        QCOMPARE(admin("PUT", "/servers/" + serverId + "/members/" + memberId + "/text-mute", {{"isTextMuted", false}}).status, 204);
        QCOMPARE(eventArgument(member.waitForEvent("ServerTextMuteStateChanged")).value("isTextMuted").toBool(), false);
        // Unmuting restores sending: the same body that got 403 now gets 201.
        QCOMPARE(harness->request("POST", "/channels/" + channelId + "/messages", message, memberToken).status, 201);
    }

    void connectionsShowGroupsAndCallsAndCanBeCut()
    {
        HubClient member(*harness);
        QVERIFY(member.connect(memberToken));
        // The join, join and leave are all recorded below as calls, each with its argument and in
        // the order made.
        QVERIFY(member.invoke("JoinServer", {serverId}).contains("result"));
        QVERIFY(member.invoke("JoinChannel", {channelId}).contains("result"));
        QVERIFY(member.invoke("LeaveChannel", {channelId}).contains("result"));
        // The userId query narrows the listing to the member, whose single socket must be the only
        // connection.
        const QJsonArray connections = admin("GET", "/hub/connections?userId=" + memberId).array();
        QCOMPARE(connections.size(), 1);
        const QJsonObject connection = connections[0].toObject();
        // After LeaveChannel the groups hold only the server group, while the calls list still
        // keeps the channel calls.
        QCOMPARE(connection.value("groups").toArray(), QJsonArray{"server:" + serverId});
        QCOMPARE(connection.value("calls").toArray(),
                 (QJsonArray{"JoinServer(" + serverId + ")", "JoinChannel(" + channelId + ")", "LeaveChannel(" + channelId + ")"}));

        // The spy is attached before the abort, so a disconnect that fires during the admin call
        // is still counted.
        QSignalSpy closed(&member.socket, &QWebSocket::disconnected);
        QCOMPARE(admin("POST", "/hub/users/" + memberId + "/abort").status, 204);
        // The count check covers a disconnect that already happened before wait() would start
        // listening.
        QVERIFY(closed.count() > 0 || closed.wait(5000));
        // Cut, not closed: no close message came first.
        QVERIFY(member.records.isEmpty() || member.records.last().value("type").toInt() != 7);
        // QTRY_COMPARE polls, because the listing may still show the connection briefly after the
        // socket drops.
        QTRY_COMPARE(admin("GET", "/hub/connections?userId=" + memberId).array().size(), 0);
    }

    // Last: the member loses access for good (until given back).
    void revokedAccessEndsEverySession()
    {
        HubClient member(*harness);
        QVERIFY(member.connect(memberToken));
        QSignalSpy closed(&member.socket, &QWebSocket::disconnected);
        // Revoking access answers 204, pushes PlatformAccessRevoked and then closes the socket
        // with a type 7 record that carries an error and allowReconnect false.
        QCOMPARE(admin("POST", "/users/" + memberId + "/platform-access", {{"allowed", false}}).status, 204);
        QVERIFY(!member.waitForEvent("PlatformAccessRevoked").isEmpty());
        QVERIFY(closed.count() > 0 || closed.wait(5000));
        const QJsonObject close = member.records.last();
        QCOMPARE(close.value("type").toInt(), 7);
        QVERIFY(close.value("error").toString().contains("revoked"));
        QVERIFY(!close.value("allowReconnect").toBool());

        // The still-unexpired access token is now refused with 401, so access is checked on each
        // request and not only when a token is issued.
        QCOMPARE(harness->request("GET", "/users/me", {}, memberToken).status, 401);
        HubClient again(*harness);
        QVERIFY(!again.connect(memberToken));
        // The refresh token fails with 403 and auth.platform_banned, unlike the 401 a spent
        // refresh token gets.
        const HttpResult refresh = harness->request("POST", "/auth/refresh", QJsonObject{{"token", memberRefresh}});
        QCOMPARE(refresh.status, 403);
        QCOMPARE(refresh.code(), "auth.platform_banned");
        // password1 is the member's password; the login after access is restored succeeds with it,
        // so the 403 here comes from the ban and not from bad credentials.
        const HttpResult login = harness->request("POST", "/auth/login", QJsonObject{{"identifier", "adminmember"}, {"password", "password1"}});
        QCOMPARE(login.status, 403);
        QVERIFY(login.object().value("message").toString().contains("platform-wide"));

        // Giving access back lets the same credentials log in again with 200.
        QCOMPARE(admin("POST", "/users/" + memberId + "/platform-access", {{"allowed", true}}).status, 204);
        QCOMPARE(harness->request("POST", "/auth/login", QJsonObject{{"identifier", "adminmember"}, {"password", "password1"}}).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestDevserviceAdminTools)
#include "test_devservice_admin_tools.moc"
