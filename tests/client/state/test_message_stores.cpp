/*
 * Tests ChannelMessageStore, ConversationStore and the MessageListModel that shows one channel of
 * the channel store. As the tests use them, message(id) builds a record in channel c1 authored by
 * u1, the optional arguments set another key, its value and the content, and idsOf lists ids in
 * order. The central rule is how a page given to setMessages merges with messages added through
 * appendMessage while that key was marked loading. Other cases cover duplicates, prepending, edits
 * and deletes, profile propagation, jump targets, reset, and the model's row-level signals.
 */
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/message_list_model.h"
#include "message_fixtures.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;
using namespace mirvane::fixtures;

namespace {
// Default channel of the message fixtures, used as the key for reading results back.
const QString c1 = QStringLiteral("c1");
}

class TestMessageStores : public QObject {
    Q_OBJECT
private slots:
    // The second append of the same id is dropped and announces nothing.
    void appendingTwiceKeepsOneEntryAndSignalsOnce()
    {
        ChannelMessageStore store;
        QSignalSpy changed(&store, &ChannelMessageStore::messagesChanged);
        store.appendMessage(message(QStringLiteral("m1")));
        store.appendMessage(message(QStringLiteral("m1")));
        QCOMPARE(idsOf(store.messages().value(c1)), QStringList{QStringLiteral("m1")});
        QCOMPARE(changed.count(), 1);
    }

    void unopenedChannelGetsListThenNewestPageReplacesIt()
    {
        ChannelMessageStore store;
        store.appendMessage(message(QStringLiteral("m9"), QStringLiteral("channelId"), QStringLiteral("c2")));
        QCOMPARE(idsOf(store.messages().value(QStringLiteral("c2"))), QStringList{QStringLiteral("m9")});

        // The newest page replaces the single appended message; m9 is part of the page, so it
        // appears once, and hasMore and oldestId are stored per channel.
        store.setMessages(QStringLiteral("c2"), messages({"m7", "m8", "m9"}), true, QStringLiteral("m7"));
        QCOMPARE(idsOf(store.messages().value(QStringLiteral("c2"))), (QStringList{"m7", "m8", "m9"}));
        QCOMPARE(store.hasMore().value(QStringLiteral("c2")), true);
        QCOMPARE(store.oldestId().value(QStringLiteral("c2")), QStringLiteral("m7"));
    }

    // A message from the hub while the newest page loads must survive the page.
    void pageStoredAfterHubMessages_data()
    {
        QTest::addColumn<QStringList>("before");  // appended before the load starts
        QTest::addColumn<QStringList>("during");  // appended while loading
        QTest::addColumn<QStringList>("deleted"); // deleted while loading
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("expected");

        // Arrivals newer than the page are kept after it, in arrival order.
        QTest::newRow("newer than page kept after it")
            << QStringList{} << QStringList{"m4", "m5"} << QStringList{} << QStringList{"m1", "m2", "m3"}
            << QStringList{"m1", "m2", "m3", "m4", "m5"};
        QTest::newRow("already in page not doubled")
            << QStringList{} << QStringList{"m3"} << QStringList{} << QStringList{"m1", "m2", "m3"}
            << QStringList{"m1", "m2", "m3"};
        QTest::newRow("empty page keeps arrivals")
            << QStringList{} << QStringList{"m4"} << QStringList{} << QStringList{} << QStringList{"m4"};
        // m2 is not newer than the page's last message, so it is dropped rather than slotted in
        // between.
        QTest::newRow("older than page dropped")
            << QStringList{} << QStringList{"m2"} << QStringList{} << QStringList{"m1", "m3"}
            << QStringList{"m1", "m3"};
        // m4 arrived and was deleted during the load, so the merge must not bring it back.
        QTest::newRow("deleted while loading stays gone")
            << QStringList{} << QStringList{"m4", "m5"} << QStringList{"m4"} << QStringList{"m1", "m2"}
            << QStringList{"m1", "m2", "m5"};
        // Only messages that arrived after setLoading(true) survive the page; m8 was held before,
        // so it is replaced.
        QTest::newRow("held before the load is replaced")
            << QStringList{"m8"} << QStringList{} << QStringList{} << QStringList{"m1", "m2"}
            << QStringList{"m1", "m2"};
    }

    void pageStoredAfterHubMessages()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, during);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, page);
        QFETCH(QStringList, expected);

        ChannelMessageStore store;
        for (const QJsonObject &m : messages(before))
            store.appendMessage(m);
        // Marking the load start is what makes the following appends count as arrivals to merge
        // into the page.
        store.setLoading(c1, true);
        for (const QJsonObject &m : messages(during))
            store.appendMessage(m);
        for (const QString &id : deleted)
            store.deleteMessage(c1, id);
        // oldestId is the page's first id; for the empty-page row value(0) gives an empty QString.
        store.setMessages(c1, messages(page), false, page.value(0));
        store.setLoading(c1, false);
        QCOMPARE(idsOf(store.messages().value(c1)), expected);
    }

    // A message with the same id in both the hub arrival and the page ends up as the page's copy.
    void pageVersionWinsOverHubCopy()
    {
        ChannelMessageStore store;
        store.setLoading(c1, true);
        store.appendMessage(message(QStringLiteral("m3"), QStringLiteral("channelId"), c1, QStringLiteral("hub")));
        store.setMessages(c1, {message(QStringLiteral("m3"), QStringLiteral("channelId"), c1, QStringLiteral("page"))},
                          false, QStringLiteral("m3"));
        QCOMPARE(store.messages().value(c1).at(0).value(u"content").toString(), QStringLiteral("page"));
    }

    void failedLoadDoesNotCarryArrivalsIntoLaterPage()
    {
        ChannelMessageStore store;
        store.setLoading(c1, true);
        store.appendMessage(message(QStringLiteral("m4")));
        // Ending the load without a page discards the record of arrivals, so the later page simply
        // replaces the list and m4 is gone.
        store.setLoading(c1, false); // the load failed
        store.setMessages(c1, messages({"m1"}), false, QStringLiteral("m1"));
        QCOMPARE(idsOf(store.messages().value(c1)), QStringList{QStringLiteral("m1")});
    }

    // The conversation store merges in the same way, with records keyed by conversationId.
    void conversationPageKeepsHubMessages()
    {
        ConversationStore store;
        const QString member = QStringLiteral("conversationId");
        store.setLoading(QStringLiteral("d1"), true);
        store.appendMessage(message(QStringLiteral("m6"), member, QStringLiteral("d1")));
        store.setMessages(QStringLiteral("d1"), messages({"m1", "m2"}, member, QStringLiteral("d1")), true,
                          QStringLiteral("m1"));
        QCOMPARE(idsOf(store.messages().value(QStringLiteral("d1"))), (QStringList{"m1", "m2", "m6"}));
    }

    // The prepended page repeats m2 and overlaps m3; each id is listed once and the copy already
    // held is kept.
    void prependingOverlapKeepsHeldCopies()
    {
        ChannelMessageStore store;
        RecordList held = messages({"m3", "m4", "m5"});
        held[0].insert(u"content", QStringLiteral("held"));
        store.setMessages(c1, held, true, QStringLiteral("m3"));
        store.prependMessages(c1, messages({"m1", "m2", "m2", "m3"}), false, QStringLiteral("m1"));
        QCOMPARE(idsOf(store.messages().value(c1)), (QStringList{"m1", "m2", "m3", "m4", "m5"}));
        // The older ones count as listed from now on.
        QVERIFY(!store.appendMessage(message(QStringLiteral("m2"))));
        QVERIFY(store.findMessage(c1, QStringLiteral("m1")));
        QCOMPARE(store.messages().value(c1).at(2).value(u"content").toString(), QStringLiteral("held"));
        // hasMore and oldestId are replaced by the values passed to prependMessages.
        QCOMPARE(store.hasMore().value(c1), false);
        QCOMPARE(store.oldestId().value(c1), QStringLiteral("m1"));
    }

    // Updating or deleting an id the channel does not list changes nothing and emits no signal.
    void updateAndDeleteTouchOnlyListedMessages()
    {
        ChannelMessageStore store;
        store.setMessages(c1, messages({"m1", "m2"}), false, QStringLiteral("m1"));
        QSignalSpy changed(&store, &ChannelMessageStore::messagesChanged);

        store.updateMessage(message(QStringLiteral("m7")));
        store.deleteMessage(c1, QStringLiteral("m7"));
        QCOMPARE(idsOf(store.messages().value(c1)), (QStringList{"m1", "m2"}));
        QCOMPARE(changed.count(), 0);

        store.updateMessage(message(QStringLiteral("m2"), QStringLiteral("channelId"), c1, QStringLiteral("edited")));
        QCOMPARE(store.messages().value(c1).at(1).value(u"content").toString(), QStringLiteral("edited"));
        const QJsonArray reactions{QJsonObject{{"key", "👍"}, {"count", 2}}};
        store.setMessageReactions(c1, QStringLiteral("m1"), reactions);
        QCOMPARE(store.messages().value(c1).at(0).value(u"reactions").toArray(), reactions);

        store.deleteMessage(c1, QStringLiteral("m1"));
        QCOMPARE(idsOf(store.messages().value(c1)), QStringList{QStringLiteral("m2")});
        // A deleted id may come back (e.g. in a later page) without being taken for a duplicate.
        store.appendMessage(message(QStringLiteral("m1")));
        // The returning id is appended at the end, after m2.
        QCOMPARE(idsOf(store.messages().value(c1)), (QStringList{"m2", "m1"}));
    }

    // A numeric id and a missing channelId each make a record unusable; the page's duplicate m3 is
    // kept once, and a default-constructed oldest id leaves no entry for c1.
    void recordsWithoutIdsAreIgnored()
    {
        ChannelMessageStore store;
        QJsonObject noId = message(QStringLiteral("m1"));
        noId.insert(u"id", 5);
        QJsonObject noChannel = message(QStringLiteral("m2"));
        noChannel.remove(u"channelId");
        store.appendMessage(noId);
        store.appendMessage(noChannel);
        store.setMessages(c1, {noId, message(QStringLiteral("m3")), message(QStringLiteral("m3"))}, false, {});
        QCOMPARE(idsOf(store.messages().value(c1)), QStringList{QStringLiteral("m3")});
        QVERIFY(!store.oldestId().contains(c1));
    }

    // Author u1 wrote m1 in c1, is quoted in c2's replyTo and owns c2's reply target; m3's replyTo
    // is a string, which the profile update must tolerate.
    void authorProfileReachesMessagesRepliesAndReplyTargets()
    {
        ChannelMessageStore store;
        QJsonObject own = message(QStringLiteral("m1"));
        QJsonObject other = message(QStringLiteral("m2"), QStringLiteral("channelId"), QStringLiteral("c2"));
        other.insert(u"authorId", QStringLiteral("u2"));
        other.insert(u"authorDisplayName", QStringLiteral("Bea"));
        other.insert(u"replyTo", QJsonObject{{"authorId", "u1"}, {"authorDisplayName", "Old"}, {"content", "hi"}});
        QJsonObject broken = message(QStringLiteral("m3"));
        broken.insert(u"replyTo", QStringLiteral("not a record"));
        store.setMessages(c1, {own, broken}, false, {});
        store.setMessages(QStringLiteral("c2"), {other}, false, {});
        store.setReplyTarget(QStringLiteral("c2"), own);

        const QJsonObject partial{{"authorDisplayName", "Ada"}, {"authorAvatarUrl", "a.png"}};
        // Only the keys in the partial update change: messages by u1 get the new name and avatar,
        // a nested replyTo by u1 gets the name while its content stays, and u2's own message is
        // untouched.
        store.updateAuthorProfile(QStringLiteral("u1"), partial);

        const QJsonObject updated = store.messages().value(c1).at(0);
        QCOMPARE(updated.value(u"authorDisplayName").toString(), QStringLiteral("Ada"));
        QCOMPARE(updated.value(u"authorAvatarUrl").toString(), QStringLiteral("a.png"));
        const QJsonObject reply = store.messages().value(QStringLiteral("c2")).at(0);
        QCOMPARE(reply.value(u"authorDisplayName").toString(), QStringLiteral("Bea"));
        QCOMPARE(reply.value(u"replyTo").toObject().value(u"authorDisplayName").toString(), QStringLiteral("Ada"));
        QCOMPARE(reply.value(u"replyTo").toObject().value(u"content").toString(), QStringLiteral("hi"));
        QCOMPARE(store.replyTargets().value(QStringLiteral("c2")).value(u"authorDisplayName").toString(),
                 QStringLiteral("Ada"));
    }

    void flagsChangeOnlyWhenDifferent()
    {
        ChannelMessageStore store;
        QSignalSpy loading(&store, &ChannelMessageStore::loadingChanged);
        store.setLoading(c1, false); // missing already means false
        store.setLoading(c1, true);
        store.setLoading(c1, true);
        // Only the change from false to true is announced.
        QCOMPARE(loading.count(), 1);

        QSignalSpy highlight(&store, &ChannelMessageStore::highlightedMessageIdChanged);
        store.setHighlightedMessageId(QStringLiteral("m1"));
        store.setHighlightedMessageId(QStringLiteral("m1"));
        QCOMPARE(highlight.count(), 1);
    }

    // Queueing a target sets jumpLoading. The same target again while loading is ignored, but a
    // target that differs only in source counts as new.
    void sameJumpTargetWhileLoadingChangesNothing()
    {
        ChannelMessageStore store;
        const JumpTarget target{QStringLiteral("s1"), c1, QStringLiteral("m1"), QStringLiteral("notification")};
        QSignalSpy pending(&store, &ChannelMessageStore::pendingJumpTargetChanged);
        store.queueJumpTarget(target);
        QVERIFY(store.jumpLoading());
        store.queueJumpTarget(target);
        QCOMPARE(pending.count(), 1);

        JumpTarget other = target;
        other.source = QStringLiteral("reply");
        store.queueJumpTarget(other);
        QCOMPARE(pending.count(), 2);
        QCOMPARE(store.pendingJumpTarget()->source, QStringLiteral("reply"));

        // Once the jump has finished loading, the same target queues again.
        store.setJumpLoading(false);
        store.queueJumpTarget(other);
        QCOMPARE(pending.count(), 3);
        QVERIFY(store.jumpLoading());

        store.clearPendingJumpTarget();
        store.clearPendingJumpTarget();
        // Only the first clear emits; clearing an already empty target changes nothing.
        QCOMPARE(pending.count(), 4);
        QVERIFY(!store.pendingJumpTargetValue().isValid());
    }

    // reset must empty every per-channel map and also the jump, highlight and reply state.
    void resetClearsEverything()
    {
        ChannelMessageStore store;
        store.setMessages(c1, messages({"m1"}), true, QStringLiteral("m1"));
        store.setLoading(c1, true);
        store.setReplyTarget(c1, message(QStringLiteral("m1")));
        store.queueJumpTarget({QStringLiteral("s1"), c1, QStringLiteral("m1"), QStringLiteral("notification")});
        store.setHighlightedMessageId(QStringLiteral("m1"));
        store.reset();
        QVERIFY(store.messages().isEmpty());
        QVERIFY(store.hasMore().isEmpty());
        QVERIFY(store.oldestId().isEmpty());
        QVERIFY(store.loading().isEmpty());
        QVERIFY(store.replyTargets().isEmpty());
        QVERIFY(!store.pendingJumpTarget());
        QVERIFY(store.highlightedMessageId().isEmpty());
        QVERIFY(!store.jumpLoading());
    }

    void modelFollowsRowChangesWithoutResets()
    {
        ChannelMessageStore store;
        MessageListModel model(&store);
        // The tester checks the model's own invariants after every signal and reports breaches as
        // test failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setKey(c1);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        store.appendMessage(message(QStringLiteral("m5")));
        store.appendMessage(message(QStringLiteral("m6")));
        // m5 is already listed, so only m3 and m4 are inserted, as rows 0 to 1; the rows for m5
        // and m6 came from the two appends before.
        store.prependMessages(c1, messages({"m3", "m4", "m5"}), true, QStringLiteral("m3"));
        // A message for c2 is outside the model's key and must not reach it.
        store.appendMessage(message(QStringLiteral("m1"), QStringLiteral("channelId"), QStringLiteral("c2")));
        store.updateMessage(message(QStringLiteral("m4"), QStringLiteral("channelId"), c1, QStringLiteral("edited")));
        store.deleteMessage(c1, QStringLiteral("m5"));

        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(inserted.at(2).at(1).toInt(), 0); // the prepended rows start at the top
        QCOMPARE(inserted.at(2).at(2).toInt(), 1);
        QCOMPARE(removed.count(), 1);
        // One whole-row change for the edit; the rest only tell neighbours to re-check their header.
        int wholeRows = 0;
        for (const QList<QVariant> &change : changed) {
            // Position 2 of dataChanged is the roles list; an empty list means the whole row
            // changed.
            const auto roles = change.at(2).value<QList<int>>();
            if (roles.isEmpty())
                ++wholeRows;
            else
                QCOMPARE(roles, QList<int>{MessageListModel::ShowsHeaderRole});
        }
        QCOMPARE(wholeRows, 1);
        // The rows left are m3, m4 and m6.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(1).data(MessageListModel::IdRole).toString(), QStringLiteral("m4"));
        QCOMPARE(model.index(1).data(MessageListModel::MessageRole).toJsonObject().value(u"content").toString(),
                 QStringLiteral("edited"));

        // Replacing the whole list with a page is the one change that resets the model.
        store.setMessages(c1, messages({"m8"}), false, QStringLiteral("m8"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 1);
        store.reset();
        QCOMPARE(model.rowCount(), 0);
    }

    // The send reply and the hub event carry the same record; the second append is a duplicate and
    // announces nothing.
    void sendReplyAndHubEventLeaveOneConversationEntry()
    {
        ConversationStore store;
        const QJsonObject sent = message(QStringLiteral("m1"), QStringLiteral("conversationId"), QStringLiteral("d1"));
        QSignalSpy changed(&store, &ConversationStore::messagesChanged);
        store.appendMessage(sent); // the send reply
        store.appendMessage(sent); // the hub's copy
        QCOMPARE(store.messages().value(QStringLiteral("d1")).size(), 1);
        QCOMPARE(changed.count(), 1);
    }

    void summariesReplaceAndUpsert()
    {
        ConversationStore store;
        // Setting summaries replaces the whole map, keyed by each summary's id.
        store.setConversationSummaries({QJsonObject{{"id", "d1"}}, QJsonObject{{"id", "d2"}}});
        QCOMPARE(store.summaries().size(), 2);
        // Upserting an existing id replaces that summary with the new record.
        store.upsertConversationSummary(QJsonObject{{"id", "d2"}, {"name", "Team"}});
        QCOMPARE(store.summaries().value(QStringLiteral("d2")).value(u"name").toString(), QStringLiteral("Team"));
        store.setConversationSummaries({});
        QVERIFY(store.summaries().isEmpty());
    }

    // The patch uses author-prefixed keys; members take them as displayName and username. A
    // lastMessage changes only when its authorId matches, and d3's non-object member and null
    // lastMessage must be tolerated.
    void userProfileRenamesMembersAndOwnLastMessages()
    {
        ConversationStore store;
        const QJsonObject ada{{"userId", "u1"}, {"displayName", "Old"}, {"username", "ada"}};
        const QJsonObject bea{{"userId", "u2"}, {"displayName", "Bea"}, {"username", "bea"}};
        store.setConversationSummaries({
            QJsonObject{{"id", "d1"}, {"members", QJsonArray{ada, bea}},
                        {"lastMessage", QJsonObject{{"authorId", "u1"}, {"authorDisplayName", "Old"}}}},
            QJsonObject{{"id", "d2"}, {"members", QJsonArray{bea, ada}},
                        {"lastMessage", QJsonObject{{"authorId", "u2"}, {"authorDisplayName", "Bea"}}}},
            QJsonObject{{"id", "d3"}, {"members", QJsonArray{bea, "not a member"}}, {"lastMessage", QJsonValue()}},
        });
        // The appended message's author is u1, so the profile update also reaches stored messages.
        store.appendMessage(message(QStringLiteral("m1"), QStringLiteral("conversationId"), QStringLiteral("d1")));

        store.updateUserProfile(QStringLiteral("u1"), QJsonObject{{"authorDisplayName", "Ada"}, {"authorUsername", "ada2"}});

        const auto memberOf = [&](const char *conversation, int index) {
            return store.summaries().value(QString::fromLatin1(conversation)).value(u"members").toArray().at(index).toObject();
        };
        QCOMPARE(memberOf("d1", 0).value(u"displayName").toString(), QStringLiteral("Ada"));
        QCOMPARE(memberOf("d1", 0).value(u"username").toString(), QStringLiteral("ada2"));
        QCOMPARE(memberOf("d2", 1).value(u"displayName").toString(), QStringLiteral("Ada"));
        QCOMPARE(memberOf("d2", 0).value(u"displayName").toString(), QStringLiteral("Bea"));
        const auto lastAuthor = [&](const char *conversation) {
            return store.summaries()
                .value(QString::fromLatin1(conversation))
                .value(u"lastMessage")
                .toObject()
                .value(u"authorDisplayName")
                .toString();
        };
        QCOMPARE(lastAuthor("d1"), QStringLiteral("Ada"));
        QCOMPARE(lastAuthor("d2"), QStringLiteral("Bea"));
        QCOMPARE(store.messages().value(QStringLiteral("d1")).at(0).value(u"authorDisplayName").toString(),
                 QStringLiteral("Ada"));
    }
};

QTEST_GUILESS_MAIN(TestMessageStores)
#include "test_message_stores.moc"
