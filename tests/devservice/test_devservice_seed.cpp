/*
 * Checks that the "demo" seed produces a complete workspace by signing in seeded users and walking
 * every load route of each seeded server. Each slot builds its own ServiceHarness with
 * options.seed set to "demo", so the two slots share no state and can run in either order.
 * Requests go through harness.request with the bearer token taken from a login or handoff-exchange
 * response. harness.raw fetches attachment and emoji bytes, which are then decoded with QImage and
 * QImageReader to prove they are real images.
 */
#include "auth/sessions.h"
#include "service_harness.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// The demo workspace: every seeded user signs in and every seeded server loads whole.
class TestDevserviceSeed : public QObject
{
    Q_OBJECT

private slots:
    void demoWorkspaceLoads()
    {
        // Only the seed is changed from the defaults; the password used below is read from the
        // same Options, so the login follows whatever demoPassword the seeding uses.
        Options options;
        options.seed = "demo";
        ServiceHarness harness(options);
        const HttpResult login = harness.request("POST", "/auth/login", QJsonObject{{"identifier", "deniz"}, {"password", options.demoPassword}});
        QCOMPARE(login.status, 200);
        // A blank password must be refused with 400, a malformed-request status, not a successful
        // sign-in.
        QCOMPARE(harness.request("POST", "/auth/login", QJsonObject{{"identifier", "helper"}, {"password", ""}}).status, 400);

        // Mira's id is read straight from the service's users table rather than over HTTP, so the
        // handoff path can be tested with a code issued directly on the service.
        const QString miraId = harness.service->state().table("users").where([](const QJsonObject &u) {
            return u.value("username").toString() == "mira"; }).first().value("id").toString();
        // Exchanging a handoff code is a second sign-in path; its response carries a token just
        // like a login.
        const HttpResult exchanged = harness.request("POST", "/auth/handoff/exchange", QJsonObject{{"code", issueHandoffCode(*harness.service, miraId)}});
        QCOMPARE(exchanged.status, 200);
        const QString token = tokenOf(exchanged.object());

        const QJsonArray servers = harness.request("GET", "/servers", {}, token).array();
        // The demo seed gives mira exactly two servers.
        QCOMPARE(servers.size(), 2);
        for (const QJsonValue &server : servers) {
            const QString base = "/servers/" + server.toObject().value("id").toString();
            // Each suffix is appended to the server's base path; the empty string loads the server
            // object itself.
            for (const char *path : {"", "/channels/categories", "/channels", "/members", "/members/directory?limit=120",
                                     "/read-states", "/roles", "/commands", "/voice-state"})
                QCOMPARE(harness.request("GET", base + path, {}, token).status, 200);
        }
        // The first server in the /servers list is taken as HQ, so this relies on the order that
        // route returns.
        const QString hq = servers[0].toObject().value("id").toString();
        const QJsonArray readStates = harness.request("GET", "/servers/" + hq + "/read-states", {}, token).array();
        // Unread counts are summed over every channel's read state; any positive total passes.
        int unread = 0;
        for (const QJsonValue &state : readStates)
            unread += state.toObject().value("unreadCount").toInt();
        QVERIFY(unread > 0);
        // Mira has exactly one pending incoming friend request and two conversations.
        QCOMPARE(harness.request("GET", "/friends", {}, token).object().value("incomingRequests").toArray().size(), 1);
        QCOMPARE(harness.request("GET", "/conversations", {}, token).array().size(), 2);
        QVERIFY(harness.request("GET", "/notifications/unread-count", {}, token).object().value("unreadCount").toInt() > 0);
    }

    // Every view has something real to show, without anyone else signed in.
    void demoWorldIsLivedIn()
    {
        Options options;
        options.seed = "demo";
        ServiceHarness harness(options);
        const QString token = tokenOf(harness.request("POST", "/auth/login", QJsonObject{{"identifier", "mira"}, {"password", options.demoPassword}}).object());
        // Captures the harness and token by reference, so every call is an authenticated GET as
        // mira.
        const auto get = [&](const QString &path) { return harness.request("GET", path, {}, token); };
        QString hq;
        // HQ is found by name; if no server matches, hq stays empty and every later path starts
        // with "/servers/" and fails.
        for (const QJsonValue &server : get("/servers").array())
            if (server.toObject().value("name").toString() == "Mirvane HQ")
                hq = server.toObject().value("id").toString();
        const QString base = "/servers/" + hq;

        // A few hundred members across hoisted roles and every presence; nicknames and timeouts.
        const QJsonArray members = get(base + "/members").array();
        QVERIFY(members.size() >= 300);
        QSet<QString> presences;
        int nicknames = 0, timedOut = 0, muted = 0;
        for (const QJsonValue &value : members) {
            const QJsonObject member = value.toObject();
            presences.insert(member.value("status").toString());
            // Only string values count as nicknames; a null or absent nickname adds nothing.
            nicknames += member.value("nickname").isString() ? 1 : 0;
            muted += member.value("isMuted").toBool() ? 1 : 0;
            // A missing or null timedOutUntil parses to an invalid QDateTime, so only real
            // timestamps later than now count as timed out.
            const QDateTime until = QDateTime::fromString(member.value("timedOutUntil").toString(), Qt::ISODateWithMs);
            timedOut += until.isValid() && until > QDateTime::currentDateTimeUtc() ? 1 : 0;
        }
        // The set must equal these four exactly; any other status string makes the comparison
        // fail.
        QCOMPARE(presences, (QSet<QString>{"online", "idle", "dnd", "offline"}));
        QVERIFY(nicknames >= 10);
        QVERIFY(timedOut >= 2);
        QVERIFY(muted >= 1);
        // With at least 300 members, a limit of 120 fills the whole page and must still leave a
        // nextCursor.
        const QJsonObject firstPage = get(base + "/members/directory?limit=120").object();
        QCOMPARE(firstPage.value("members").toArray().size(), 120);
        QVERIFY(firstPage.value("nextCursor").isString());
        int hoisted = 0;
        for (const QJsonValue &role : get(base + "/roles").array())
            hoisted += role.toObject().value("displaySeparately").toBool() && role.toObject().value("memberCount").toInt() > 0 ? 1 : 0;
        QVERIFY(hoisted >= 3);

        // A long channel pages back to its start without repeats.
        QString lounge, general;
        // If two channels share a name, the later one in the list wins.
        for (const QJsonValue &channel : get(base + "/channels").array()) {
            const QString name = channel.toObject().value("name").toString();
            if (name == "lounge")
                lounge = channel.toObject().value("id").toString();
            else if (name == "general")
                general = channel.toObject().value("id").toString();
        }
        QSet<QString> seen;
        QString before;
        // The first request has no before parameter; each later one passes the previous page's
        // oldestId, and the loop stops once hasMore is false. Because seen is a set, a repeated id
        // adds nothing, so five pages of 100 distinct messages give 500, while overlapping pages
        // give fewer.
        for (bool more = true; more;) {
            const QJsonObject page = get("/channels/" + lounge + "/messages?limit=100" + (before.isEmpty() ? "" : "&before=" + before)).object();
            for (const QJsonValue &message : page.value("messages").toArray())
                seen.insert(message.toObject().value("id").toString());
            more = page.value("hasMore").toBool();
            before = page.value("oldestId").toString();
        }
        QVERIFY(seen.size() >= 400);

        // #general: real pictures and files, custom and external emoji reactions, an edit, a
        // reply to a deleted message and link previews.
        bool jpeg = false, png = false, file = false, custom = false, edited = false, replyToDeleted = false, preview = false;
        // Only the first page of #general, at the default limit, is scanned.
        for (const QJsonValue &value : get("/channels/" + general + "/messages").object().value("messages").toArray()) {
            const QJsonObject message = value.toObject();
            for (const QJsonValue &attachment : message.value("attachments").toArray()) {
                const QString type = attachment.toObject().value("contentType").toString();
                // The attachment URL is fetched as raw bytes and must be served.
                const HttpResult bytes = harness.raw("GET", attachment.toObject().value("url").toString(), {});
                QCOMPARE(bytes.status, 200);
                // Images must decode, and the content type is printed if one does not. image/jpeg
                // sets jpeg and any other image type sets png.
                if (type.startsWith("image/")) {
                    QVERIFY2(!QImage::fromData(bytes.body).isNull(), qPrintable(type));
                    (type == "image/jpeg" ? jpeg : png) = true;
                } else {
                    file = !bytes.body.isEmpty();
                }
            }
            // A reaction counts as custom only when its key equals the id of its nested
            // customEmoji object.
            for (const QJsonValue &reaction : message.value("reactions").toArray())
                custom = custom || (reaction.toObject().value("kind").toString() == "custom"
                                    && reaction.toObject().value("key") == reaction.toObject().value("customEmoji").toObject().value("id"));
            edited = edited || message.value("editedAt").isString();
            // A message without replyTo gives an empty object, so isDeleted reads false.
            replyToDeleted = replyToDeleted || message.value("replyTo").toObject().value("isDeleted").toBool();
            preview = preview || message.value("linkPreview").isObject();
        }
        QVERIFY(jpeg && png && file && custom && edited && replyToDeleted && preview);

        // Emojis: static and animated (a real animated GIF), and external ones from Study Group.
        bool animated = false, external = false;
        for (const QJsonValue &value : get(base + "/emojis").array()) {
            const QJsonObject emoji = value.toObject();
            external = external || emoji.value("isExternal").toBool();
            // Only local animated emojis are decoded; external ones just set the external flag.
            if (emoji.value("isAnimated").toBool() && !emoji.value("isExternal").toBool()) {
                QBuffer gif;
                gif.setData(harness.raw("GET", emoji.value("imageUrl").toString(), {}).body);
                // Reading the bytes explicitly as GIF, more than one image means several animation
                // frames.
                QImageReader reader(&gif, "gif");
                QVERIFY(reader.imageCount() > 1);
                QVERIFY(!reader.read().isNull());
                animated = true;
            }
        }
        QVERIFY(animated && external);

        // Two bots offer a command of the same name.
        QStringList pollBots;
        // Collects the bot behind each command named "poll"; there must be two, from different
        // bots.
        for (const QJsonValue &command : get(base + "/commands").array())
            if (command.toObject().value("name").toString() == "poll")
                pollBots << command.toObject().value("botDisplayName").toString();
        QCOMPARE(pollBots.size(), 2);
        QVERIFY(pollBots[0] != pollBots[1]);

        // Administration: invites, bans (one lifted), the log, category and member rules.
        QVERIFY(get(base + "/invites").array().size() >= 3);
        int active = 0, lifted = 0;
        for (const QJsonValue &ban : get(base + "/bans").array())
            (ban.toObject().value("isActive").toBool() ? active : lifted) += 1;
        QVERIFY(active >= 2 && lifted >= 1);
        QVERIFY(get(base + "/moderation/logs").array().size() >= 5);
        bool memberRule = false, categoryRule = false;
        // Each category's permission rules are fetched. Any rule at all sets categoryRule, and at
        // least one rule must target a single member.
        for (const QJsonValue &category : get(base + "/channels/categories").array())
            for (const QJsonValue &rule : get(base + "/categories/" + category.toObject().value("id").toString() + "/permissions").array()) {
                categoryRule = true;
                memberRule = memberRule || rule.toObject().value("targetType").toString() == "Member";
            }
        QVERIFY(categoryRule && memberRule);

        // Someone is talking in a voice channel.
        int occupants = 0;
        // Participants are summed across every voice channel.
        for (const QJsonValue &state : get(base + "/voice-state").array())
            occupants += int(state.toObject().value("participants").toArray().size());
        QVERIFY(occupants >= 3);

        // An invite card in a conversation names an invite that opens.
        QString code;
        // Every message of every conversation is scanned, and only the first invite card found is
        // kept; mid(15) strips the 15-character "mirvane-invite:" prefix.
        for (const QJsonValue &conversation : get("/conversations").array())
            for (const QJsonValue &message : get("/conversations/" + conversation.toObject().value("id").toString() + "/messages").object().value("messages").toArray())
                if (message.toObject().value("content").toString().startsWith("mirvane-invite:") && code.isEmpty())
                    code = message.toObject().value("content").toString().mid(15);
        QVERIFY(!code.isEmpty());
        // The invite route must resolve the code and echo it back.
        QCOMPARE(get("/invites/" + code).object().value("code").toString(), code);
    }
};

// Runs the test without a GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDevserviceSeed)
#include "test_devservice_seed.moc"
