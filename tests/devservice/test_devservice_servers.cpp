/*
 * Exercises server routes as one ordered scenario over a single shared ServiceHarness.
 * initTestCase registers an owner, a member and a stranger. createAndList creates the server whose
 * id every later slot uses, and leaveAndDelete removes it at the end. QtTest runs private slots in
 * declaration order, and each slot relies on what earlier ones left behind, such as the starter
 * channels, the role created in channelsNeedPermissions and the member's role assignments, so
 * reordering or skipping slots changes the expected counts.
 */
#include "servers/permissions.h"
#include "servers/server_routes.h"
#include "service_harness.h"

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// Servers and their structure, as a client opening a server loads them.
class TestDevserviceServers : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceHarness> harness;
    // Tokens and ids are taken from the registration responses in initTestCase.
    QString ownerToken, memberToken, strangerToken;
    QString ownerId, memberId;
    QString serverId;

    // Returns an empty object when nothing matches, which callers use as a "not visible" check;
    // key lets members be matched by userId instead of id.
    QJsonObject findById(const QJsonArray &list, const QString &id, const QString &key = "id")
    {
        for (const QJsonValue &value : list)
            if (value.toObject().value(key).toString() == id)
                return value.toObject();
        return {};
    }

    // Lists the server's channels as the token's user sees them, so channels hidden from that user
    // are left out.
    QJsonArray channelsAs(const QString &token)
    {
        return harness->request("GET", "/servers/" + serverId + "/channels", {}, token).array();
    }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<ServiceHarness>();
        const QJsonObject owner = harness->registerUser("owner");
        const QJsonObject member = harness->registerUser("member");
        ownerToken = tokenOf(owner);
        ownerId = idOf(owner);
        memberToken = tokenOf(member);
        memberId = idOf(member);
        strangerToken = tokenOf(harness->registerUser("stranger"));
    }

    void createAndList()
    {
        // Both a whitespace-only name and a 101-character name are refused with the same error
        // code.
        QCOMPARE(harness->request("POST", "/servers", QJsonObject{{"name", "   "}}, ownerToken).code(), "moderation.server_name_required");
        QCOMPARE(harness->request("POST", "/servers", QJsonObject{{"name", QString(101, u'n')}}, ownerToken).code(), "moderation.server_name_required");
        // The name is trimmed, so "  Guild  " is stored as "Guild".
        const HttpResult created = harness->request("POST", "/servers", QJsonObject{{"name", "  Guild  "}}, ownerToken);
        QCOMPARE(created.status, 201);
        const QJsonObject server = created.object();
        serverId = server.value("id").toString();
        QCOMPARE(server.value("name").toString(), "Guild");
        QCOMPARE(server.value("ownerId").toString(), ownerId);
        QCOMPARE(server.value("memberCount").toInt(), 1);
        // The owner holds every permission listed by allPermissions().
        QCOMPARE(server.value("currentUserPermissions").toArray().size(), allPermissions().size());
        // Membership is written directly on the service instead of going through an invite.
        addMember(*harness->service, serverId, memberId);

        QCOMPARE(harness->request("GET", "/servers", {}, memberToken).array().size(), 1);
        // A user who belongs to no server gets an empty list.
        QCOMPARE(harness->request("GET", "/servers", {}, strangerToken).array().size(), 0);
        const QJsonObject seenByMember = harness->request("GET", "/servers/" + serverId, {}, memberToken).object();
        QCOMPARE(seenByMember.value("memberCount").toInt(), 2);
        // A plain member lacks ManageRoles, unlike the owner.
        QVERIFY(!seenByMember.value("currentUserPermissions").toArray().contains("ManageRoles"));
    }

    // Each row is one load path. isList is true for every path except the server itself and the
    // member directory, which return objects; the empty path gets the row name "server".
    void structureLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isList");
        for (const char *path : {"", "/channels/categories", "/channels", "/members", "/members/directory?limit=120",
                                 "/read-states", "/roles", "/commands", "/voice-state"})
            QTest::newRow(*path ? path : "server") << QString::fromLatin1(path)
                                                   << (QByteArray(path) != "" && QByteArray(path) != "/members/directory?limit=120");
    }

    void structureLoad()
    {
        QFETCH(QString, path);
        QFETCH(bool, isList);
        const HttpResult result = harness->request("GET", "/servers/" + serverId + path, {}, memberToken);
        QCOMPARE(result.status, 200);
        // The body's JSON shape must match the row's expectation.
        QCOMPARE(QJsonDocument::fromJson(result.body).isArray(), isList);
        const HttpResult foreign = harness->request("GET", "/servers/" + serverId + path, {}, strangerToken);
        // A non-member gets 404 with server_not_found, the same status the random server id below
        // gets.
        QCOMPARE(foreign.status, 404);
        QCOMPARE(foreign.code(), "moderation.server_not_found");
        QCOMPARE(harness->request("GET", "/servers/" + QUuid::createUuid().toString(QUuid::WithoutBraces) + path, {}, memberToken).status, 404);
    }

    void starterLayout()
    {
        const QJsonArray channels = channelsAs(memberToken);
        // A new server starts with two channels, and the first listed is a text channel where a
        // member may send but not manage messages.
        QCOMPARE(channels.size(), 2);
        const QJsonObject text = channels[0].toObject();
        QCOMPARE(text.value("type").toString(), "text");
        QVERIFY(text.value("effectivePermissions").toArray().contains("SendMessages"));
        QVERIFY(!text.value("effectivePermissions").toArray().contains("ManageMessages"));
        const QJsonArray voiceState = harness->request("GET", "/servers/" + serverId + "/voice-state", {}, memberToken).array();
        // The starter layout has one voice channel with nobody in it.
        QCOMPARE(voiceState.size(), 1);
        QCOMPARE(voiceState[0].toObject().value("participants").toArray().size(), 0);
        const QJsonArray readStates = harness->request("GET", "/servers/" + serverId + "/read-states", {}, memberToken).array();
        // There is a single read state, for the text channel, starting at zero unread.
        QCOMPARE(readStates.size(), 1);
        QCOMPARE(readStates[0].toObject().value("unreadCount").toInt(), 0);
    }

    void channelsNeedPermissions()
    {
        const QString base = "/servers/" + serverId + "/channels";
        // A padded name, a blank topic and a null categoryId; the same body is used for both the
        // refused and the accepted create.
        const QJsonObject body{{"name", " news "}, {"topic", "  "}, {"type", "text"}, {"categoryId", QJsonValue()}};
        const HttpResult refused = harness->request("POST", base, body, memberToken);
        QCOMPARE(refused.status, 403);
        // The refused create left the channel count unchanged.
        QCOMPARE(channelsAs(ownerToken).size(), 2);
        // An unknown channel type and a category id that does not exist are both request errors.
        QCOMPARE(harness->request("POST", base, QJsonObject{{"name", "x"}, {"type", "stage"}}, ownerToken).status, 400);
        QCOMPARE(harness->request("POST", base, QJsonObject{{"name", "x"}, {"categoryId", "nope"}}, ownerToken).status, 400);
        const HttpResult created = harness->request("POST", base, body, ownerToken);
        QCOMPARE(created.status, 201);
        const QJsonObject channel = created.object();
        // The name is trimmed and a whitespace-only topic is stored as null.
        QCOMPARE(channel.value("name").toString(), "news");
        QVERIFY(channel.value("topic").isNull());
        const QString channelId = channel.value("id").toString();

        // The PATCH changes only the fields it sends, so the name survives.
        HttpResult patched = harness->request("PATCH", base + "/" + channelId, QJsonObject{{"topic", "daily"}}, ownerToken);
        QCOMPARE(patched.object().value("name").toString(), "news");
        QCOMPARE(patched.object().value("topic").toString(), "daily");
        // A non-string name is refused.
        QCOMPARE(harness->request("PATCH", base + "/" + channelId, QJsonObject{{"name", 7}}, ownerToken).status, 400);

        // Hidden from everyone except a role: the member cannot see it until given the role.
        const HttpResult role = harness->request("POST", "/servers/" + serverId + "/roles", QJsonObject{}, ownerToken);
        // A role can be created from an empty body.
        QCOMPARE(role.status, 201);
        const QString roleId = role.object().value("id").toString();
        // The PUT sets the channel's overrides: Everyone is denied ViewChannel and the new role is
        // allowed it.
        QCOMPARE(harness->request("PUT", base + "/" + channelId + "/permissions", QJsonObject{{"overrides", QJsonArray{
            QJsonObject{{"targetType", "Everyone"}, {"allowPermissions", QJsonArray()}, {"denyPermissions", QJsonArray{"ViewChannel"}}},
            QJsonObject{{"targetType", "Role"}, {"targetRoleId", roleId}, {"allowPermissions", QJsonArray{"ViewChannel"}}, {"denyPermissions", QJsonArray()}},
        }}}, ownerToken).status, 204);
        // The member now cannot see the channel, but the owner still does.
        QVERIFY(findById(channelsAs(memberToken), channelId).isEmpty());
        QVERIFY(!findById(channelsAs(ownerToken), channelId).isEmpty());
        // Both overrides were stored.
        QCOMPARE(harness->request("GET", base + "/" + channelId + "/permissions", {}, ownerToken).array().size(), 2);
        // Giving the member the role makes the channel visible to them.
        QCOMPARE(harness->request("PUT", "/servers/" + serverId + "/members/" + memberId + "/roles",
                                  QJsonObject{{"roleIds", QJsonArray{roleId}}}, ownerToken).status, 204);
        QVERIFY(!findById(channelsAs(memberToken), channelId).isEmpty());

        // Each entry is invalid for a different reason: an unknown target type, a role that does
        // not exist, an unknown permission, and the same permission both allowed and denied.
        const QJsonArray badOverwrites[] = {
            {QJsonObject{{"targetType", "Robot"}}},
            {QJsonObject{{"targetType", "Role"}, {"targetRoleId", "missing"}}},
            {QJsonObject{{"targetType", "Everyone"}, {"allowPermissions", QJsonArray{"Fly"}}}},
            {QJsonObject{{"targetType", "Everyone"}, {"allowPermissions", QJsonArray{"Stream"}}, {"denyPermissions", QJsonArray{"Stream"}}}},
        };
        for (const QJsonArray &overrides : badOverwrites)
            QCOMPARE(harness->request("PUT", base + "/" + channelId + "/permissions", QJsonObject{{"overrides", overrides}}, ownerToken).status, 400);
        // The rejected PUTs left the two stored overrides in place.
        QCOMPARE(harness->request("GET", base + "/" + channelId + "/permissions", {}, ownerToken).array().size(), 2);
        // Deleting needs permission; after the owner deletes, the channel is gone from the list.
        QCOMPARE(harness->request("DELETE", base + "/" + channelId, {}, memberToken).status, 403);
        QCOMPARE(harness->request("DELETE", base + "/" + channelId, {}, ownerToken).status, 204);
        QVERIFY(findById(channelsAs(ownerToken), channelId).isEmpty());
    }

    void categoriesAndLayout()
    {
        const QString base = "/servers/" + serverId + "/channels";
        const HttpResult category = harness->request("POST", base + "/categories", QJsonObject{{"name", "Archive"}}, ownerToken);
        QCOMPARE(category.status, 201);
        const QString categoryId = category.object().value("id").toString();
        // Takes the first listed channel, the starter text channel, since the news channel was
        // deleted in the previous slot.
        const QString textId = channelsAs(ownerToken)[0].toObject().value("id").toString();
        // A valid layout is still refused for a member without permission.
        QCOMPARE(harness->request("PUT", base + "/layout", QJsonObject{
            {"categories", QJsonArray{QJsonObject{{"id", categoryId}, {"position", 0}}}},
            {"channels", QJsonArray{QJsonObject{{"id", textId}, {"categoryId", categoryId}, {"position", 4}}}}}, memberToken).status, 403);
        // Moving a channel into a category that does not exist is refused.
        QCOMPARE(harness->request("PUT", base + "/layout", QJsonObject{
            {"channels", QJsonArray{QJsonObject{{"id", textId}, {"categoryId", "elsewhere"}, {"position", 4}}}}}, ownerToken).status, 400);
        QCOMPARE(harness->request("PUT", base + "/layout", QJsonObject{
            {"categories", QJsonArray{QJsonObject{{"id", categoryId}, {"position", 0}}}},
            {"channels", QJsonArray{QJsonObject{{"id", textId}, {"categoryId", categoryId}, {"position", 4}}}}}, ownerToken).status, 204);
        // The accepted layout moved the text channel into the category at position 4.
        QJsonObject text = findById(channelsAs(ownerToken), textId);
        QCOMPARE(text.value("categoryId").toString(), categoryId);
        QCOMPARE(text.value("position").toInt(), 4);
        QCOMPARE(harness->request("PATCH", base + "/categories/" + categoryId, QJsonObject{{"name", "Old"}}, ownerToken).object().value("name").toString(), "Old");
        // Deleting a category keeps its channels and sets their categoryId to null.
        QCOMPARE(harness->request("DELETE", base + "/categories/" + categoryId, {}, ownerToken).status, 204);
        text = findById(channelsAs(ownerToken), textId);
        QVERIFY(text.value("categoryId").isNull());
    }

    void roleHierarchy()
    {
        const QString roles = "/servers/" + serverId + "/roles";
        // manager (position 2 after the next create) with ManageRoles, junior below it.
        const QString manager = harness->request("POST", roles, QJsonObject{}, ownerToken).object().value("id").toString();
        QCOMPARE(harness->request("PATCH", roles + "/" + manager, QJsonObject{{"name", "Manager"}, {"colorHex", "#AA0000"},
            {"permissions", QJsonArray{"ManageRoles"}}}, ownerToken).object().value("colorHex").toString(), "#AA0000");
        // colorHex must be in hex form like "#AA0000"; a colour name is refused, as is an unknown
        // permission.
        QCOMPARE(harness->request("PATCH", roles + "/" + manager, QJsonObject{{"colorHex", "red"}}, ownerToken).status, 400);
        QCOMPARE(harness->request("PATCH", roles + "/" + manager, QJsonObject{{"permissions", QJsonArray{"Fly"}}}, ownerToken).status, 400);
        const QString junior = harness->request("POST", roles, QJsonObject{}, ownerToken).object().value("id").toString();
        const QJsonArray list = harness->request("GET", roles, {}, ownerToken).array();
        // The earlier-created manager role must end up with a higher position than junior.
        QVERIFY(findById(list, manager).value("position").toInt() > findById(list, junior).value("position").toInt());

        const QString memberRoles = "/servers/" + serverId + "/members/" + memberId + "/roles";
        // The owner gives the member the manager role, which carries ManageRoles.
        QCOMPARE(harness->request("PUT", memberRoles, QJsonObject{{"roleIds", QJsonArray{manager}}}, ownerToken).status, 204);
        // The manager may hand out roles below their own, never their own level or above.
        QCOMPARE(harness->request("PUT", memberRoles, QJsonObject{{"roleIds", QJsonArray{manager, junior}}}, memberToken).status, 204);
        // The member cannot edit their own top role, nor change the owner's roles.
        QCOMPARE(harness->request("PATCH", roles + "/" + manager, QJsonObject{{"name", "Boss"}}, memberToken).status, 403);
        QCOMPARE(harness->request("PUT", "/servers/" + serverId + "/members/" + ownerId + "/roles",
                                  QJsonObject{{"roleIds", QJsonArray{junior}}}, memberToken).status, 403);
        // The member may delete the lower junior role, and doing so also strips it from the
        // member's role ids.
        QCOMPARE(harness->request("DELETE", roles + "/" + junior, {}, memberToken).status, 204);
        // Members are matched by userId, since their entries are keyed that way.
        const QJsonObject member = findById(harness->request("GET", "/servers/" + serverId + "/members", {}, ownerToken).array(), memberId, "userId");
        QVERIFY(!member.value("roleIds").toArray().contains(junior));
        // Deleting an unknown role gives 404.
        QCOMPARE(harness->request("DELETE", roles + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces), {}, ownerToken).status, 404);
    }

    void directoryPages()
    {
        const QString base = "/servers/" + serverId + "/members/directory";
        // The server has exactly two members, so a limit of 1 yields two pages and the second has
        // a null nextCursor.
        const QJsonObject first = harness->request("GET", base + "?limit=1", {}, memberToken).object();
        QCOMPARE(first.value("members").toArray().size(), 1);
        const QString cursor = first.value("nextCursor").toString();
        QVERIFY(!cursor.isEmpty());
        const QJsonObject second = harness->request("GET", base + "?limit=1&cursor=" + cursor, {}, memberToken).object();
        QCOMPARE(second.value("members").toArray().size(), 1);
        QVERIFY(second.value("nextCursor").isNull());
        // A malformed cursor gets its own error code.
        QCOMPARE(harness->request("GET", base + "?cursor=garbage!", {}, memberToken).code(), "moderation.member_list_cursor_invalid");
    }

    void leaveAndDelete()
    {
        // The owner cannot leave their own server, and a member cannot delete it.
        QCOMPARE(harness->request("DELETE", "/servers/" + serverId + "/membership", {}, ownerToken).code(), "moderation.owner_cannot_leave");
        QCOMPARE(harness->request("DELETE", "/servers/" + serverId, {}, memberToken).status, 403);
        QCOMPARE(harness->request("DELETE", "/servers/" + serverId + "/membership", {}, memberToken).status, 204);
        // After leaving, the server is hidden from the former member.
        QCOMPARE(harness->request("GET", "/servers/" + serverId, {}, memberToken).status, 404);
        QCOMPARE(harness->request("DELETE", "/servers/" + serverId, {}, ownerToken).status, 204);
        QCOMPARE(harness->request("GET", "/servers", {}, ownerToken).array().size(), 0);
        // Deleting the only server also removes its channels from the service's channels table.
        QCOMPARE(harness->service->state().table("channels").size(), 0);
    }
};

// Entry point without a GUI application object; the moc include is needed for the Q_OBJECT class
// in this .cpp.
QTEST_GUILESS_MAIN(TestDevserviceServers)
#include "test_devservice_servers.moc"
