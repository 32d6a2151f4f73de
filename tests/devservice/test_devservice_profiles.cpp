/*
 * Tests user profiles, private notes, uploaded images, custom emojis and link previews through the
 * default ServiceHarness, with two users, palice and pbob. upload runs the whole storage flow and
 * hands back an object key, which the completion routes then turn into an avatar, a server icon or
 * emoji art. The slots depend on their order: profileSummary creates the "Shared" server and adds
 * bob, and serverImagesAndEmojis takes alice's first server, expecting that server with bob as a
 * plain member.
 */
#include "servers/server_routes.h"
#include "service_harness.h"

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// Profiles, private notes, images through the file storage, custom emojis and link previews.
class TestDevserviceProfiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceHarness> harness;
    QString aliceToken, bobToken, aliceId, bobId;

    // Creates an upload session, posts the bytes and returns the object key.
    QString upload(const QString &sessionPath, const QString &token, const QByteArray &data)
    {
        // The session is declared as image/png with the exact byte count, so the later post must
        // match that size.
        const QJsonObject session = harness->request("POST", sessionPath, QJsonObject{
            {"fileName", "picture.png"}, {"contentType", "image/png"}, {"size", int(data.size())}}, token).object();
        // The file part here has no Content-Type header, unlike the part built in the messages
        // tests.
        const QByteArray boundary = "bound";
        QByteArray body;
        const QJsonObject fields = session.value("fields").toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + it.key().toUtf8() + "\"\r\n\r\n" + it.value().toString().toUtf8() + "\r\n";
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"picture.png\"\r\n\r\n" + data + "\r\n--" + boundary + "--\r\n";
        // A failed upload returns an empty key, which callers catch with isEmpty or which makes
        // the later completion fail.
        if (harness->raw("POST", session.value("uploadUrl").toString(), body, {}, "multipart/form-data; boundary=" + boundary).status != 204)
            return {};
        return session.value("objectKey").toString();
    }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<ServiceHarness>();
        const QJsonObject alice = harness->registerUser("palice");
        const QJsonObject bob = harness->registerUser("pbob");
        aliceToken = tokenOf(alice);
        bobToken = tokenOf(bob);
        aliceId = idOf(alice);
        bobId = idOf(bob);
    }

    void notesArePrivate()
    {
        // Stored note content has its surrounding spaces trimmed.
        QCOMPARE(harness->request("PUT", "/users/" + bobId + "/note", QJsonObject{{"content", "  met at the meetup "}}, aliceToken).object().value("content").toString(), "met at the meetup");
        QCOMPARE(harness->request("GET", "/users/" + bobId + "/note", {}, aliceToken).object().value("content").toString(), "met at the meetup");
        // Notes belong to their writer: bob reading the note about himself sees an empty one.
        QCOMPARE(harness->request("GET", "/users/" + bobId + "/note", {}, bobToken).object().value("content").toString(), "");
        // 513 characters is over the length limit.
        QCOMPARE(harness->request("PUT", "/users/" + bobId + "/note", QJsonObject{{"content", QString(513, u'n')}}, aliceToken).status, 400);
        // A note about a user who does not exist gives 404.
        QCOMPARE(harness->request("GET", "/users/" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "/note", {}, aliceToken).status, 404);
    }

    void profileSummary()
    {
        const QString serverId = harness->request("POST", "/servers", QJsonObject{{"name", "Shared"}}, aliceToken).object().value("id").toString();
        // Bob joins by a direct state write so the two users share exactly this server.
        addMember(*harness->service, serverId, bobId);
        const QJsonObject profile = harness->request("GET", "/users/" + bobId + "/profile", {}, aliceToken).object();
        QCOMPARE(profile.value("username").toString(), "pbob");
        QVERIFY(!profile.value("isCurrentUser").toBool());
        QVERIFY(!profile.value("isFriend").toBool());
        // Bob is only in this server, so index 0 of mutualServers is it.
        QCOMPARE(profile.value("mutualServers").toArray()[0].toObject().value("serverId").toString(), serverId);
        QVERIFY(harness->request("GET", "/users/" + aliceId + "/profile", {}, aliceToken).object().value("isCurrentUser").toBool());
    }

    void avatarUpload()
    {
        // An executable file of a non-image type cannot start an avatar session.
        QCOMPARE(harness->request("POST", "/users/me/avatar/upload-session", QJsonObject{{"fileName", "a.exe"}, {"contentType", "application/x-msdownload"}, {"size", 10}}, aliceToken).status, 400);
        const QString key = upload("/users/me/avatar/upload-session", aliceToken, "PNGDATA");
        QVERIFY(!key.isEmpty());
        // Someone else's upload cannot become your avatar.
        QCOMPARE(harness->request("POST", "/users/me/avatar/complete", QJsonObject{{"objectKey", key}}, bobToken).status, 400);
        const QString url = harness->request("POST", "/users/me/avatar/complete", QJsonObject{{"objectKey", key}}, aliceToken).object().value("avatarUrl").toString();
        // The avatar URL serves the uploaded bytes without any token.
        QCOMPARE(harness->raw("GET", url, {}).body, QByteArray("PNGDATA"));
        // Deleting the avatar leaves a null avatarUrl.
        QVERIFY(harness->request("DELETE", "/users/me/avatar", {}, aliceToken).object().value("avatarUrl").isNull());
    }

    void serverImagesAndEmojis()
    {
        // Alice's first server is the one profileSummary made, where bob is a plain member.
        const QString serverId = harness->request("GET", "/servers", {}, aliceToken).array()[0].toObject().value("id").toString();
        const QString base = "/servers/" + serverId;
        // Bob can see the server but may not change its icon, so he gets 403 rather than 404.
        QCOMPARE(harness->request("POST", base + "/icon/upload-session", QJsonObject{{"fileName", "i.png"}, {"contentType", "image/png"}, {"size", 3}}, bobToken).status, 403);
        const QString icon = upload(base + "/icon/upload-session", aliceToken, "ICO");
        QVERIFY(harness->request("POST", base + "/icon/complete", QJsonObject{{"objectKey", icon}}, aliceToken).object().value("iconUrl").isString());
        // A key made for the icon is not accepted as the background.
        QCOMPARE(harness->request("POST", base + "/background/complete", QJsonObject{{"objectKey", icon}}, aliceToken).code(), "moderation.server_media_invalid");
        QVERIFY(harness->request("DELETE", base + "/icon", {}, aliceToken).object().value("iconUrl").isNull());

        const QString art = upload(base + "/emojis/upload-session", aliceToken, "EMOJI");
        // Spaces inside the name and the "!" make it invalid, while the leading and trailing
        // spaces in " party " are trimmed off.
        QCOMPARE(harness->request("POST", base + "/emojis", QJsonObject{{"name", "bad name!"}, {"objectKey", art}, {"isAnimated", false}}, aliceToken).status, 400);
        const QJsonObject emoji = harness->request("POST", base + "/emojis", QJsonObject{{"name", " party "}, {"objectKey", art}, {"isAnimated", false}}, aliceToken).object();
        QCOMPARE(emoji.value("name").toString(), "party");
        QCOMPARE(harness->request("GET", base + "/emojis", {}, bobToken).array().size(), 1);
        // A member's own emoji list includes the emojis of servers they belong to.
        QCOMPARE(harness->request("GET", "/users/me/emojis", {}, bobToken).array().size(), 1);
        // Only a user who can manage the server may rename the emoji.
        QCOMPARE(harness->request("PATCH", base + "/emojis/" + emoji.value("id").toString(), QJsonObject{{"name", "fiesta"}}, bobToken).status, 403);
        QCOMPARE(harness->request("PATCH", base + "/emojis/" + emoji.value("id").toString(), QJsonObject{{"name", "fiesta"}}, aliceToken).object().value("name").toString(), "fiesta");

        // A custom emoji works as a reaction key.
        const QString channelId = harness->request("GET", base + "/channels", {}, aliceToken).array()[0].toObject().value("id").toString();
        // The message goes into the server's first channel, where bob as a member can react.
        const QString messageId = harness->request("POST", "/channels/" + channelId + "/messages", QJsonObject{{"content", "emoji time"}}, aliceToken).object().value("id").toString();
        const QJsonArray reactions = harness->request("PUT", "/channels/" + channelId + "/messages/" + messageId + "/reactions/me",
                                                      QJsonObject{{"customEmojiId", emoji.value("id")}}, bobToken).object().value("reactions").toArray();
        // The reaction shows the emoji's current name, "fiesta", not the name it had when created.
        QCOMPARE(reactions[0].toObject().value("customEmoji").toObject().value("name").toString(), "fiesta");
        QCOMPARE(harness->request("DELETE", base + "/emojis/" + emoji.value("id").toString(), {}, aliceToken).status, 204);
    }

    // Only http and https addresses are looked up. An address with a listed site gives 200, an
    // unlisted site gives 404 and anything else gives 400.
    void linkPreviews_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("status");
        // The www prefix and the query string do not stop the match.
        QTest::newRow("known") << "https://www.example.com/page?x=1" << 200;
        QTest::newRow("unknown site") << "https://unknown.test/" << 404;
        QTest::newRow("not web") << "file:///etc/passwd" << 400;
        QTest::newRow("not an address") << "hello" << 400;
    }

    void linkPreviews()
    {
        QFETCH(QString, url);
        QFETCH(int, status);
        const HttpResult result = harness->request("POST", "/link-previews/resolve", QJsonObject{{"url", url}}, aliceToken);
        QCOMPARE(result.status, status);
        // The known row must come back with siteName "Example".
        if (status == 200)
            QCOMPARE(result.object().value("siteName").toString(), "Example");
    }
};

QTEST_GUILESS_MAIN(TestDevserviceProfiles)
#include "test_devservice_profiles.moc"
