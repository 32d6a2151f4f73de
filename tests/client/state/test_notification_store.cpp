/*
 * Tests NotificationStore, which holds notification records newest first, an unread count and
 * per-channel tag counts, and the centre functions that fill the store or change it and then send
 * requests. The helpers build channelTag records and read ids or single records back out of the
 * store. Snapshots, setters, upserts and the mark-read operations are each checked for how they
 * change the count, with the count never going below zero. The last two tests use a recording
 * transport to script replies for the centre load, and to hold requests so the store's change can
 * be seen before any reply arrives.
 */
#include "client/api/notification_item.h"
#include "client/api/recording_transport.h"
#include "client/state/notification_centre_actions.h"
#include "client/state/notification_store.h"
#include "support/await_task.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

using TagCounts = NotificationStore::TagCounts;

// Builds a channelTag record. An empty channel or conversation id is stored as JSON null rather
// than an empty string, so the store sees the field as absent.
QJsonObject item(const QString &id, const QString &createdAt, bool isRead = false,
                 const QString &channelId = QString(), const QString &conversationId = QString())
{
    QJsonObject record{{QStringLiteral("id"), id},
                       {QStringLiteral("type"), QStringLiteral("channelTag")},
                       {QStringLiteral("isRead"), isRead},
                       {QStringLiteral("createdAt"), createdAt},
                       {QStringLiteral("readAt"), QJsonValue::Null}};
    record.insert(QStringLiteral("channelId"), channelId.isEmpty() ? QJsonValue(QJsonValue::Null) : channelId);
    record.insert(QStringLiteral("conversationId"),
                  conversationId.isEmpty() ? QJsonValue(QJsonValue::Null) : conversationId);
    return record;
}

// Returns the ids in the store's own order, which is how the tests check sorting.
QStringList ids(const NotificationStore &store)
{
    QStringList list;
    for (const auto &entry : store.notifications())
        list << entry.value(QStringLiteral("id")).toString();
    return list;
}

// Returns an empty object when the id is absent, so later value() calls give undefined values
// instead of failing.
QJsonObject stored(const NotificationStore &store, const QString &id)
{
    for (const auto &entry : store.notifications()) {
        if (entry.value(QStringLiteral("id")).toString() == id)
            return entry;
    }
    return {};
}

// The times rise from t1 to t3. t2 carries milliseconds, so parsing fractional seconds is covered.
const QString t1 = QStringLiteral("2026-01-01T10:00:00Z");
const QString t2 = QStringLiteral("2026-01-01T11:00:00.500Z");
const QString t3 = QStringLiteral("2026-01-02T09:00:00Z");

} // namespace

class TestNotificationStore : public QObject {
    Q_OBJECT
private slots:
    void snapshotSortsNewestFirstAndCleansCounts()
    {
        NotificationStore store;
        QSignalSpy hydrated(&store, &NotificationStore::hydratedChanged);
        // Items "b" and "e" share t3, and "c" has a time that cannot be parsed. Tag counts of zero
        // or below are dropped, and the negative unread count is clamped.
        store.applyCenterSnapshot({item("a", t1), item("b", t3), item("c", "not a time"), item("d", t2), item("e", t3)},
                                  TagCounts{{"ch1", 2}, {"ch2", 0}, {"ch3", -4}}, -3);
        // Equal times keep their order; unreadable times sort last.
        QCOMPARE(ids(store), (QStringList{"b", "e", "d", "a", "c"}));
        QCOMPARE(store.channelTagCounts(), (TagCounts{{"ch1", 2}}));
        // The snapshot's -3 is clamped to 0.
        QCOMPARE(store.unreadCount(), 0);
        QVERIFY(store.hydrated());
        // One snapshot must emit hydratedChanged exactly once.
        QCOMPARE(hydrated.count(), 1);
    }

    void setNotificationsCountsUnreadItems()
    {
        NotificationStore store;
        store.setUnreadCount(40);
        // setNotifications recounts unread from the isRead flags and ignores the earlier 40. Items
        // "a" and "c" are unread, giving 2.
        store.setNotifications({item("a", t1), item("b", t2, true), item("c", t3)});
        QCOMPARE(store.unreadCount(), 2);
        // A counts snapshot replaces the unread count and tag counts, and drops the zero entry
        // "gone".
        store.applyCountsSnapshot(7, TagCounts{{"ch", 1}, {"gone", 0}});
        QCOMPARE(store.unreadCount(), 7);
        QCOMPARE(store.channelTagCounts(), (TagCounts{{"ch", 1}}));
        QCOMPARE(ids(store), (QStringList{"c", "b", "a"})); // the list is untouched
    }

    void upsertAdjustsUnreadCount_data()
    {
        QTest::addColumn<int>("storedState"); // -1: not stored, 0: stored unread, 1: stored read
        QTest::addColumn<bool>("arrivesRead");
        QTest::addColumn<int>("initialCount");
        QTest::addColumn<int>("expectedCount");
        // The count goes up by one when the item arrives unread after being absent or read, and
        // down by one when an unread item arrives read. In every other case it stays the same.
        QTest::newRow("new unread") << -1 << false << 3 << 4;
        QTest::newRow("new read") << -1 << true << 3 << 3;
        QTest::newRow("read, arrives unread") << 1 << false << 3 << 4;
        QTest::newRow("unread, arrives unread again") << 0 << false << 3 << 3;
        QTest::newRow("unread, arrives read") << 0 << true << 3 << 2;
        // Even when an unread item turns read, a count that is already 0 stays at 0.
        QTest::newRow("unread, arrives read, count already 0") << 0 << true << 0 << 0;
        QTest::newRow("read, arrives read") << 1 << true << 3 << 3;
    }
    void upsertAdjustsUnreadCount()
    {
        QFETCH(int, storedState);
        QFETCH(bool, arrivesRead);
        QFETCH(int, initialCount);
        QFETCH(int, expectedCount);
        NotificationStore store;
        // "old" is always stored at the earlier time t1, so the order check shows the upserted "n"
        // placed ahead of it.
        QList<QJsonObject> list{item("old", t1)};
        if (storedState >= 0)
            list << item("n", t2, storedState == 1);
        store.applyCenterSnapshot(list, {}, initialCount);
        QJsonObject incoming = item("n", t2, arrivesRead);
        incoming.insert(QStringLiteral("body"), QStringLiteral("updated"));
        store.upsertNotification(incoming);
        QCOMPARE(store.unreadCount(), expectedCount);
        // An existing "n" is replaced, not duplicated, and the replacement's new body is kept.
        QCOMPARE(ids(store), (QStringList{"n", "old"}));
        QCOMPARE(stored(store, "n").value(QStringLiteral("body")).toString(), QStringLiteral("updated"));
    }

    void upsertKeepsNewestFirstAndIgnoresItemsWithoutId()
    {
        NotificationStore store;
        store.setNotifications({item("late", t3), item("early", t1)});
        store.upsertNotification(item("middle", t2));
        QCOMPARE(ids(store), (QStringList{"late", "middle", "early"}));
        QJsonObject noId = item("x", t3);
        // A numeric id makes the record count as having no id, so the upsert is ignored.
        noId.insert(QStringLiteral("id"), 42);
        store.upsertNotification(noId);
        QCOMPARE(ids(store), (QStringList{"late", "middle", "early"}));
        // Two unread items from setNotifications plus the unread "middle" give 3.
        QCOMPARE(store.unreadCount(), 3);
        // Removing the unread "middle" does not touch the unread count.
        store.removeNotification("middle");
        QCOMPARE(ids(store), (QStringList{"late", "early"}));
        QCOMPARE(store.unreadCount(), 3); // counts unchanged
    }

    void tagCountChanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("by");
        QTest::addColumn<TagCounts>("expected");
        // Starting from {ch: 2}.
        QTest::newRow("increment") << "increment" << "ch" << 3 << TagCounts{{"ch", 5}};
        QTest::newRow("increment new channel") << "increment" << "new" << 1 << TagCounts{{"ch", 2}, {"new", 1}};
        // Unlike decrement and set, an increment that reaches 0 keeps the entry.
        QTest::newRow("increment by -5 keeps a 0 entry") << "increment" << "ch" << -5 << TagCounts{{"ch", 0}};
        QTest::newRow("decrement") << "decrement" << "ch" << 1 << TagCounts{{"ch", 1}};
        QTest::newRow("decrement to 0 removes") << "decrement" << "ch" << 2 << TagCounts{};
        QTest::newRow("decrement past 0 removes") << "decrement" << "ch" << 9 << TagCounts{};
        // A decrement by zero or a negative amount, or with an empty or unknown channel, leaves
        // the counts as they were.
        QTest::newRow("decrement by 0") << "decrement" << "ch" << 0 << TagCounts{{"ch", 2}};
        QTest::newRow("decrement by negative") << "decrement" << "ch" << -3 << TagCounts{{"ch", 2}};
        QTest::newRow("decrement without channel") << "decrement" << "" << 1 << TagCounts{{"ch", 2}};
        QTest::newRow("decrement unknown channel") << "decrement" << "other" << 1 << TagCounts{{"ch", 2}};
        QTest::newRow("set") << "set" << "ch" << 7 << TagCounts{{"ch", 7}};
        QTest::newRow("set 0 removes") << "set" << "ch" << 0 << TagCounts{};
        QTest::newRow("set negative removes") << "set" << "ch" << -1 << TagCounts{};
    }
    void tagCountChanges()
    {
        QFETCH(QString, action);
        QFETCH(QString, channel);
        QFETCH(int, by);
        QFETCH(TagCounts, expected);
        NotificationStore store;
        store.setChannelTagCounts(TagCounts{{"ch", 2}});
        // The action column chooses which of the three tag-count methods is called with the row's
        // channel and amount.
        if (action == "increment")
            store.incrementChannelTagCount(channel, by);
        else if (action == "decrement")
            store.decrementChannelTagCount(channel, by);
        else
            store.setChannelTagCount(channel, by);
        QCOMPARE(store.channelTagCounts(), expected);
    }

    void markOneReadLowersItsChannelBadge_data()
    {
        QTest::addColumn<int>("tagCount");
        QTest::addColumn<TagCounts>("expected");
        QTest::newRow("last mention") << 1 << TagCounts{};
        QTest::newRow("three mentions") << 3 << TagCounts{{"ch", 2}};
    }
    void markOneReadLowersItsChannelBadge()
    {
        QFETCH(int, tagCount);
        QFETCH(TagCounts, expected);
        NotificationStore store;
        // Both items are unread in "ch", with an unread count of 5. Marking "a" read lowers the
        // unread count and the "ch" tag count by one each, and a count of 1 drops the entry.
        store.applyCenterSnapshot({item("a", t1, false, "ch"), item("b", t2, false, "ch")}, TagCounts{{"ch", tagCount}}, 5);
        // The time is taken before the call, so the item's readAt can be checked as not earlier.
        // Both values are UTC ISO strings with milliseconds, which compare in time order as text.
        const QString before = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        store.markNotificationAsRead("a");
        QCOMPARE(store.channelTagCounts(), expected);
        QCOMPARE(store.unreadCount(), 4);
        const QJsonObject read = stored(store, "a");
        QVERIFY(read.value(QStringLiteral("isRead")).toBool());
        QVERIFY(read.value(QStringLiteral("readAt")).toString() >= before);
        // Already read, or unknown: nothing changes.
        store.markNotificationAsRead("a");
        store.markNotificationAsRead("missing");
        QCOMPARE(store.unreadCount(), 4);
        QCOMPARE(store.channelTagCounts(), expected);
    }

    void markReadKeepsAnItemsOwnReadAt()
    {
        NotificationStore store;
        QJsonObject withReadAt = item("a", t1, false, "ch");
        // An item that already has a readAt keeps it when a channel-wide mark marks it read.
        withReadAt.insert(QStringLiteral("readAt"), t2);
        store.setNotifications({withReadAt});
        store.markChannelNotificationsAsRead("ch");
        QCOMPARE(stored(store, "a").value(QStringLiteral("readAt")).toString(), t2);
    }

    void markChannelAndConversationRead()
    {
        NotificationStore store;
        // In "ch", only "a" is unread ("b" is read), so marking "ch" lowers the unread count from
        // 10 to 9. It still clears the whole "ch" tag count of 4. The two unread "conv" items then
        // bring the count to 7, and the "other" channel stays untouched.
        store.applyCenterSnapshot({item("a", t1, false, "ch"), item("b", t2, true, "ch"), item("c", t3, false, "other"),
                                   item("d", t1, false, QString(), "conv"), item("e", t2, false, QString(), "conv")},
                                  TagCounts{{"ch", 4}, {"other", 1}}, 10);
        store.markChannelNotificationsAsRead("ch");
        QCOMPARE(store.unreadCount(), 9); // only one item of the channel was unread
        QCOMPARE(store.channelTagCounts(), (TagCounts{{"other", 1}}));
        store.markConversationNotificationsAsRead("conv");
        QCOMPARE(store.unreadCount(), 7);
        QCOMPARE(store.channelTagCounts(), (TagCounts{{"other", 1}}));
        QVERIFY(!stored(store, "c").value(QStringLiteral("isRead")).toBool());

        // Marking all read sets the count to zero, empties the tag counts and flags every item as
        // read.
        store.markAllNotificationsAsRead();
        QCOMPARE(store.unreadCount(), 0);
        QVERIFY(store.channelTagCounts().isEmpty());
        for (const auto &entry : store.notifications())
            QVERIFY(entry.value(QStringLiteral("isRead")).toBool());
    }

    void unreadCountNeverGoesBelowZero()
    {
        NotificationStore store;
        store.setNotifications({item("a", t1, false, "ch"), item("b", t2, false, "ch")});
        // Two unread items would give 2, but the count is set to 1. Marking both read must then
        // stop at 0 instead of reaching -1.
        store.setUnreadCount(1);
        store.markChannelNotificationsAsRead("ch");
        QCOMPARE(store.unreadCount(), 0);
        store.setUnreadCount(-5);
        QCOMPARE(store.unreadCount(), 0);
    }

    void resetClearsEverything()
    {
        NotificationStore store;
        store.applyCenterSnapshot({item("a", t1)}, TagCounts{{"ch", 1}}, 3);
        // The spy starts after the snapshot, so it counts only the signal from reset().
        QSignalSpy list(&store, &NotificationStore::notificationsChanged);
        store.reset();
        QVERIFY(store.notifications().isEmpty());
        QVERIFY(store.channelTagCounts().isEmpty());
        QCOMPARE(store.unreadCount(), 0);
        QVERIFY(!store.hydrated());
        QCOMPARE(list.count(), 1);
    }

    void centreLoad_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("unread");
        QTest::newRow("loaded") << false << QStringList{"new", "old"} << 12;
        QTest::newRow("failed: empty centre") << true << QStringList{} << 0;
    }
    void centreLoad()
    {
        QFETCH(bool, fails);
        QFETCH(QStringList, ids);
        QFETCH(int, unread);
        testing::RecordingTransport rest;
        // The service's type "user_tagged" must be stored as "channelTag", as the last check
        // shows.
        const QJsonObject record{{"id", "old"}, {"type", "user_tagged"}, {"isRead", false}, {"createdAt", t1}};
        QJsonObject newer = record;
        newer.insert("id", "new");
        newer.insert("createdAt", t2);
        rest.replies.insert("/notifications", ApiReply::success(QJsonObject{{"notifications", QJsonArray{record, newer}}}));
        rest.replies.insert("/notifications/unread-count", ApiReply::success(QJsonObject{{"unreadCount", 12}}));
        // Only the tag-count request fails, yet the expected result is an empty list and an unread
        // count of 0, with the store still marked hydrated.
        rest.replies.insert("/notifications/channel-tag-counts",
                            fails ? ApiReply::failure(ApiError::fromReply(500, {}))
                                  : ApiReply::success(QJsonArray{QJsonObject{{"channelId", "ch"}, {"count", 2}}}));
        NotificationStore store;
        QVERIFY(test::awaitTask(loadNotificationCentre(store, rest)));
        // The global qualifier reaches the helper, because the fetched QStringList named ids hides
        // it here.
        QCOMPARE(::ids(store), ids);
        QCOMPARE(store.unreadCount(), unread);
        QCOMPARE(store.channelTagCounts(), (fails ? TagCounts{} : TagCounts{{"ch", 2}}));
        QVERIFY(store.hydrated());
        if (!fails)
            QCOMPARE(store.notifications().first().value("type").toString(), QString("channelTag"));
    }

    void centreActionsChangeTheStoreThenTellTheService()
    {
        testing::RecordingTransport rest;
        rest.hold = true; // the store must change before the service answers
        NotificationStore store;
        store.applyCenterSnapshot({item("a", t1, false, "ch"), item("b", t2, true, "ch"), item("c", t3, false, QString(), "conv")},
                                  TagCounts{{"ch", 1}}, 2);
        // Collects each recorded request body, using an undefined value when a request has no
        // body.
        const auto bodies = [&] {
            QList<QJsonValue> list;
            for (const auto &request : rest.requests)
                list << request.body.value_or(QJsonValue());
            return list;
        };

        markNotificationRead(store, rest, "b"); // already read: nothing to tell
        QVERIFY(rest.requests.isEmpty());
        // "a" is unread, so the unread count drops from 2 to 1 and the "ch" tag count of 1 is
        // removed.
        markNotificationRead(store, rest, "a");
        QCOMPARE(store.unreadCount(), 1);
        QVERIFY(store.channelTagCounts().isEmpty());
        markConversationNotificationsRead(store, rest, "conv");
        QCOMPARE(store.unreadCount(), 0);
        // These two calls still send requests even though nothing in "ch" is unread any more. Only
        // marking a single item skips the request when that item is already read.
        markChannelNotificationsRead(store, rest, "ch");
        markAllNotificationsRead(store, rest);
        QCOMPARE(bodies(), (QList<QJsonValue>{QJsonObject{{"notificationIds", QJsonArray{"a"}}},
                                              QJsonObject{{"conversationId", "conv"}},
                                              QJsonObject{{"channelId", "ch"}},
                                              QJsonObject{{"markAll", true}}}));
        // All four actions use the same path and differ only in their body.
        for (const auto &request : rest.requests)
            QCOMPARE(request.path, QString("/notifications/read"));

        // A refused call does not roll the store back.
        rest.replies.insert("/notifications/read", ApiReply::failure(ApiError::fromReply(500, {})));
        // Releasing lets the held requests finish, and qWait(0) runs the event loop so their
        // failure replies are handled before the count is read.
        rest.release();
        QTest::qWait(0);
        QCOMPARE(store.unreadCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNotificationStore)
#include "test_notification_store.moc"
