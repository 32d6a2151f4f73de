/*
 * Drives one in-process service through its HTTP routes and a hub socket, and checks that the
 * replies have the shapes, codes and statuses the client reads. initTestCase builds a shared
 * harness with an owner, a member and an outsider in one server. QtTest runs the slots in
 * declaration order against that harness, so each test that changes roles, overrides, bans or the
 * default role's permissions puts them back before it ends. grantMember and clearMemberRoles
 * switch the member's rights per data row. putEmoji and the commands table write straight into the
 * service state, without going through the upload or command routes.
 */
#include "core/clock.h"
#include "hub_client.h"
#include "servers/server_routes.h"

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// Where the service must answer as the client expects: invite messages, notes, reaction keys,
// voice joins of muted members, who may load what, paging past deletions, external emojis,
// one's own profile, and the smaller rules (events once, names, colours, codes, search).
class TestDevserviceContract : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceHarness> harness;
    // Bearer tokens and user ids from registration: the owner creates the server, the member is
    // added to it, and the other user stays outside it.
    QString ownerToken, memberToken, otherToken, ownerId, memberId, otherId;
    // Ids taken from the server's default channels in initTestCase, reused by every later test.
    QString serverId, textId, voiceId, categoryId;

    // Builds a path under the shared server, for example "/roles" becomes
    // "/servers/<serverId>/roles".
    QString api(const QString &path) const { return "/servers/" + serverId + path; }

    // A role holding exactly these permissions, given to the member alone.
    void grantMember(const QStringList &permissions)
    {
        // A fresh role is created on every call, so roles pile up on the server, but
        // clearMemberRoles detaches them from the member.
        const QString roleId = harness->request("POST", api("/roles"), QJsonObject{}, ownerToken).object().value("id").toString();
        harness->request("PATCH", api("/roles/" + roleId), QJsonObject{{"permissions", QJsonArray::fromStringList(permissions)}}, ownerToken);
        // The PUT carries the member's whole role list, so this one role replaces whatever an
        // earlier grant gave.
        harness->request("PUT", api("/members/" + memberId + "/roles"), QJsonObject{{"roleIds", QJsonArray{roleId}}}, ownerToken);
    }

    // Sends an empty role list so the member falls back to the default role; tests call this at
    // their end so the next data row starts without extra rights.
    void clearMemberRoles()
    {
        harness->request("PUT", api("/members/" + memberId + "/roles"), QJsonObject{{"roleIds", QJsonArray()}}, ownerToken);
    }

    // Writes the emoji row straight into the "emojis" table, with a local image URL, and returns
    // its new id.
    QString putEmoji(const QString &server, const QString &name)
    {
        const QString id = newId();
        harness->service->state().table("emojis").put(QJsonObject{
            {"id", id}, {"serverId", server}, {"name", name}, {"objectKey", "emojis/x/" + name + ".png"},
            {"imageUrl", "http://127.0.0.1/" + name + ".png"}, {"isAnimated", false}});
        return id;
    }

    // Posts to the shared text channel with an explicit null reply target and no attachments, and
    // returns the created message object.
    QJsonObject sendMessage(const QString &token, const QString &content)
    {
        return harness->request("POST", "/channels/" + textId + "/messages",
                                QJsonObject{{"content", content}, {"replyToMessageId", QJsonValue()}, {"attachments", QJsonArray()}},
                                token).object();
    }

private slots:
    // The harness is built with withMediaServer() options, which the voice join test relies on.
    void initTestCase()
    {
        harness = std::make_unique<ServiceHarness>(withMediaServer());
        const QJsonObject owner = harness->registerUser("cowner");
        const QJsonObject member = harness->registerUser("cmember");
        const QJsonObject other = harness->registerUser("cother");
        ownerToken = tokenOf(owner); ownerId = idOf(owner);
        memberToken = tokenOf(member); memberId = idOf(member);
        otherToken = tokenOf(other); otherId = idOf(other);
        serverId = harness->request("POST", "/servers", QJsonObject{{"name", "Contract"}}, ownerToken).object().value("id").toString();
        // Later tests depend on the member belonging to this server; smallerRules counts two
        // members on the default role, the owner and this member.
        addMember(*harness->service, serverId, memberId);
        // Sorts the default channels by type: a voice channel's id goes to voiceId and any other
        // channel's id to textId, and the last channel of a type wins. categoryId takes each
        // channel's category in turn, so the tests expect the text and voice channels to share one
        // category.
        for (const QJsonValue &value : harness->request("GET", api("/channels"), {}, ownerToken).array()) {
            const QJsonObject channel = value.toObject();
            (channel.value("type").toString() == "voice" ? voiceId : textId) = channel.value("id").toString();
            categoryId = channel.value("categoryId").toString();
        }
    }

    void directInvitePostsAnInviteMessage()
    {
        // The owner invites the outsider through a direct conversation; the reply carries both the
        // invite and that conversation's id.
        const QJsonObject sent = harness->request("POST", api("/invites/direct-messages"), QJsonObject{{"targetUserId", otherId}}, ownerToken).object();
        const QString code = sent.value("invite").toObject().value("code").toString();
        QVERIFY(!code.isEmpty());
        const QJsonArray messages = harness->request("GET", "/conversations/" + sent.value("conversationId").toString() + "/messages", {}, otherToken)
                                        .object().value("messages").toArray();
        // The last message the outsider sees is the invite prefix followed by the code, which the
        // client recognises as an invite card.
        QCOMPARE(messages.last().toObject().value("content").toString(), "mirvane-invite:" + code);
    }

    void notesHoldFiveHundredTwelveCharacters_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("padded");
        QTest::addColumn<int>("status");
        // Length 512 is accepted and 513 is refused with users.note_too_long.
        QTest::newRow("512") << 512 << false << 200;
        QTest::newRow("513") << 513 << false << 400;
        // Three blanks on each side make 518 characters, which still passes, so the limit counts
        // the trimmed text and the stored note is the bare 512.
        QTest::newRow("512 inside blanks") << 512 << true << 200;
    }
    void notesHoldFiveHundredTwelveCharacters()
    {
        QFETCH(int, length);
        QFETCH(bool, padded);
        QFETCH(int, status);
        const QString text = QString(length, u'n');
        const HttpResult result = harness->request("PUT", "/users/" + otherId + "/note",
                                                   QJsonObject{{"content", padded ? "   " + text + "   " : text}}, ownerToken);
        QCOMPARE(result.status, status);
        if (status == 200)
            QCOMPARE(result.object().value("content").toString(), text);
        else
            QCOMPARE(result.code(), "users.note_too_long");
    }

    // Depends on no friend request having been sent before it, since it accepts the first incoming
    // one.
    void ownProfileListsOwnServersAndFriends()
    {
        const HttpResult request = harness->request("POST", "/friends/requests", QJsonObject{{"targetUserId", memberId}}, ownerToken);
        QCOMPARE(request.status / 100, 2);
        // incomingRequests[0] is the owner's request, the only one the member has at this point.
        const QJsonObject incoming = harness->request("GET", "/friends", {}, memberToken).object().value("incomingRequests").toArray()[0].toObject();
        QCOMPARE(harness->request("POST", "/friends/requests/" + incoming.value("friendshipId").toString() + "/accept", {}, memberToken).status / 100, 2);
        // Opens a direct conversation with the member so the member's profile has one to report.
        harness->request("POST", "/conversations/direct/" + memberId, {}, ownerToken);

        const QJsonObject self = harness->request("GET", "/users/" + ownerId + "/profile", {}, ownerToken).object();
        QVERIFY(self.value("isCurrentUser").toBool());
        // One's own profile has no direct conversation, and its mutual lists become one's own
        // servers and friends.
        QVERIFY(self.value("directConversationId").isNull());
        // Compared against the owner's full server list, whatever other tests have created by now.
        QCOMPARE(self.value("mutualServers").toArray().size(), harness->request("GET", "/servers", {}, ownerToken).array().size());
        QCOMPARE(self.value("mutualFriends").toArray().size(), 1);
        QCOMPARE(self.value("mutualFriends").toArray()[0].toObject().value("userId").toString(), memberId);
        // Another person's profile keeps its mutual lists and its direct conversation.
        const QJsonObject friendProfile = harness->request("GET", "/users/" + memberId + "/profile", {}, ownerToken).object();
        QVERIFY(friendProfile.value("directConversationId").isString());
        // The owner and the member share no third friend, so the member's profile shows no mutual
        // friends.
        QVERIFY(friendProfile.value("mutualFriends").toArray().isEmpty());
    }

    void customReactionsAreKeyedByEmojiId()
    {
        const QString emojiId = putEmoji(serverId, "wave");
        const QString messageId = sendMessage(ownerToken, "react to me").value("id").toString();
        const QString path = "/channels/" + textId + "/messages/" + messageId + "/reactions";
        // The custom emoji is sent in the body as customEmojiId, and the reply carries the
        // message's full reaction list.
        const QJsonArray added = harness->request("PUT", path + "/me", QJsonObject{{"customEmojiId", emojiId}}, memberToken)
                                     .object().value("reactions").toArray();
        QCOMPARE(added.size(), 1);
        // A custom reaction's key is the emoji id itself, and its kind and customEmoji name tell
        // the client how to draw it.
        QCOMPARE(added[0].toObject().value("key").toString(), emojiId);
        QCOMPARE(added[0].toObject().value("kind").toString(), "custom");
        QCOMPARE(added[0].toObject().value("customEmoji").toObject().value("name").toString(), "wave");
        // The details route takes the same emoji id as a query parameter and lists who reacted.
        const QJsonArray details = harness->request("GET", path + "/details?customEmojiId=" + emojiId, {}, ownerToken)
                                       .object().value("reactions").toArray();
        QCOMPARE(details[0].toObject().value("users").toArray()[0].toObject().value("userId").toString(), memberId);
        // DELETE sends the same body, and the list empties because the member's was the only
        // reaction.
        QVERIFY(harness->request("DELETE", path + "/me", QJsonObject{{"customEmojiId", emojiId}}, memberToken)
                    .object().value("reactions").toArray().isEmpty());
    }

    void serverMutedMembersJoinMutedButMaySpeakLater()
    {
        // A server mute answers 204 with no body.
        QCOMPARE(harness->request("PUT", api("/members/" + memberId + "/mute"), QJsonObject{{"isMuted", true}}, ownerToken).status, 204);
        QJsonObject joined = harness->request("POST", "/channels/" + voiceId + "/voice/join", {}, memberToken).object();
        // A server mute does not stop the join from allowing the microphone, so the member can
        // speak once unmuted.
        QVERIFY(joined.value("canPublishMicrophone").toBool());
        const QStringList parts = joined.value("token").toString().split('.');
        // Decodes the join token's middle dot-separated segment as base64url JSON to read its
        // claims; its video grant must also allow publishing.
        const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts.value(1).toLatin1(), QByteArray::Base64UrlEncoding)).object();
        QVERIFY(claims.value("video").toObject().value("canPublish").toBool());
        harness->request("PUT", api("/members/" + memberId + "/mute"), QJsonObject{{"isMuted", false}}, ownerToken);

        // Without the Speak right the join still forbids the microphone.
        harness->request("PUT", api("/channels/" + voiceId + "/permissions"), QJsonObject{{"overrides", QJsonArray{QJsonObject{
            {"targetType", "Everyone"}, {"allowPermissions", QJsonArray()}, {"denyPermissions", QJsonArray{"Speak"}}}}}}, ownerToken);
        joined = harness->request("POST", "/channels/" + voiceId + "/voice/join", {}, memberToken).object();
        QVERIFY(!joined.value("canPublishMicrophone").toBool());
        // Clears the overrides and leaves the channel so later tests see the voice channel as it
        // was.
        harness->request("PUT", api("/channels/" + voiceId + "/permissions"), QJsonObject{{"overrides", QJsonArray()}}, ownerToken);
        harness->request("POST", "/channels/" + voiceId + "/voice/leave", {}, memberToken);
    }

    void theRuleEditorsLoadAndSave_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<int>("status");
        QTest::newRow("EditChannels") << QStringList{"EditChannels"} << 200;
        QTest::newRow("ManageRoles") << QStringList{"ManageRoles"} << 200;
        // ManageMessages alone opens neither rule editor, so both the GET and the PUT get 403.
        QTest::newRow("neither") << QStringList{"ManageMessages"} << 403;
    }
    void theRuleEditorsLoadAndSave()
    {
        QFETCH(QStringList, permissions);
        QFETCH(int, status);
        grantMember(permissions);
        const QJsonObject rules{{"overrides", QJsonArray{QJsonObject{{"targetType", "Everyone"}, {"allowPermissions", QJsonArray()},
                                                                     {"denyPermissions", QJsonArray{"AddReactions"}}}}}};
        // The same data row checks both the channel's and the category's override editors.
        for (const QString &path : {api("/channels/" + textId + "/permissions"), api("/categories/" + categoryId + "/permissions")}) {
            QCOMPARE(harness->request("GET", path, {}, memberToken).status, status);
            // A permitted save answers 204, not 200; a refused one keeps the 403 it gave for the
            // read.
            QCOMPARE(harness->request("PUT", path, rules, memberToken).status, status == 200 ? 204 : status);
            // The owner resets the overrides after each path so the next row starts with none.
            harness->request("PUT", path, QJsonObject{{"overrides", QJsonArray()}}, ownerToken);
        }
        clearMemberRoles();
    }

    void logsAndBansOpenToTheirTabs_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<int>("status");
        // Each of these five permissions alone opens both the moderation log and the ban list.
        for (const char *permission : {"ManageRoles", "KickMembers", "MuteMembers", "BanMembers", "TimeoutMembers"})
            QTest::newRow(permission) << QString::fromLatin1(permission) << 200;
        QTest::newRow("ManageMessages") << QStringLiteral("ManageMessages") << 403;
    }
    void logsAndBansOpenToTheirTabs()
    {
        QFETCH(QString, permission);
        QFETCH(int, status);
        grantMember({permission});
        QCOMPARE(harness->request("GET", api("/moderation/logs"), {}, memberToken).status, status);
        QCOMPARE(harness->request("GET", api("/bans"), {}, memberToken).status, status);
        clearMemberRoles();
    }

    void creatorsPlaceTheirNewChannels()
    {
        // CreateChannels alone lets the member add a channel and place it within the layout.
        grantMember({"CreateChannels"});
        const QString fresh = harness->request("POST", api("/channels"), QJsonObject{{"name", "fresh"}, {"type", "text"}, {"categoryId", categoryId}}, memberToken)
                                  .object().value("id").toString();
        QVERIFY(!fresh.isEmpty());
        // The client's layout: every channel of the category renumbered, the new one first.
        QJsonArray placed{QJsonObject{{"id", fresh}, {"categoryId", categoryId}, {"position", 0}}};
        // Other channels of the category are numbered from 1 in the order GET returns them;
        // channels elsewhere and the new one are skipped.
        int position = 1;
        for (const QJsonValue &value : harness->request("GET", api("/channels"), {}, ownerToken).array()) {
            const QJsonObject channel = value.toObject();
            if (channel.value("categoryId").toString() != categoryId || channel.value("id").toString() == fresh)
                continue;
            placed.append(QJsonObject{{"id", channel.value("id")}, {"categoryId", categoryId}, {"position", position++}});
        }
        // Sends an empty categories list with the renumbered channels, and the new channel ends up
        // at position 0.
        QCOMPARE(harness->request("PUT", api("/channels/layout"), QJsonObject{{"categories", QJsonArray()}, {"channels", placed}}, memberToken).status, 204);
        for (const QJsonValue &value : harness->request("GET", api("/channels"), {}, ownerToken).array())
            if (value.toObject().value("id").toString() == fresh)
                QCOMPARE(value.toObject().value("position").toInt(), 0);

        // Reordering what was already there needs ManageChannelOrder.
        const QString created = harness->request("POST", api("/channels"), QJsonObject{{"name", "second"}, {"type", "text"}, {"categoryId", categoryId}}, ownerToken)
                                    .object().value("id").toString();
        QJsonArray swapped;
        swapped.append(QJsonObject{{"id", created}, {"categoryId", categoryId}, {"position", 0}});
        swapped.append(QJsonObject{{"id", fresh}, {"categoryId", categoryId}, {"position", 1}});
        // Swapping two channels that already exist is refused with CreateChannels alone.
        QCOMPARE(harness->request("PUT", api("/channels/layout"), QJsonObject{{"channels", swapped}}, memberToken).status, 403);
        // This grant replaces the member's roles, leaving ManageChannelOrder but not
        // CreateChannels.
        grantMember({"ManageChannelOrder"});
        QCOMPARE(harness->request("PUT", api("/channels/layout"), QJsonObject{{"channels", swapped}}, memberToken).status, 204);
        clearMemberRoles();
    }

    void pagingBackFromADeletedOldestMessage()
    {
        // A separate harness keeps this channel's message count apart from the shared one.
        ServiceHarness own;
        const QString token = tokenOf(own.registerUser("pager"));
        const QString server = own.request("POST", "/servers", QJsonObject{{"name", "Pages"}}, token).object().value("id").toString();
        const QString channel = own.request("GET", "/servers/" + server + "/channels", {}, token).array()[0].toObject().value("id").toString();
        QStringList ids;
        for (int i = 0; i < 5; ++i)
            ids << own.request("POST", "/channels/" + channel + "/messages", QJsonObject{{"content", QString::number(i)}}, token)
                       .object().value("id").toString();
        // With five messages ids[0]..ids[4], limit=2 returns ids[3] and ids[4], so oldestId is
        // ids[3].
        const QJsonObject newest = own.request("GET", "/channels/" + channel + "/messages?limit=2", {}, token).object();
        QCOMPARE(newest.value("oldestId").toString(), ids[3]);
        QCOMPARE(own.request("DELETE", "/channels/" + channel + "/messages/" + ids[3], {}, token).status, 204);
        // The cursor ids[3] no longer exists, yet paging before it still works: it returns ids[1]
        // and ids[2] oldest first, and hasMore is true because ids[0] is left.
        const QJsonObject older = own.request("GET", "/channels/" + channel + "/messages?limit=2&before=" + ids[3], {}, token).object();
        const QJsonArray messages = older.value("messages").toArray();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].toObject().value("id").toString(), ids[1]);
        QCOMPARE(messages[1].toObject().value("id").toString(), ids[2]);
        QVERIFY(older.value("hasMore").toBool());
        // A cursor that never existed, unlike a deleted one, is refused with
        // messages.message_not_found.
        QCOMPARE(own.request("GET", "/channels/" + channel + "/messages?before=" + newId(), {}, token).code(), "messages.message_not_found");
    }

    void serverEmojiListsOfferExternalOnes()
    {
        // The member creates a second server, so the member belongs to both servers and the owner
        // only to the first.
        const QString otherServer = harness->request("POST", "/servers", QJsonObject{{"name", "Elsewhere"}}, memberToken).object().value("id").toString();
        const QString external = putEmoji(otherServer, "faraway");
        // Returns the entry for the external emoji from the shared server's emoji list as seen
        // with the given token, or an empty object when it is not offered.
        const auto find = [&](const QString &token) {
            for (const QJsonValue &emoji : harness->request("GET", api("/emojis"), {}, token).array())
                if (emoji.toObject().value("id").toString() == external)
                    return emoji.toObject();
            return QJsonObject();
        };
        const QJsonObject listed = find(memberToken);
        QVERIFY(listed.value("isExternal").toBool());
        // An external entry is flagged and names the server it comes from.
        QCOMPARE(listed.value("sourceServerName").toString(), "Elsewhere");
        QVERIFY(find(ownerToken).isEmpty()); // not a member of Elsewhere
        // Without UseExternalEmoji only the server's own emojis are offered.
        QString everyone;
        // The default role is the one marked isSystemDefault; its id is needed to take
        // UseExternalEmoji away and then give it back.
        for (const QJsonValue &role : harness->request("GET", api("/roles"), {}, ownerToken).array())
            if (role.toObject().value("isSystemDefault").toBool())
                everyone = role.toObject().value("id").toString();
        harness->request("PATCH", api("/roles/" + everyone), QJsonObject{{"permissions", QJsonArray{"ViewChannel", "SendMessages", "ReadMessageHistory"}}}, ownerToken);
        QVERIFY(find(memberToken).isEmpty());
        // Restores the default role to a full permission list, UseExternalEmoji included, for the
        // tests after this one.
        harness->request("PATCH", api("/roles/" + everyone), QJsonObject{{"permissions", QJsonArray{
            "CreateInvites", "AddReactions", "UseExternalEmoji", "ViewChannel", "SendMessages", "ReadMessageHistory", "Connect", "Speak", "Stream"}}}, ownerToken);
    }

    void moderationEventsReachTheirTargetOnce()
    {
        HubClient member(*harness);
        // The member connects to the hub and joins the server group, so server events reach this
        // socket.
        QVERIFY(member.connect(memberToken));
        QVERIFY(member.invoke("JoinServer", {serverId}).contains("result"));
        // A five-minute timeout with a null untilUtc answers 204 and sends one timeout event.
        QCOMPARE(harness->request("PUT", api("/members/" + memberId + "/timeout"), QJsonObject{{"durationMinutes", 5}, {"untilUtc", QJsonValue()}}, ownerToken).status, 204);
        QVERIFY(!member.waitForEvent("ServerTimeoutStateChanged").isEmpty());
        QCOMPARE(harness->request("DELETE", api("/members/" + memberId + "/timeout"), {}, ownerToken).status, 204);
        QVERIFY(!member.waitForEvent("ServerTimeoutStateChanged").isEmpty());
        QCOMPARE(harness->request("PUT", api("/members/" + memberId + "/ban"), QJsonObject{{"isActive", true}}, ownerToken).status, 204);
        QVERIFY(!member.waitForEvent("ServerBanStateChanged").isEmpty());
        // A Ping round trip lets anything queued before its reply arrive, so a second copy of
        // either event would be there by the checks.
        member.invoke("Ping", {});
        QVERIFY(!member.hasEvent("ServerTimeoutStateChanged"));
        QVERIFY(!member.hasEvent("ServerBanStateChanged"));
        QCOMPARE(harness->request("DELETE", api("/members/" + memberId + "/ban"), {}, ownerToken).status, 204);
        // Lifting the ban answers 204; the member is added again so later tests find the member in
        // the server.
        addMember(*harness->service, serverId, memberId);
    }

    void smallerRules()
    {
        // Typed command names match whatever their case.
        harness->service->state().table("commands").put(QJsonObject{
            {"id", "cmd-echo"}, {"serverId", serverId}, {"name", "echo"}, {"description", "Repeats"},
            {"botDisplayName", "Bot"}, {"botAvatarUrl", QJsonValue()}, {"botUserId", ownerId}, {"options", QJsonArray()}});
        // The typed "/ECHO" matches the stored name "echo" despite its case, and the call answers
        // 204.
        QCOMPARE(harness->request("POST", "/channels/" + textId + "/interactions/commands",
                                  QJsonObject{{"commandId", "cmd-echo"}, {"rawInput", "/ECHO hello"}}, memberToken).status, 204);
        // "/echoes" starts with the name but is a different word, so it is refused with
        // messages.command_name_mismatch.
        QCOMPARE(harness->request("POST", "/channels/" + textId + "/interactions/commands",
                                  QJsonObject{{"commandId", "cmd-echo"}, {"rawInput", "/echoes hello"}}, memberToken).code(), "messages.command_name_mismatch");

        // Role colours are kept as given; roles count their members.
        const QJsonObject role = harness->request("POST", api("/roles"), QJsonObject{}, ownerToken).object();
        const QString roleId = role.value("id").toString();
        // A new role starts with no members.
        QCOMPARE(role.value("memberCount").toInt(), 0);
        // The colour comes back exactly as sent, upper-case hex included.
        QCOMPARE(harness->request("PATCH", api("/roles/" + roleId), QJsonObject{{"colorHex", "#E67E22"}}, ownerToken).object().value("colorHex").toString(), "#E67E22");
        harness->request("PUT", api("/members/" + memberId + "/roles"), QJsonObject{{"roleIds", QJsonArray{roleId}}}, ownerToken);
        // After the PUT, the new role counts the member alone, and the default role counts two,
        // the owner and the member.
        for (const QJsonValue &value : harness->request("GET", api("/roles"), {}, ownerToken).array()) {
            const QJsonObject listed = value.toObject();
            if (listed.value("id").toString() == roleId)
                QCOMPARE(listed.value("memberCount").toInt(), 1);
            if (listed.value("isSystemDefault").toBool())
                QCOMPARE(listed.value("memberCount").toInt(), 2);
        }
        clearMemberRoles();

        // An emoji name the service refuses still gets a code the client can word.
        const HttpResult badName = harness->request("POST", api("/emojis"), QJsonObject{{"name", "no spaces!"}, {"objectKey", "x"}, {"isAnimated", false}}, ownerToken);
        QCOMPARE(badName.status, 400);
        QCOMPARE(badName.code(), "moderation.server_media_invalid");

        // Search reads mentions as the names they show.
        const QString memberName = QStringLiteral("Zeynep Kaya");
        // Gives the member a display name with a space, which the search below uses.
        QCOMPARE(harness->request("PATCH", "/users/me", QJsonObject{{"displayName", memberName}}, memberToken).status, 200);
        // The message names the member only through the <@id> mention form, not the display name.
        const QString mentioned = sendMessage(ownerToken, "ping <@" + memberId + "> about the release").value("id").toString();
        // The display name is percent-encoded for the query; the mention is found by that name,
        // and the first result is this message.
        const QJsonArray found = harness->request("GET", "/channels/" + textId + "/messages/search?q=" + QUrl::toPercentEncoding(memberName), {}, ownerToken)
                                     .object().value("messages").toArray();
        QVERIFY(!found.isEmpty());
        QCOMPARE(found[0].toObject().value("id").toString(), mentioned);
    }
};

QTEST_GUILESS_MAIN(TestDevserviceContract)
#include "test_devservice_contract.moc"
