/*
 * Exercises invites, moderation by role hierarchy and voice rooms on one harness configured with a
 * media server. A bare harness covers voice without one. initTestCase registers four users, but
 * only the owner joins the server at first. The user and the mod join through an invite in
 * invites(), and moderationFollowsHierarchy rejoins the user at its end, so the later slots depend
 * on slot order. Hub events are watched through HubClient sockets, and the moderation log is read
 * back to check which actions were recorded and in what order.
 */
#include "hub_client.h"
#include "servers/server_routes.h"

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// Invites, moderation and voice rooms.
class TestDevserviceAdministration : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceHarness> harness;
    QString ownerToken, modToken, userToken, outsiderToken;
    // voiceId and textId are the server's default channels, sorted by type. otherVoiceId is a
    // second voice channel used as a move target.
    QString ownerId, modId, userId, outsiderId, serverId, voiceId, otherVoiceId, textId;

    // Creates an empty role, then sets its permissions in a second PATCH and returns the new role
    // id. The PATCH result is not checked, so a refused patch shows only in later assertions.
    QString role(const QStringList &permissions)
    {
        const QString id = harness->request("POST", "/servers/" + serverId + "/roles", QJsonObject{}, ownerToken).object().value("id").toString();
        harness->request("PATCH", "/servers/" + serverId + "/roles/" + id, QJsonObject{{"permissions", QJsonArray::fromStringList(permissions)}}, ownerToken);
        return id;
    }

private slots:
    void initTestCase()
    {
        // withMediaServer() lets voice joins return a media url and token. voiceWithoutMediaServer
        // builds a bare harness for the opposite case.
        harness = std::make_unique<ServiceHarness>(withMediaServer());
        const QJsonObject owner = harness->registerUser("adminowner");
        const QJsonObject mod = harness->registerUser("adminmod");
        const QJsonObject user = harness->registerUser("adminuser");
        const QJsonObject outsider = harness->registerUser("adminout");
        ownerToken = tokenOf(owner); ownerId = idOf(owner);
        modToken = tokenOf(mod); modId = idOf(mod);
        userToken = tokenOf(user); userId = idOf(user);
        outsiderToken = tokenOf(outsider); outsiderId = idOf(outsider);
        serverId = harness->request("POST", "/servers", QJsonObject{{"name", "Admin"}}, ownerToken).object().value("id").toString();
        // Writes each listed channel's id into voiceId or textId by its type. If two channels
        // shared a type, the last one listed would win.
        for (const QJsonValue &channel : harness->request("GET", "/servers/" + serverId + "/channels", {}, ownerToken).array())
            (channel.toObject().value("type").toString() == "voice" ? voiceId : textId) = channel.toObject().value("id").toString();
        otherVoiceId = harness->request("POST", "/servers/" + serverId + "/channels", QJsonObject{{"name", "Other"}, {"type", "voice"}}, ownerToken)
                           .object().value("id").toString();
    }

    void invites()
    {
        const QString base = "/servers/" + serverId + "/invites";
        // A limited invite with 0 hours and an unlimited invite with 24 hours are both refused
        // with invites.expiry_invalid. The permanent invite below succeeds only with null hours.
        QCOMPARE(harness->request("POST", base, QJsonObject{{"expiresInHours", 0}, {"isUnlimited", false}}, ownerToken).code(), "invites.expiry_invalid");
        QCOMPARE(harness->request("POST", base, QJsonObject{{"expiresInHours", 24}, {"isUnlimited", true}}, ownerToken).code(), "invites.expiry_invalid");
        QCOMPARE(harness->request("POST", base, QJsonObject{{"expiresInHours", 24}, {"isUnlimited", false}, {"maxUses", 0}}, ownerToken).code(), "invites.max_uses_invalid");
        // maxUses 2 admits exactly the user and the mod below; the outsider's third join is
        // refused with invites.max_uses_exceeded.
        const QJsonObject invite = harness->request("POST", base, QJsonObject{{"expiresInHours", 24}, {"isUnlimited", false}, {"maxUses", 2}}, ownerToken).object();
        QVERIFY(invite.value("expiresAt").isString());
        const QJsonObject permanent = harness->request("POST", base, QJsonObject{{"expiresInHours", QJsonValue()}, {"isUnlimited", true}}, ownerToken).object();
        QVERIFY(permanent.value("expiresAt").isNull());
        const QString code = invite.value("code").toString();

        QCOMPARE(harness->request("GET", "/invites/" + code, {}, userToken).object().value("serverName").toString(), "Admin");
        QCOMPARE(harness->request("GET", "/invites/nope", {}, userToken).code(), "invites.not_found");
        // The first join succeeds and the user's second join fails as already_member before the
        // use limit is checked.
        QCOMPARE(harness->request("POST", "/invites/" + code + "/join", {}, userToken).status, 200);
        QCOMPARE(harness->request("POST", "/invites/" + code + "/join", {}, userToken).code(), "invites.already_member");
        QCOMPARE(harness->request("POST", "/invites/" + code + "/join", {}, modToken).status, 200);
        QCOMPARE(harness->request("POST", "/invites/" + code + "/join", {}, outsiderToken).code(), "invites.max_uses_exceeded");
        // useCount is 2: the user and the mod. The already-member retry and the refused outsider
        // added no uses.
        QCOMPARE(harness->request("GET", "/invites/" + code, {}, ownerToken).object().value("useCount").toInt(), 2);

        // Expiry is checked at join time.
        Table &invites = harness->service->state().table("invites");
        // Backdates the permanent invite's expiresAt by one second directly in the state table,
        // rather than waiting for time to pass.
        QJsonObject stale = invites.get(permanent.value("id").toString());
        stale.insert("expiresAt", QDateTime::currentDateTimeUtc().addSecs(-1).toString(Qt::ISODateWithMs));
        invites.put(stale);
        // The outsider is refused with invites.expired, even though the invite was valid when it
        // was created, so expiry is checked at join time.
        QCOMPARE(harness->request("POST", "/invites/" + permanent.value("code").toString() + "/join", {}, outsiderToken).code(), "invites.expired");

        // A non-member gets 404 from the invite list, so the server stays hidden from outsiders
        // rather than showing as forbidden.
        QCOMPARE(harness->request("GET", base, {}, outsiderToken).status, 404);
        // The user is a member without invite permissions, so deleting gets 403 while the owner's
        // delete gets 204.
        QCOMPARE(harness->request("DELETE", base + "/" + invite.value("id").toString(), {}, userToken).status, 403);
        QCOMPARE(harness->request("DELETE", base + "/" + invite.value("id").toString(), {}, ownerToken).status, 204);

        // A direct-message invite to a non-member opens a conversation. For someone already in the
        // server it is refused with invites.target_already_member.
        const QJsonObject direct = harness->request("POST", base + "/direct-messages", QJsonObject{{"targetUserId", outsiderId}}, ownerToken).object();
        QVERIFY(!direct.value("conversationId").toString().isEmpty());
        QCOMPARE(harness->request("POST", base + "/direct-messages", QJsonObject{{"targetUserId", userId}}, ownerToken).code(), "invites.target_already_member");
    }

    void moderationFollowsHierarchy()
    {
        // The mod holds one role with every moderation permission tested below. The role list is
        // set with PUT, which replaces the member's roles.
        const QString modRole = role({"KickMembers", "MuteMembers", "TimeoutMembers", "BanMembers", "MoveMembers"});
        harness->request("PUT", "/servers/" + serverId + "/members/" + modId + "/roles", QJsonObject{{"roleIds", QJsonArray{modRole}}}, ownerToken);
        const QString member = "/servers/" + serverId + "/members/";
        // The mod cannot mute the owner or themselves, and the plain user cannot mute the mod. All
        // three get 403, so permissions alone do not suffice against equal or higher members.
        QCOMPARE(harness->request("PUT", member + ownerId + "/mute", QJsonObject{{"isMuted", true}}, modToken).status, 403);
        QCOMPARE(harness->request("PUT", member + modId + "/mute", QJsonObject{{"isMuted", true}}, modToken).status, 403);
        QCOMPARE(harness->request("PUT", member + modId + "/mute", QJsonObject{{"isMuted", true}}, userToken).status, 403);
        // A string isMuted gives 400 even though the same mod may mute this user, so the body type
        // is checked as well.
        QCOMPARE(harness->request("PUT", member + userId + "/mute", QJsonObject{{"isMuted", "yes"}}, modToken).status, 400);

        // The user connects before being muted so that the hub events below reach the socket.
        HubClient user(*harness);
        QVERIFY(user.connect(userToken));
        QCOMPARE(harness->request("PUT", member + userId + "/mute", QJsonObject{{"isMuted", true}}, modToken).status, 204);
        QVERIFY(eventArgument(user.waitForEvent("ServerMuteStateChanged")).value("isMuted").toBool());

        // A zero duration, or a duration combined with untilUtc, is refused with
        // moderation.timeout_duration_invalid. A valid request gives exactly one of the two.
        QCOMPARE(harness->request("PUT", member + userId + "/timeout", QJsonObject{{"durationMinutes", 0}, {"untilUtc", QJsonValue()}}, modToken).code(), "moderation.timeout_duration_invalid");
        QCOMPARE(harness->request("PUT", member + userId + "/timeout", QJsonObject{{"durationMinutes", 10}, {"untilUtc", "2030-01-01T00:00:00Z"}}, modToken).code(), "moderation.timeout_duration_invalid");
        QCOMPARE(harness->request("PUT", member + userId + "/timeout", QJsonObject{{"durationMinutes", 10}, {"untilUtc", QJsonValue()}, {"reason", " spam "}}, modToken).status, 204);
        QVERIFY(eventArgument(user.waitForEvent("ServerTimeoutStateChanged")).value("timedOutUntil").isString());
        // While timed out the user cannot join voice, so a timeout reaches beyond text.
        QCOMPARE(harness->request("POST", "/channels/" + voiceId + "/voice/join", {}, userToken).code(), "voice.join_blocked_by_timeout");
        QCOMPARE(harness->request("DELETE", member + userId + "/timeout", {}, modToken).status, 204);

        QCOMPARE(harness->request("PUT", member + userId + "/ban", QJsonObject{{"reason", "rules"}, {"isActive", true}}, modToken).status, 204);
        QCOMPARE(eventArgument(user.waitForEvent("ServerBanStateChanged")).value("userId").toString(), userId);
        // A banned user gets 404 for the server and invites.server_banned when joining. After the
        // ban is lifted below, the same unlimited invite works again.
        QCOMPARE(harness->request("GET", "/servers/" + serverId, {}, userToken).status, 404);
        const QJsonObject invite = harness->request("POST", "/servers/" + serverId + "/invites", QJsonObject{{"isUnlimited", true}}, ownerToken).object();
        QCOMPARE(harness->request("POST", "/invites/" + invite.value("code").toString() + "/join", {}, userToken).code(), "invites.server_banned");
        QCOMPARE(harness->request("GET", "/servers/" + serverId + "/bans", {}, modToken).array()[0].toObject().value("isActive").toBool(), true);
        QCOMPARE(harness->request("DELETE", member + userId + "/ban", {}, modToken).status, 204);
        QCOMPARE(harness->request("POST", "/invites/" + invite.value("code").toString() + "/join", {}, userToken).status, 200);

        QCOMPARE(harness->request("DELETE", member + userId, {}, modToken).status, 204);
        QCOMPARE(eventArgument(user.waitForEvent("ServerRemoved")).value("serverId").toString(), serverId);
        // Kicking an already-removed user gives moderation.member_not_found rather than 204.
        QCOMPARE(harness->request("DELETE", member + userId, {}, modToken).code(), "moderation.member_not_found");

        // The log lists actions newest first: the six successful actions in reverse order. The 400
        // and 403 calls left no entries.
        QStringList actions;
        for (const QJsonValue &entry : harness->request("GET", "/servers/" + serverId + "/moderation/logs", {}, ownerToken).array())
            actions << entry.toObject().value("actionType").toString();
        QCOMPARE(actions, (QStringList{"kick", "ban_lifted", "ban", "timeout_cleared", "timeout", "mute"}));
        // Rejoins the user, whose result is not checked, so voiceRooms can treat them as a member
        // again.
        harness->request("POST", "/invites/" + invite.value("code").toString() + "/join", {}, userToken);
    }

    void voiceRooms()
    {
        HubClient owner(*harness);
        QVERIFY(owner.connect(ownerToken));
        // The owner joins the server group so they receive the VoiceStateChanged broadcasts.
        QVERIFY(owner.invoke("JoinServer", {serverId}).contains("result"));
        // A text channel is refused as voice.channel_type_invalid. A non-member gets
        // voice.channel_not_found, as if the channel did not exist.
        QCOMPARE(harness->request("POST", "/channels/" + textId + "/voice/join", {}, userToken).code(), "voice.channel_type_invalid");
        QCOMPARE(harness->request("POST", "/channels/" + voiceId + "/voice/join", {}, outsiderToken).code(), "voice.channel_not_found");
        const QJsonObject joined = harness->request("POST", "/channels/" + voiceId + "/voice/join", {}, userToken).object();
        QCOMPARE(joined.value("url").toString(), "wss://media.example.test");
        // The media token has three dot-separated parts. The middle part is decoded as base64url
        // JSON and checked for the subject, issuer and room-join grant.
        const QStringList parts = joined.value("token").toString().split('.');
        QCOMPARE(parts.size(), 3);
        const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding)).object();
        QCOMPARE(claims.value("sub").toString(), userId);
        QCOMPARE(claims.value("iss").toString(), "devkey");
        QVERIFY(claims.value("video").toObject().value("roomJoin").toBool());
        // The user is the only participant, so the list holds one entry.
        QCOMPARE(joined.value("participants").toArray().size(), 1);
        const QJsonObject event = eventArgument(owner.waitForEvent("VoiceStateChanged"));
        QCOMPARE(event.value("action").toString(), "joined");
        QCOMPARE(event.value("channelId").toString(), voiceId);
        // The server-wide voice state reports the same single participant in its first channel
        // entry.
        QCOMPARE(harness->request("GET", "/servers/" + serverId + "/voice-state", {}, ownerToken).array()[0].toObject().value("participants").toArray().size(), 1);

        HubClient user(*harness);
        QVERIFY(user.connect(userToken));
        // Moving to a text channel is refused. A move to the other voice channel gets 204 and is
        // pushed to the user as VoiceChannelMoveRequested.
        QCOMPARE(harness->request("PUT", "/servers/" + serverId + "/members/" + userId + "/voice-channel", QJsonObject{{"channelId", textId}}, ownerToken).code(), "moderation.move_target_channel_invalid");
        QCOMPARE(harness->request("PUT", "/servers/" + serverId + "/members/" + userId + "/voice-channel", QJsonObject{{"channelId", otherVoiceId}}, ownerToken).status, 204);
        QCOMPARE(eventArgument(user.waitForEvent("VoiceChannelMoveRequested")).value("toChannelId").toString(), otherVoiceId);
        // Leaving voiceId still succeeds, so the move only asked the client to switch and did not
        // move the user on the server.
        QCOMPARE(harness->request("POST", "/channels/" + voiceId + "/voice/leave", {}, userToken).status, 204);
        QCOMPARE(eventArgument(owner.waitForEvent("VoiceStateChanged")).value("action").toString(), "left");
        // Once the user has left voice, a move is refused with
        // moderation.move_target_member_not_in_voice.
        QCOMPARE(harness->request("PUT", "/servers/" + serverId + "/members/" + userId + "/voice-channel", QJsonObject{{"channelId", otherVoiceId}}, ownerToken).code(), "moderation.move_target_member_not_in_voice");
    }

    void voiceWithoutMediaServer()
    {
        // The default-options harness has no media server configured.
        ServiceHarness bare;
        const QString token = tokenOf(bare.registerUser("novoice"));
        const QString server = bare.request("POST", "/servers", QJsonObject{{"name", "Quiet"}}, token).object().value("id").toString();
        QString voice;
        for (const QJsonValue &channel : bare.request("GET", "/servers/" + server + "/channels", {}, token).array())
            if (channel.toObject().value("type").toString() == "voice")
                voice = channel.toObject().value("id").toString();
        const HttpResult result = bare.request("POST", "/channels/" + voice + "/voice/join", {}, token);
        // The join gets 503, the status for an absent media server, while the code stays one the
        // client already handles.
        QCOMPARE(result.status, 503);
        // Codes the client can word: the room cannot be found without a media server.
        QCOMPARE(result.code(), "voice.channel_not_found");
        const QString other = idOf(bare.registerUser("novoice2"));
        const QString conversation = bare.request("POST", "/conversations/direct/" + other, {}, token).object().value("id").toString();
        // Conversation voice behaves the same way and gives voice.conversation_not_found.
        QCOMPARE(bare.request("POST", "/conversations/" + conversation + "/voice/join", {}, token).code(), "voice.conversation_not_found");
        // The voice state still lists channels, but with zero participants.
        QCOMPARE(bare.request("GET", "/servers/" + server + "/voice-state", {}, token).array()[0].toObject().value("participants").toArray().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDevserviceAdministration)
#include "test_devservice_administration.moc"
