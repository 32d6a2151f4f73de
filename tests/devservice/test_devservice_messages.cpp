/*
 * Drives the message routes of the dev service through a ServiceHarness that answers HTTP requests
 * in process, with HubClient used to watch the real-time events. initTestCase creates one server
 * with an owner, a member added straight into the service state, and a stranger outside it, then
 * picks that server's first channel. Every slot writes into that same channel and QtTest runs
 * slots in declaration order, so messages from earlier slots stay there and later checks only look
 * at the newest entries. send posts a message to the channel and form builds the multipart bodies
 * that the storage upload URL takes.
 */
#include "hub_client.h"
#include "servers/server_routes.h"

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// Channel messages: sending, pages, edits, reactions, pins, reports, search, read state and
// attachments through the file storage.
class TestDevserviceMessages : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceHarness> harness;
    // Filled once by initTestCase and shared by every slot.
    QString ownerToken, memberToken, strangerToken, ownerId, memberId, serverId, channelId;

    // Every message route in these tests starts from this channel path.
    QString base() const { return "/channels/" + channelId + "/messages"; }
    QJsonObject send(const QString &token, const QJsonObject &body)
    {
        // A non-201 reply is not treated as a failure here; callers see its body object instead
        // and usually read an empty "id" from it.
        const HttpResult result = harness->request("POST", base(), body, token);
        // The warning makes a failed send visible in the log, since the returned object alone does
        // not show that the send failed.
        if (result.status != 201)
            qWarning() << result.body;
        return result.object();
    }

    // Writes each session field as its own form-data part, then the file part with a fixed
    // text/plain type, and hands back the matching Content-Type header through contentType. The
    // boundary is fixed, so the test data must not contain it.
    static QByteArray form(const QJsonObject &fields, const QByteArray &fileName, const QByteArray &data, QByteArray *contentType)
    {
        const QByteArray boundary = "----mirvane-test-boundary";
        QByteArray body;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + it.key().toUtf8() + "\"\r\n\r\n"
                    + it.value().toString().toUtf8() + "\r\n";
        // The file part goes after all the field parts, and the final delimiter ends with "--" to
        // close the body.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName
                + "\"\r\nContent-Type: text/plain\r\n\r\n" + data + "\r\n--" + boundary + "--\r\n";
        *contentType = "multipart/form-data; boundary=" + boundary;
        return body;
    }

private slots:
    void initTestCase()
    {
        Options options;
        // The storage limit is kept small so that a declared size of 5000 bytes gets 413 in
        // attachmentsThroughStorage while 5 bytes passes.
        options.storageLimitBytes = 1000;
        harness = std::make_unique<ServiceHarness>(options);
        const QJsonObject owner = harness->registerUser("msgowner");
        const QJsonObject member = harness->registerUser("msgmember");
        ownerToken = tokenOf(owner);
        ownerId = idOf(owner);
        memberToken = tokenOf(member);
        memberId = idOf(member);
        strangerToken = tokenOf(harness->registerUser("msgstranger"));
        // The creator of the server is the owner, whose token can pin, delete other members'
        // messages and clear reactions.
        serverId = harness->request("POST", "/servers", QJsonObject{{"name", "Talk"}}, ownerToken).object().value("id").toString();
        // The member joins by a direct write to the service state, with no invite.
        addMember(*harness->service, serverId, memberId);
        // Takes the first channel that the new server lists; the tests need the server to be
        // created with at least one channel.
        channelId = harness->request("GET", "/servers/" + serverId + "/channels", {}, ownerToken).array()[0].toObject().value("id").toString();
    }

    // A null siteName means the message must carry a null linkPreview. The rows show that a
    // trailing period does not stop a match, that a later known address is used when the first is
    // unknown, that an address needs a scheme, that suppressLinkPreview turns previews off, and
    // that a preview sent by the client replaces the table entry.
    void linkPreviewsFromTheLocalTable_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QJsonValue>("siteName");
        const QJsonObject attached{{"url", "https://github.com/x"}, {"siteName", "Attached"}, {"title", QJsonValue()},
                                   {"description", QJsonValue()}, {"imageUrl", QJsonValue()}};
        QTest::newRow("known address") << QJsonObject{{"content", "look: https://www.example.com/a."}} << QJsonValue("Example");
        QTest::newRow("second address known") << QJsonObject{{"content", "http://unknown.test/ and https://mirvane.app"}} << QJsonValue("Mirvane");
        QTest::newRow("unknown address") << QJsonObject{{"content", "https://unknown.test/page"}} << QJsonValue();
        QTest::newRow("no address") << QJsonObject{{"content", "example.com without a scheme"}} << QJsonValue();
        QTest::newRow("suppressed") << QJsonObject{{"content", "https://example.com"}, {"suppressLinkPreview", true}} << QJsonValue();
        QTest::newRow("attached wins") << QJsonObject{{"content", "https://example.com"}, {"linkPreview", attached}} << QJsonValue("Attached");
    }
    void linkPreviewsFromTheLocalTable()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QJsonValue, siteName);
        // A fresh hub client joins the server for each row, so each row's NewMessage event reaches
        // it.
        HubClient member(*harness);
        QVERIFY(member.connect(memberToken));
        QVERIFY(member.invoke("JoinServer", {serverId}).contains("result"));
        // Sends an explicit null reply target and an empty attachment list, which must be accepted
        // as "none".
        body.insert("replyToMessageId", QJsonValue());
        body.insert("attachments", QJsonArray());
        const QJsonObject sent = send(ownerToken, body);
        const QJsonObject event = eventArgument(member.waitForEvent("NewMessage"));
        // The REST reply and the hub event must both have the linkPreview key, even when its value
        // is null.
        for (const QJsonObject &message : {sent, event}) {
            QVERIFY(message.contains("linkPreview"));
            if (siteName.isNull())
                QVERIFY(message.value("linkPreview").isNull());
            else
                QCOMPARE(message.value("linkPreview").toObject().value("siteName"), siteName);
        }
        // Stored with the message, not made up per reply.
        const QJsonArray page = harness->request("GET", base() + "?limit=1", {}, memberToken).object().value("messages").toArray();
        // limit=1 returns only the newest message, which is the one this row just sent.
        QCOMPARE(page.size(), 1);
        QCOMPARE(page.last().toObject().value("linkPreview"), event.value("linkPreview"));
    }

    // Each row has a status and an error code. The stranger check in sendRules runs once per row.
    void sendRules_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // Content made only of whitespace counts as empty.
        QTest::newRow("empty") << QJsonObject{{"content", "   "}} << 400 << "messages.content_required";
        // 4001 characters must be refused, so the accepted length is at most 4000.
        QTest::newRow("too long") << QJsonObject{{"content", QString(4001, u'a')}} << 400 << "messages.content_invalid";
        QTest::newRow("unknown reply") << QJsonObject{{"content", "hi"}, {"replyToMessageId", QUuid::createUuid().toString(QUuid::WithoutBraces)}} << 400 << "messages.reply_target_not_found";
        // A number as content fails the request check itself, not the content check.
        QTest::newRow("content of wrong type") << QJsonObject{{"content", 12}} << 400 << "messages.request_invalid";
        // This object key was never given out by an upload session.
        QTest::newRow("unknown attachment") << QJsonObject{{"content", "x"}, {"attachments", QJsonArray{QJsonObject{{"objectKey", "attachments/x/y"}, {"fileName", "y"}}}}} << 400 << "messages.attachment_upload_invalid";
        // The object key "k" is unknown as well, yet the file-name code comes back, so the file
        // name is checked before the key is looked up.
        QTest::newRow("attachment path") << QJsonObject{{"content", "x"}, {"attachments", QJsonArray{QJsonObject{{"objectKey", "k"}, {"fileName", "../../etc/passwd"}}}}} << 400 << "messages.attachment_file_name_invalid";
    }

    void sendRules()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Counting the rows before and after proves that a refused send stores nothing.
        const int before = harness->service->state().table("messages").size();
        const HttpResult result = harness->request("POST", base(), body, memberToken);
        QCOMPARE(result.status, status);
        QCOMPARE(result.code(), code);
        QCOMPARE(harness->service->state().table("messages").size(), before);
        // A non-member gets 404 rather than 403, so the channel stays hidden to users outside the
        // server.
        QCOMPARE(harness->request("POST", base(), QJsonObject{{"content", "hi"}}, strangerToken).status, 404);
    }

    void sendReachesTheServerAndMentions()
    {
        // The stranger connects to the hub but is not in the server, so it must never get this
        // channel's messages.
        HubClient owner(*harness), stranger(*harness);
        QVERIFY(owner.connect(ownerToken));
        QVERIFY(stranger.connect(strangerToken));
        QVERIFY(owner.invoke("JoinServer", {serverId}).contains("result"));
        // The <@id> form in the content tags the owner. That produces a user_tagged notification
        // and raises the channel's tag count to 1.
        const QJsonObject sent = send(memberToken, QJsonObject{{"content", "hello <@" + ownerId + ">"}, {"replyToMessageId", QJsonValue()}});
        QCOMPARE(sent.value("authorUsername").toString(), "msgmember");
        QCOMPARE(sent.value("channelId").toString(), channelId);
        const QJsonObject event = eventArgument(owner.waitForEvent("NewMessage"));
        QCOMPARE(event.value("id").toString(), sent.value("id").toString());
        const QJsonObject notification = eventArgument(owner.waitForEvent("NotificationCreated"));
        QCOMPARE(notification.value("type").toString(), "user_tagged");
        QCOMPARE(notification.value("channelId").toString(), channelId);
        QCOMPARE(notification.value("actor").toObject().value("userId").toString(), memberId);
        const QJsonObject counts = eventArgument(owner.waitForEvent("NotificationCountsUpdated"));
        QCOMPARE(counts.value("channelTagCounts").toArray()[0].toObject().value("count").toInt(), 1);
        // This round trip through the hub gives any stray NewMessage time to reach the stranger
        // before the check that it got none.
        QVERIFY(owner.invoke("Ping", {}).contains("result"));
        QVERIFY(!stranger.hasEvent("NewMessage"));

        // A reply tells the replied author.
        send(ownerToken, QJsonObject{{"content", "back at you"}, {"replyToMessageId", sent.value("id")}});
        // The member was never tagged, so the newest entry at index 0 is expected to be the reply
        // notice.
        const QJsonArray memberNotifications = harness->request("GET", "/notifications", {}, memberToken).array();
        QCOMPARE(memberNotifications[0].toObject().value("type").toString(), "reply_received");
        const QJsonArray page = harness->request("GET", base(), {}, memberToken).object().value("messages").toArray();
        // Pages list messages from oldest to newest, so last() is the owner's reply, and its
        // replyTo names the member.
        QCOMPARE(page.last().toObject().value("replyTo").toObject().value("authorId").toString(), memberId);
    }

    // Five messages ids[0] to ids[4] are sent. With limit=2 the page is [ids[3], ids[4]], hasMore
    // is true and oldestId is ids[3]. Using that id as the before cursor gives [ids[1], ids[2]].
    // The context of ids[2] with one message on each side holds 3 messages, and hasOlder is true
    // because ids[0] and earlier messages remain.
    void pagesAndContext()
    {
        QStringList ids;
        for (int i = 0; i < 5; ++i)
            ids << send(memberToken, QJsonObject{{"content", QString("page %1").arg(i)}}).value("id").toString();
        const QJsonObject newest = harness->request("GET", base() + "?limit=2", {}, ownerToken).object();
        QCOMPARE(newest.value("messages").toArray().size(), 2);
        QCOMPARE(newest.value("messages").toArray()[1].toObject().value("id").toString(), ids[4]);
        QVERIFY(newest.value("hasMore").toBool());
        QCOMPARE(newest.value("oldestId").toString(), ids[3]);
        const QJsonObject older = harness->request("GET", base() + "?limit=2&before=" + ids[3], {}, ownerToken).object();
        QCOMPARE(older.value("messages").toArray()[0].toObject().value("id").toString(), ids[1]);
        const QJsonObject context = harness->request("GET", base() + "/" + ids[2] + "/context?before=1&after=1", {}, ownerToken).object();
        QCOMPARE(context.value("messages").toArray().size(), 3);
        QCOMPARE(context.value("messageId").toString(), ids[2]);
        QVERIFY(context.value("hasOlder").toBool());
        // An unknown cursor id gives 404, while a limit that is not a number gives 400.
        QCOMPARE(harness->request("GET", base() + "?before=unknown", {}, ownerToken).status, 404);
        QCOMPARE(harness->request("GET", base() + "?limit=abc", {}, ownerToken).status, 400);
    }

    void editDeleteAndPins()
    {
        const QString id = send(memberToken, QJsonObject{{"content", "draft"}}).value("id").toString();
        // Only the author may edit; even the server owner is refused.
        QCOMPARE(harness->request("PATCH", base() + "/" + id, QJsonObject{{"content", "hijack"}}, ownerToken).code(), "messages.operation_forbidden");
        const QJsonObject edited = harness->request("PATCH", base() + "/" + id, QJsonObject{{"content", "final"}}, memberToken).object();
        QCOMPARE(edited.value("content").toString(), "final");
        QVERIFY(edited.value("editedAt").isString());

        // The member may not pin, the owner may. Unpinning answers with a null pinnedAt.
        QCOMPARE(harness->request("PUT", base() + "/" + id + "/pin", {}, memberToken).status, 403);
        QVERIFY(harness->request("PUT", base() + "/" + id + "/pin", {}, ownerToken).object().value("pinnedAt").isString());
        // Expects exactly one pin, which works because no earlier slot pins a message.
        QCOMPARE(harness->request("GET", "/channels/" + channelId + "/pins", {}, memberToken).array().size(), 1);
        QVERIFY(harness->request("DELETE", base() + "/" + id + "/pin", {}, ownerToken).object().value("pinnedAt").isNull());

        const QString mine = send(ownerToken, QJsonObject{{"content", "owner's"}}).value("id").toString();
        // A member cannot delete another user's message, but the owner can delete the member's
        // message below.
        QCOMPARE(harness->request("DELETE", base() + "/" + mine, {}, memberToken).status, 403);
        // The member joins the hub before the delete so that the MessageDeleted event reaches it.
        HubClient member(*harness);
        QVERIFY(member.connect(memberToken));
        QVERIFY(member.invoke("JoinServer", {serverId}).contains("result"));
        QCOMPARE(harness->request("DELETE", base() + "/" + id, {}, ownerToken).status, 204);
        QCOMPARE(eventArgument(member.waitForEvent("MessageDeleted")).value("messageId").toString(), id);
        // Once deleted, the message is gone even for its own author.
        QCOMPARE(harness->request("PATCH", base() + "/" + id, QJsonObject{{"content", "ghost"}}, memberToken).status, 404);
    }

    void reactions()
    {
        const QString id = send(ownerToken, QJsonObject{{"content", "react to me"}}).value("id").toString();
        const QString path = base() + "/" + id + "/reactions/me";
        // Each user can hold only one copy of a reaction. The member's second PUT keeps the count
        // at 1, and the owner's PUT raises it to 2.
        QJsonArray reactions = harness->request("PUT", path, QJsonObject{{"unicodeEmoji", "👍"}}, memberToken).object().value("reactions").toArray();
        QCOMPARE(reactions.size(), 1);
        QCOMPARE(reactions[0].toObject().value("count").toInt(), 1);
        QVERIFY(reactions[0].toObject().value("reactedByCurrentUser").toBool());
        reactions = harness->request("PUT", path, QJsonObject{{"unicodeEmoji", "👍"}}, memberToken).object().value("reactions").toArray();
        QCOMPARE(reactions[0].toObject().value("count").toInt(), 1);
        reactions = harness->request("PUT", path, QJsonObject{{"unicodeEmoji", "👍"}}, ownerToken).object().value("reactions").toArray();
        QCOMPARE(reactions[0].toObject().value("count").toInt(), 2);
        // A reaction must name exactly one emoji: both kinds together, or neither, gives 400.
        QCOMPARE(harness->request("PUT", path, QJsonObject{{"unicodeEmoji", "👍"}, {"customEmojiId", "x"}}, ownerToken).status, 400);
        QCOMPARE(harness->request("PUT", path, QJsonObject{}, ownerToken).status, 400);
        // The emoji goes into the query percent-encoded. Its details list both users who reacted.
        const QJsonArray details = harness->request("GET", base() + "/" + id + "/reactions/details?unicodeEmoji=" + QUrl::toPercentEncoding("👍"), {}, ownerToken)
                                       .object().value("reactions").toArray();
        QCOMPARE(details[0].toObject().value("users").toArray().size(), 2);
        // DELETE carries the emoji in its body and removes only the caller's reaction, so the
        // count drops to 1 and reactedByCurrentUser becomes false.
        reactions = harness->request("DELETE", path, QJsonObject{{"unicodeEmoji", "👍"}}, memberToken).object().value("reactions").toArray();
        QCOMPARE(reactions[0].toObject().value("count").toInt(), 1);
        QVERIFY(!reactions[0].toObject().value("reactedByCurrentUser").toBool());
        // Clearing all reactions is refused for the member and allowed for the owner.
        QCOMPARE(harness->request("DELETE", base() + "/" + id + "/reactions", {}, memberToken).status, 403);
        QCOMPARE(harness->request("DELETE", base() + "/" + id + "/reactions", {}, ownerToken).status, 204);
        // A context with 0 messages before and 0 after returns just this message, which now has no
        // reactions.
        QCOMPARE(harness->request("GET", base() + "/" + id + "/context?before=0&after=0", {}, ownerToken).object()
                     .value("messages").toArray()[0].toObject().value("reactions").toArray().size(), 0);
    }

    void reportsAndSearch()
    {
        const QString id = send(ownerToken, QJsonObject{{"content", "Searchable needle text"}}).value("id").toString();
        const QString report = base() + "/" + id + "/report";
        // Reporting your own message is forbidden, and a reason of 501 characters is too long.
        QCOMPARE(harness->request("POST", report, QJsonObject{{"reason", "spam"}}, ownerToken).code(), "messages.self_report_forbidden");
        QCOMPARE(harness->request("POST", report, QJsonObject{{"reason", QString(501, u'r')}}, memberToken).code(), "messages.report_reason_too_long");
        QCOMPARE(harness->request("POST", report, QJsonObject{{"reason", "spam"}}, memberToken).status, 204);
        // A second report by the same user is a 409 conflict even with no reason given.
        const HttpResult again = harness->request("POST", report, QJsonObject{}, memberToken);
        QCOMPARE(again.status, 409);
        QCOMPARE(again.code(), "messages.report_already_exists");

        // Two characters are too short for a search query. "NEEDLE" then finds the message, so
        // matching ignores case. A null beforeMessageId means there are no older results.
        QCOMPARE(harness->request("GET", base() + "/search?q=ne", {}, memberToken).code(), "messages.search_query_too_short");
        const QJsonObject found = harness->request("GET", base() + "/search?q=NEEDLE", {}, memberToken).object();
        QCOMPARE(found.value("messages").toArray().size(), 1);
        QVERIFY(found.value("beforeMessageId").isNull());
        // The author filter names the member, but the owner wrote the needle message, so nothing
        // matches.
        QCOMPARE(harness->request("GET", base() + "/search?q=needle&authorId=" + memberId, {}, memberToken).object().value("messages").toArray().size(), 0);
    }

    void readState()
    {
        const QString id = send(memberToken, QJsonObject{{"content", "unread for the owner"}}).value("id").toString();
        // The member's new message leaves the owner with unread messages.
        QVERIFY(harness->request("GET", "/channels/" + channelId + "/read-state", {}, ownerToken).object().value("unreadCount").toInt() > 0);
        // Marking the newest message as read brings unreadCount down to 0.
        const QJsonObject state = harness->request("PUT", "/channels/" + channelId + "/read-state", QJsonObject{{"lastReadMessageId", id}}, ownerToken).object();
        QCOMPARE(state.value("unreadCount").toInt(), 0);
        QCOMPARE(state.value("lastReadMessageId").toString(), id);
        // An id that names no message fails with read_state_update_failed.
        QCOMPARE(harness->request("PUT", "/channels/" + channelId + "/read-state", QJsonObject{{"lastReadMessageId", "nope"}}, ownerToken).code(), "messages.read_state_update_failed");
    }

    void attachmentsThroughStorage()
    {
        const QString sessionPath = "/channels/" + channelId + "/messages/attachments/upload-session";
        // A file name that climbs out of its directory is refused before any session is made.
        QCOMPARE(harness->request("POST", sessionPath, QJsonObject{{"fileName", "../evil.txt"}, {"contentType", "text/plain"}, {"size", 5}}, memberToken).code(),
                 "messages.attachment_file_name_invalid");
        // 5000 declared bytes is over the 1000-byte storage limit set in initTestCase.
        QCOMPARE(harness->request("POST", sessionPath, QJsonObject{{"fileName", "big.txt"}, {"contentType", "text/plain"}, {"size", 5000}}, memberToken).status, 413);
        // The session supplies uploadUrl, the form fields to post back, and the objectKey used
        // later to attach the file.
        const QJsonObject session = harness->request("POST", sessionPath, QJsonObject{{"fileName", "note.txt"}, {"contentType", "text/plain"}, {"size", 5}}, memberToken).object();
        const QString uploadUrl = session.value("uploadUrl").toString();
        QJsonObject fields = session.value("fields").toObject();
        QByteArray contentType;

        // Refused: another bucket, more bytes than declared, a forged policy.
        QCOMPARE(harness->raw("POST", uploadUrl + "-other", form(fields, "note.txt", "hello", &contentType), {}, contentType).status, 404);
        // 11 bytes were posted against a session declared at 5 bytes.
        QCOMPARE(harness->raw("POST", uploadUrl, form(fields, "note.txt", "hello world", &contentType), {}, contentType).status, 413);
        QJsonObject forged = fields;
        // The policy is rebuilt with the same key but maxBytes 1e9 and expires 9e9, and every
        // other session field is left as it was; the upload gets 403.
        forged.insert("policy", QString::fromLatin1(QJsonDocument(QJsonObject{{"key", fields.value("key")}, {"maxBytes", 1e9}, {"expires", 9e9}})
                                                        .toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding)));
        QCOMPARE(harness->raw("POST", uploadUrl, form(forged, "note.txt", "hello world", &contentType), {}, contentType).status, 403);
        // Exactly the declared 5 bytes with the original fields are accepted.
        QCOMPARE(harness->raw("POST", uploadUrl, form(fields, "note.txt", "hello", &contentType), {}, contentType).status, 204);
        // A second upload through the same session is refused.
        QCOMPARE(harness->raw("POST", uploadUrl, form(fields, "note.txt", "again", &contentType), {}, contentType).status, 403);

        // Someone else cannot attach it; its uploader can.
        const QJsonArray attachments{QJsonObject{{"objectKey", session.value("objectKey")}, {"fileName", "note.txt"}}};
        // The owner did not make this upload, so attaching it fails.
        QCOMPARE(harness->request("POST", base(), QJsonObject{{"content", ""}, {"attachments", attachments}}, ownerToken).code(), "messages.attachment_upload_invalid");
        // Empty content is accepted here because the message has an attachment.
        const QJsonObject message = send(memberToken, QJsonObject{{"content", ""}, {"attachments", attachments}});
        const QJsonObject attachment = message.value("attachments").toArray()[0].toObject();
        QCOMPARE(attachment.value("sizeBytes").toInt(), 5);
        // A file of type text/plain is not flagged as an image.
        QVERIFY(!attachment.value("isImage").toBool());
        // The owner asks for the access URL, so other members of the channel can read the file.
        const QString url = harness->request("GET", base() + "/" + message.value("id").toString() + "/attachments/"
                                                 + attachment.value("id").toString() + "/access-url", {}, ownerToken).object().value("url").toString();
        // The download takes no token; the signed URL alone gives access.
        const HttpResult download = harness->raw("GET", url, {});
        QCOMPARE(download.status, 200);
        QCOMPARE(download.body, QByteArray("hello"));
        // Changing the signature breaks the URL, which then gets 403.
        QCOMPARE(harness->raw("GET", QString(url).replace("signature=", "signature=x"), {}).status, 403);
    }

    void timedOutMembersCannotSend()
    {
        // Sets a timeout by writing directly into the members table, whose keys have the form
        // serverId:userId.
        Table &members = harness->service->state().table("members");
        QJsonObject member = members.get(serverId + ":" + memberId);
        // The timeout ends ten minutes from now, so it is still in force when the member tries to
        // send.
        member.insert("timedOutUntil", QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODateWithMs));
        members.put(member);
        QCOMPARE(harness->request("POST", base(), QJsonObject{{"content", "let me talk"}}, memberToken).code(), "messages.send_blocked");
        // A null timedOutUntil lifts the block, and the next send succeeds.
        member.insert("timedOutUntil", QJsonValue());
        members.put(member);
        QCOMPARE(harness->request("POST", base(), QJsonObject{{"content", "thanks"}}, memberToken).status, 201);
    }
};

// Runs the slots in order with a non-GUI application object.
QTEST_GUILESS_MAIN(TestDevserviceMessages)
#include "test_devservice_messages.moc"
