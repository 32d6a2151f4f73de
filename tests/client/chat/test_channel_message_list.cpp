/*
 * Unit tests of ChannelMessageList driven through a ScriptedTransport, so each REST request the
 * list makes waits until the test answers it by index. A Fixture builds real stores around the
 * list and records the channel ids passed to its join and leave callbacks. Each test sets a
 * channel, checks the recorded request paths and query items, answers, and then checks model rows,
 * emitted signals and store state. Request indices count every request in arrival order,
 * read-state PUTs included, so the order of answers matters.
 */
#include "client/chat/channel_message_list.h"
#include "client/chat/read_position_reporter.h"
#include "client/state/channel_message_store.h"
#include "client/state/message_list_model.h"
#include "client/state/unread_store.h"
#include "client/state/workspace_store.h"
#include "scripted_transport.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;
using testing::ScriptedTransport;

namespace {

// The method and path of a newest-page request for c1, in the same form ScriptedTransport::paths
// produces.
const QString history = QStringLiteral("GET /channels/c1/messages");

QJsonObject message(const QString &id, const QString &channelId = QStringLiteral("c1"))
{
    // Author and timestamp are fixed; the content repeats the id, so every message stays distinct.
    return QJsonObject{{"id", id}, {"channelId", channelId}, {"authorId", "u2"}, {"content", "text " + id},
                       {"createdAt", "2026-03-01T12:00:00.000Z"}};
}

QJsonObject page(const QStringList &ids, bool hasMore)
{
    QJsonArray messages;
    for (const QString &id : ids)
        messages.append(message(id));
    // oldestId is the first id, so ids are passed oldest first: page({"m3", "m4"}, true) reports
    // m3. An empty page sends null.
    return QJsonObject{{"messages", messages}, {"hasMore", hasMore}, {"oldestId", ids.isEmpty() ? QJsonValue() : ids.first()}};
}

struct Fixture {
    ScriptedTransport rest;
    ChannelMessageStore messages;
    UnreadStore unread;
    WorkspaceStore workspace;
    QStringList joined;
    QStringList left;
    // The stores and lists above are declared first, so they exist when `list` is built from them.
    // The current-user callback always answers "me".
    ChannelMessageList list{ChannelMessageListDependencies{
        rest, messages, unread, workspace, [] { return QStringLiteral("me"); },
        [this](const QString &id) { joined << id; }, [this](const QString &id) { left << id; }}};

    QStringList ids() const
    {
        QStringList out;
        // Reads ids in model row order, which is the order the list shows.
        for (int row = 0; row < list.model()->rowCount(); ++row)
            out << list.model()->index(row).data(MessageListModel::IdRole).toString();
        return out;
    }
    // The view scrolled to the very bottom / somewhere up.
    void atBottom() { list.laidOut(1000, 600, 400); }
    // Against atBottom's offset of 600, an offset of 300 with a 400 viewport leaves 300 of the
    // 1000 below the view, so the list is not at the bottom.
    void scrolledUp() { list.scrolled(1000, 300, 400); }
};

} // namespace

class TestChannelMessageList : public QObject {
    Q_OBJECT
private slots:
    // Opening c1 joins its group, zeroes its unread count and asks for the newest 50 with no
    // before cursor. Switching to c2 leaves c1 before joining c2, and close leaves c2 and clears
    // the viewport channel.
    void openingLoadsTheNewestPageAndJoinsTheGroup()
    {
        Fixture f;
        // Gives c1 four unread messages so the test can see opening reset the count.
        f.unread.applySnapshot(QJsonObject{{"channelId", "c1"}, {"unreadCount", 4}});
        QSignalSpy bottom(&f.list, &ChannelMessageList::scrollToBottomRequested);
        f.list.setChannelId("c1");
        QCOMPARE(f.joined, QStringList{"c1"});
        QCOMPARE(f.unread.counts().value("c1"), 0);
        QCOMPARE(f.rest.paths(), QStringList{history});
        QCOMPARE(f.rest.query(0, "limit"), QStringLiteral("50"));
        QCOMPARE(f.rest.query(0, "before"), QString());
        QVERIFY(f.list.loading());
        QVERIFY(!f.list.showsEmptyState());

        f.rest.answerJson(0, page({"m1", "m2"}, true));
        QCOMPARE(f.ids(), (QStringList{"m1", "m2"}));
        QVERIFY(!f.list.loading());
        QVERIFY(f.list.hasMore());
        // scrollToBottomRequested fires exactly once, when the first page arrives.
        QCOMPARE(bottom.count(), 1);

        f.list.setChannelId("c2");
        QCOMPARE(f.left, QStringList{"c1"});
        QCOMPARE(f.joined, (QStringList{"c1", "c2"}));
        // Request 1 is c2's history. An empty page with hasMore false switches on the empty state.
        f.rest.answerJson(1, page({}, false));
        QVERIFY(f.list.showsEmptyState());
        f.list.close();
        QCOMPARE(f.left, (QStringList{"c1", "c2"}));
        QCOMPARE(f.unread.viewportChannelId(), QString());
    }

    void failedLoadKeepsTheMessages()
    {
        Fixture f;
        // Seeds the store before the channel opens, so the message is present without coming from
        // the first page.
        f.messages.appendMessage(message("hub1"));
        f.list.setChannelId("c1");
        // A 500 on the first page leaves the stored message listed and still ends loading.
        f.rest.fail(0, 500);
        QCOMPARE(f.ids(), QStringList{"hub1"});
        QVERIFY(!f.list.loading());
    }

    void olderPagesOnlyWhenThereAreAny()
    {
        Fixture f;
        f.list.setChannelId("c1");
        // Returns false while the first page is pending, so no second request goes out.
        QVERIFY(!f.list.loadOlder()); // the first page is still loading
        f.rest.answerJson(0, page({"m3", "m4"}, true));

        QSignalSpy inserted(&f.list, &ChannelMessageList::olderPageInserted);
        // Offset 40 is near the top, which sends an older-page request whose before cursor is the
        // current oldest id, m3.
        f.list.scrolled(2000, 40, 400); // near the top
        QCOMPARE(f.rest.requests.size(), 2);
        QCOMPARE(f.rest.query(1, "before"), QStringLiteral("m3"));
        QVERIFY(!f.list.loadOlder()); // never while one runs
        // The older page repeats m3, yet the model holds each of m1 to m4 once, and
        // olderPageInserted reports 2 new rows, not 3.
        f.rest.answerJson(1, page({"m1", "m2", "m3"}, false));
        QCOMPARE(f.ids(), (QStringList{"m1", "m2", "m3", "m4"}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().first().toInt(), 2);

        // At offset 0 with hasMore now false, neither scrolling nor loadOlder sends another
        // request.
        f.list.scrolled(2000, 0, 400);
        QVERIFY(!f.list.loadOlder());
        QCOMPARE(f.rest.requests.size(), 2);
    }

    void jumpShowsContextHighlightedWithoutGoingToTheBottom()
    {
        Fixture f;
        // Queued before opening, so setChannelId takes the jump path: a context request for m5
        // with 25 messages before and 25 after, instead of the newest page.
        f.messages.queueJumpTarget(JumpTarget{"s1", "c1", "m5", "reply"});
        QSignalSpy bottom(&f.list, &ChannelMessageList::scrollToBottomRequested);
        QSignalSpy centred(&f.list, &ChannelMessageList::scrollToRowRequested);
        f.list.setChannelId("c1");
        QCOMPARE(f.list.loadMode(), QStringLiteral("jump"));
        QCOMPARE(f.rest.paths(), QStringList{"GET /channels/c1/messages/m5/context"});
        QCOMPARE(f.rest.query(0, "before"), QStringLiteral("25"));
        QCOMPARE(f.rest.query(0, "after"), QStringLiteral("25"));
        QVERIFY(f.messages.jumpLoading());

        QJsonArray around;
        for (const QString &id : {"m4", "m5", "m6"})
            around.append(message(id));
        // hasOlder true with m4 first makes m4 the channel's oldest id, so later older pages
        // continue from there.
        f.rest.answerJson(0, QJsonObject{{"messages", around}, {"hasOlder", true}, {"messageId", "m5"}});
        QCOMPARE(f.ids(), (QStringList{"m4", "m5", "m6"}));
        QCOMPARE(f.messages.oldestIdOf("c1"), QStringLiteral("m4"));
        QVERIFY(!f.messages.pendingJumpTarget());
        QVERIFY(!f.messages.jumpLoading());
        QVERIFY(!f.list.loading()); // older pages stay possible after a jump
        QCOMPARE(centred.count(), 1);
        // Row 1 is m5's place among m4, m5 and m6; the list asks to scroll to that row and never
        // to the bottom.
        QCOMPARE(centred.first().first().toInt(), 1);
        QCOMPARE(bottom.count(), 0);
        QVERIFY(f.list.model()->index(1).data(MessageListModel::HighlightedRole).toBool());
        QVERIFY(!f.list.followsNewMessages(0)); // a highlight keeps new messages from moving the view

        // After 2 s the highlight is still set. It must clear within the next 2 s, and then the
        // model row and the load mode return to normal.
        QTest::qWait(2000);
        QCOMPARE(f.messages.highlightedMessageId(), QStringLiteral("m5"));
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.highlightedMessageId(), QString(), 2000);
        QVERIFY(!f.list.model()->index(1).data(MessageListModel::HighlightedRole).toBool());
        QCOMPARE(f.list.loadMode(), QStringLiteral("normal"));
    }

    void failedJumpFallsBackToTheNewestPage()
    {
        Fixture f;
        f.messages.queueJumpTarget(JumpTarget{"s1", "c1", "m5", "notification"});
        f.list.setChannelId("c1");
        // A 404 on the context request drops the jump and loads the newest page as request 1, with
        // no highlight and no pending target left.
        f.rest.fail(0, 404);
        QCOMPARE(f.rest.paths().last(), history);
        f.rest.answerJson(1, page({"m8", "m9"}, false));
        QCOMPARE(f.ids(), (QStringList{"m8", "m9"}));
        QCOMPARE(f.messages.highlightedMessageId(), QString());
        QVERIFY(!f.messages.jumpLoading());
        QVERIFY(!f.messages.pendingJumpTarget());
    }

    void jumpQueuedWhileTheChannelIsShown()
    {
        Fixture f;
        f.list.setChannelId("c1");
        f.rest.answerJson(0, page({"m8", "m9"}, false));
        // A jump queued for the channel already shown sends its context request at once; queuing
        // the identical target again adds nothing.
        f.messages.queueJumpTarget(JumpTarget{"s1", "c1", "m2", "reply"});
        f.messages.queueJumpTarget(JumpTarget{"s1", "c1", "m2", "reply"}); // the same again: nothing
        QCOMPARE(f.rest.paths(), (QStringList{history, "GET /channels/c1/messages/m2/context"}));
    }

    void readPositionIsReportedOncePerNewestId()
    {
        Fixture f;
        // The snapshot already names m1 as read, so reaching the bottom while m1 is newest sends
        // no PUT.
        f.unread.applySnapshot(QJsonObject{{"channelId", "c1"}, {"lastReadMessageId", "m1"}});
        f.list.setChannelId("c1");
        f.rest.answerJson(0, page({"m1"}, false));
        f.atBottom();
        QCOMPARE(f.rest.requests.size(), 1); // m1 is what the service confirmed

        f.messages.appendMessage(message("m2"));
        f.atBottom();
        // Two bottom checks while m2 is newest still produce a single PUT.
        f.atBottom();
        QCOMPARE(f.rest.paths().mid(1), QStringList{"PUT /channels/c1/read-state"});
        QCOMPARE(f.rest.requests.at(1)->request.body->toObject().value("lastReadMessageId").toString(), "m2");

        // A newer id may go while the older one is in flight; the same id never twice.
        f.messages.appendMessage(message("m3"));
        f.atBottom();
        f.atBottom();
        // m3 goes out while m2's PUT is unanswered, making three requests; the repeated check for
        // m3 adds none.
        QCOMPARE(f.rest.requests.size(), 3);
        f.rest.answerJson(1, QJsonObject{{"channelId", "c1"}, {"unreadCount", 0}, {"lastReadMessageId", "m2"}});
        QCOMPARE(f.rest.requests.size(), 3); // m3 is still in flight
        f.rest.answerJson(2, QJsonObject{{"channelId", "c1"}, {"unreadCount", 0}, {"lastReadMessageId", "m3"}});
        // Both the confirmed id and the unread store take the lastReadMessageId from the answer.
        QCOMPARE(f.list.readPosition().confirmedId(), QStringLiteral("m3"));
        QCOMPARE(f.unread.lastReadMessageId().value("c1"), QStringLiteral("m3"));

        // Scrolled up: new messages send nothing; back at the bottom, one request for the newest.
        f.scrolledUp();
        QVERIFY(!f.unread.viewportAtBottom());
        f.messages.appendMessage(message("m4"));
        f.messages.appendMessage(message("m5"));
        // A layout at offset 300 keeps the view off the bottom, so m4 and m5 send nothing.
        f.list.laidOut(1400, 300, 400);
        QCOMPARE(f.rest.requests.size(), 3);
        // Offset 1000 plus viewport 400 reaches the height of 1400, the bottom, so a single PUT
        // goes out for m5 and m4 is skipped.
        f.list.scrolled(1400, 1000, 400);
        QVERIFY(f.unread.viewportAtBottom());
        QCOMPARE(f.rest.requests.size(), 4);
        QCOMPARE(f.rest.requests.at(3)->request.body->toObject().value("lastReadMessageId").toString(), "m5");

        // A failure waits for the next check instead of retrying at once.
        f.rest.fail(3, 500);
        // No retry follows the 500 at once; the next bottom check sends request 4 for the same id.
        QCOMPARE(f.rest.requests.size(), 4);
        f.atBottom();
        QCOMPARE(f.rest.requests.size(), 5);
    }

    void answerAfterSwitchingChannelIsIgnored()
    {
        Fixture f;
        f.list.setChannelId("c1");
        f.rest.answerJson(0, page({"m1"}, false));
        f.atBottom();
        // Request 1 is c1's read-state PUT for m1, still unanswered when the channel switches.
        QCOMPARE(f.rest.requests.size(), 2);
        f.list.setChannelId("c2");
        // The answer is for c1 and arrives after the switch to c2, so it must not set the
        // confirmed id; request 2 is c2's page.
        f.rest.answerJson(1, QJsonObject{{"channelId", "c1"}, {"lastReadMessageId", "m1"}});
        QCOMPARE(f.list.readPosition().confirmedId(), QString());
        QCOMPARE(f.rest.requests.size(), 3); // c2's page only
    }

    void rowFlagsFollowPermissions()
    {
        Fixture f;
        // The server, owned by someone other than "me", grants SendMessages; the channel adds
        // ManageMessages in currentUserPermissions and AddReactions in effectivePermissions.
        f.workspace.setServers({QJsonObject{{"id", "s1"}, {"ownerId", "someone"},
                                            {"currentUserPermissions", QJsonArray{"SendMessages"}}}});
        f.workspace.setActiveServer("s1");
        f.workspace.setChannels("s1", {QJsonObject{{"id", "c1"}, {"serverId", "s1"}, {"type", "text"},
                                                   {"currentUserPermissions", QJsonArray{"ManageMessages"}},
                                                   {"effectivePermissions", QJsonArray{"AddReactions"}}}});
        f.list.setChannelId("c1");
        // The list grants managing messages and adding reactions, but not managing reactions.
        QVERIFY(f.list.mayManageMessages());
        QVERIFY(f.list.mayAddReactions());
        QVERIFY(!f.list.mayManageReactions());
    }
};

// A QCoreApplication is enough here: the list is checked only through its model and signals, and
// ScriptedTransport::answer relies only on event processing.
QTEST_GUILESS_MAIN(TestChannelMessageList)
#include "test_channel_message_list.moc"
