#include "client/state/unread_store.h"
#include "client/state/workspace_store.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

QJsonObject channel(const QString &id, const QString &type, const QString &serverId = QStringLiteral("s1"))
{
    return {{"id", id}, {"serverId", serverId}, {"type", type}, {"name", id}};
}

QJsonObject member(const QString &userId, const QString &displayName = QString())
{
    return {{"userId", userId}, {"displayName", displayName.isEmpty() ? userId : displayName}, {"status", "online"},
            {"isMuted", false}, {"roleIds", QJsonArray{}}};
}

QStringList userIds(const RecordList &members)
{
    QStringList ids;
    for (const QJsonObject &m : members)
        ids.append(m.value(u"userId").toString());
    return ids;
}

QJsonObject page(const QStringList &userIdList, const QJsonValue &nextCursor)
{
    QJsonArray members;
    for (const QString &id : userIdList)
        members.append(member(id, id + QStringLiteral(" (page)")));
    return {{"members", members}, {"nextCursor", nextCursor}};
}

} // namespace

class TestWorkspaceStore : public QObject {
    Q_OBJECT
private slots:
    void activeServerTakesFirstTextChannelAsLoadedNow()
    {
        WorkspaceStore store;
        store.setActiveServer(QStringLiteral("s1"));
        QCOMPARE(store.activeServerId(), QStringLiteral("s1"));
        QVERIFY(store.activeChannelId().isEmpty());
        QVERIFY(store.activeTextChannelId().isEmpty());

        store.setChannels(QStringLiteral("s2"), {channel("v1", "voice", "s2"), channel("t1", "text", "s2"),
                                                 channel("t2", "text", "s2")});
        store.setActiveServer(QStringLiteral("s2"));
        QCOMPARE(store.activeChannelId(), QStringLiteral("t1"));
        QCOMPARE(store.activeTextChannelId(), QStringLiteral("t1"));
    }

    void removeServer_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("activeKept");
        QTest::newRow("not active") << QStringLiteral("s2") << true;
        QTest::newRow("active") << QStringLiteral("s1") << false;
    }

    void removeServer()
    {
        QFETCH(QString, removed);
        QFETCH(bool, activeKept);
        WorkspaceStore store;
        store.setServers({QJsonObject{{"id", "s1"}}, QJsonObject{{"id", "s2"}}});
        for (const QString server : {QStringLiteral("s1"), QStringLiteral("s2")}) {
            store.setChannels(server, {channel("t-" + server, "text", server)});
            store.setCategories(server, {QJsonObject{{"id", "k"}}});
            store.setMembers(server, {member("u1")});
            store.setMemberDirectoryPage(server, page({"u1"}, "next"));
            store.setRoles(server, {QJsonObject{{"id", "r"}}});
            store.setCommands(server, {QJsonObject{{"id", "cmd"}}});
        }
        store.setActiveServer(QStringLiteral("s1"));

        store.removeServer(removed);

        QCOMPARE(store.servers().size(), 1);
        for (const RecordListMap *map : {&store.channels(), &store.categories(), &store.members(),
                                         &store.memberDirectory(), &store.roles(), &store.commands()}) {
            QVERIFY(!map->contains(removed));
            QCOMPARE(map->size(), 1);
        }
        QVERIFY(!store.memberDirectoryState().contains(removed));
        QCOMPARE(store.activeServerId(), activeKept ? QStringLiteral("s1") : QString());
        QCOMPARE(store.activeChannelId(), activeKept ? QStringLiteral("t-s1") : QString());
        QCOMPARE(store.activeTextChannelId(), activeKept ? QStringLiteral("t-s1") : QString());
    }

    void updateServerReplacesOnlyListedServers()
    {
        WorkspaceStore store;
        store.setServers({QJsonObject{{"id", "s1"}, {"name", "Old"}}});
        store.updateServer(QJsonObject{{"id", "s9"}, {"name", "Other"}});
        store.updateServer(QJsonObject{{"id", "s1"}, {"name", "New"}});
        store.addServer(QJsonObject{{"id", "s2"}});
        QCOMPARE(store.servers().size(), 2);
        QCOMPARE(store.servers().at(0).value(u"name").toString(), QStringLiteral("New"));
        QCOMPARE(store.servers().at(1).value(u"id").toString(), QStringLiteral("s2"));
    }

    void addedRecordsGoToTheirServer()
    {
        WorkspaceStore store;
        store.setChannels(QStringLiteral("s1"), {channel("t1", "text")});
        store.addChannel(channel("t2", "text"));
        store.addChannel(channel("t3", "text", "s2"));
        store.addCategory(QJsonObject{{"id", "k1"}, {"serverId", "s2"}});
        QCOMPARE(store.channels().value(QStringLiteral("s1")).size(), 2);
        QCOMPARE(store.channels().value(QStringLiteral("s2")).size(), 1);
        QCOMPARE(store.categories().value(QStringLiteral("s2")).size(), 1);
    }

    void directoryPagesMerge_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<QJsonValue>("nextCursor");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("new members appended") << QStringList{"a", "b"} << QStringList{"c", "d"} << QJsonValue("p3")
                                              << QStringList{"a", "b", "c", "d"};
        QTest::newRow("repeated member replaced in place")
            << QStringList{"a", "b", "c"} << QStringList{"b", "d"} << QJsonValue(QJsonValue::Null)
            << QStringList{"a", "b", "c", "d"};
        QTest::newRow("empty page keeps the list") << QStringList{"a"} << QStringList{} << QJsonValue(QJsonValue::Null)
                                                   << QStringList{"a"};
    }

    void directoryPagesMerge()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, next);
        QFETCH(QJsonValue, nextCursor);
        QFETCH(QStringList, expected);

        WorkspaceStore store;
        QJsonObject firstPage = page(first, "p2");
        QJsonArray held = firstPage.value(u"members").toArray();
        for (qsizetype i = 0; i < held.size(); ++i)
            held[i] = member(first.at(i), QStringLiteral("held"));
        firstPage.insert(u"members", held);
        store.setMemberDirectoryPage(QStringLiteral("s1"), firstPage);
        store.setMemberDirectoryLoading(QStringLiteral("s1"), true);
        QCOMPARE(store.memberDirectoryStateOf(QStringLiteral("s1")).nextCursor, std::optional<QString>("p2"));
        QVERIFY(store.memberDirectoryStateOf(QStringLiteral("s1")).loading);

        store.appendMemberDirectoryPage(QStringLiteral("s1"), page(next, nextCursor));

        const RecordList directory = store.memberDirectory().value(QStringLiteral("s1"));
        QCOMPARE(userIds(directory), expected);
        for (const QJsonObject &m : directory) {
            const QString expectedName = next.contains(m.value(u"userId").toString())
                ? m.value(u"userId").toString() + QStringLiteral(" (page)")
                : QStringLiteral("held");
            QCOMPARE(m.value(u"displayName").toString(), expectedName);
        }
        const MemberDirectoryState state = store.memberDirectoryStateOf(QStringLiteral("s1"));
        QCOMPARE(state.nextCursor, nextCursor.isString() ? std::optional<QString>(nextCursor.toString()) : std::nullopt);
        QVERIFY(!state.loading);
    }

    void missingDirectoryStateReadsAsIdle()
    {
        WorkspaceStore store;
        store.setMemberDirectoryLoading(QStringLiteral("s1"), true);
        const MemberDirectoryState state = store.memberDirectoryStateOf(QStringLiteral("s1"));
        QVERIFY(!state.nextCursor);
        QVERIFY(state.loading);
        QVERIFY(!store.memberDirectoryStateOf(QStringLiteral("s9")).loading);
    }

    void memberUpdatesReachBothLists_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("roles") << "roleIds" << QJsonValue(QJsonArray{"r1", "r2"});
        QTest::newRow("mute") << "isMuted" << QJsonValue(true);
        QTest::newRow("text mute") << "isTextMuted" << QJsonValue(true);
        QTest::newRow("timeout") << "timedOutUntil" << QJsonValue("2030-01-01T00:00:00Z");
        QTest::newRow("timeout cleared") << "timedOutUntil" << QJsonValue(QJsonValue::Null);
        QTest::newRow("mentions") << "mentionsEnabled" << QJsonValue(false);
    }

    void memberUpdatesReachBothLists()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, expected);
        WorkspaceStore store;
        for (const QString server : {QStringLiteral("s1"), QStringLiteral("s2")}) {
            store.setMembers(server, {member("u1"), member("u2")});
            store.setMemberDirectoryPage(server, page({"u2", "u1"}, QJsonValue::Null));
        }
        const QString s1 = QStringLiteral("s1"), u1 = QStringLiteral("u1");
        if (field == u"roleIds")
            store.updateMemberRoles(s1, u1, {QStringLiteral("r1"), QStringLiteral("r2")});
        else if (field == u"isMuted")
            store.updateMemberMute(s1, u1, true);
        else if (field == u"isTextMuted")
            store.updateMemberTextMute(s1, u1, true);
        else if (field == u"timedOutUntil")
            store.updateMemberTimeout(s1, u1, expected.toString());
        else
            store.updateMemberMentionsEnabled(s1, u1, false);

        QCOMPARE(store.members().value(s1).at(0).value(field), expected);
        QCOMPARE(store.memberDirectory().value(s1).at(1).value(field), expected);
        // Other members and the same user in other servers keep their records.
        QCOMPARE(store.members().value(s1).at(1), member("u2"));
        QCOMPARE(store.members().value(QStringLiteral("s2")).at(0), member("u1"));
    }

    void presenceReachesEveryServer()
    {
        WorkspaceStore store;
        const QStringList servers{"s1", "s2", "s3"};
        for (const QString &server : servers) {
            store.setMembers(server, {member("u2"), member("u1")});
            store.setMemberDirectoryPage(server, page({"u1"}, QJsonValue::Null));
        }
        QSignalSpy members(&store, &WorkspaceStore::membersChanged);
        QSignalSpy directory(&store, &WorkspaceStore::memberDirectoryChanged);
        store.updateMemberStatus(QStringLiteral("u1"), QStringLiteral("dnd"));
        for (const QString &server : servers) {
            QCOMPARE(store.members().value(server).at(1).value(u"status").toString(), QStringLiteral("dnd"));
            QCOMPARE(store.members().value(server).at(0).value(u"status").toString(), QStringLiteral("online"));
            QCOMPARE(store.memberDirectory().value(server).at(0).value(u"status").toString(), QStringLiteral("dnd"));
        }
        QCOMPARE(members.count(), 1);
        QCOMPARE(directory.count(), 1);

        store.updateMemberStatus(QStringLiteral("nobody"), QStringLiteral("idle"));
        QCOMPARE(members.count(), 1);
    }

    void profileMergesOnlyProfileMembers()
    {
        WorkspaceStore store;
        store.setMembers(QStringLiteral("s1"), {member("u1")});
        store.updateMemberProfile(QStringLiteral("u1"), QJsonObject{{"displayName", "Ada"}, {"avatarUrl", QJsonValue::Null},
                                                                    {"userId", "hijack"}, {"isMuted", true}});
        const QJsonObject m = store.members().value(QStringLiteral("s1")).at(0);
        QCOMPARE(m.value(u"displayName").toString(), QStringLiteral("Ada"));
        QVERIFY(m.contains(u"avatarUrl") && m.value(u"avatarUrl").isNull());
        QCOMPARE(m.value(u"userId").toString(), QStringLiteral("u1"));
        QCOMPARE(m.value(u"isMuted").toBool(), false);
    }

    void resetRestoresInitialState()
    {
        WorkspaceStore store;
        store.setServers({QJsonObject{{"id", "s1"}}});
        store.setChannels(QStringLiteral("s1"), {channel("t1", "text")});
        store.setActiveServer(QStringLiteral("s1"));
        store.setMemberDirectoryLoading(QStringLiteral("s1"), true);
        store.reset();
        QVERIFY(store.servers().isEmpty());
        QVERIFY(store.channels().isEmpty());
        QVERIFY(store.memberDirectoryState().isEmpty());
        QVERIFY(store.activeServerId().isEmpty());
        QVERIFY(store.activeChannelId().isEmpty());
        QVERIFY(store.activeTextChannelId().isEmpty());
    }
};

class TestUnreadStore : public QObject {
    Q_OBJECT
private slots:
    void readStateApplies_data()
    {
        QTest::addColumn<QJsonObject>("state");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstUnreadMessageId");
        QTest::addColumn<bool>("hasLastReadAt");

        QTest::newRow("values") << QJsonObject{{"channelId", "t1"}, {"unreadCount", 4}, {"firstUnreadMessageId", "m3"},
                                               {"firstUnreadAt", "2026-01-01T00:00:00Z"}, {"lastReadAt", "2025-12-31T00:00:00Z"}}
                                << 4 << QStringLiteral("m3") << true;
        QTest::newRow("negative count") << QJsonObject{{"channelId", "t1"}, {"unreadCount", -3}} << 0 << QString() << false;
        QTest::newRow("count not a number") << QJsonObject{{"channelId", "t1"}, {"unreadCount", "7"}} << 0 << QString()
                                            << false;
        QTest::newRow("empty and null markers removed")
            << QJsonObject{{"channelId", "t1"}, {"unreadCount", 1}, {"firstUnreadMessageId", ""},
                           {"lastReadAt", QJsonValue::Null}}
            << 1 << QString() << false;
    }

    void readStateApplies()
    {
        QFETCH(QJsonObject, state);
        QFETCH(int, count);
        QFETCH(QString, firstUnreadMessageId);
        QFETCH(bool, hasLastReadAt);
        UnreadStore store;
        // Markers from an earlier snapshot must go when the new one lacks them.
        store.applySnapshot(QJsonObject{{"channelId", "t1"}, {"unreadCount", 9}, {"firstUnreadMessageId", "old"},
                                        {"lastReadAt", "2020-01-01T00:00:00Z"}});
        store.applySnapshot(state);
        QCOMPARE(store.counts().value(QStringLiteral("t1")), count);
        QCOMPARE(store.firstUnreadMessageId().value(QStringLiteral("t1")), firstUnreadMessageId);
        QCOMPARE(store.firstUnreadMessageId().contains(QStringLiteral("t1")), !firstUnreadMessageId.isEmpty());
        QCOMPARE(store.lastReadAt().contains(QStringLiteral("t1")), hasLastReadAt);
    }

    void serverSnapshotsCoverEveryGivenChannel()
    {
        UnreadStore store;
        store.applySnapshot(QJsonObject{{"channelId", "t2"}, {"unreadCount", 5}, {"lastReadMessageId", "m1"}});
        store.applySnapshot(QJsonObject{{"channelId", "other"}, {"unreadCount", 2}});
        store.setServerSnapshots({QStringLiteral("t1"), QStringLiteral("t2")},
                                 {QJsonObject{{"channelId", "t1"}, {"unreadCount", 3}},
                                  QJsonObject{{"channelId", "not-listed"}, {"unreadCount", 8}}});
        QCOMPARE(store.counts().value(QStringLiteral("t1")), 3);
        QCOMPARE(store.counts().value(QStringLiteral("t2")), 0);
        QVERIFY(!store.lastReadMessageId().contains(QStringLiteral("t2")));
        QCOMPARE(store.counts().value(QStringLiteral("other")), 2);
        QVERIFY(!store.counts().contains(QStringLiteral("not-listed")));
        QCOMPARE(store.totalCount(), 5);
    }

    void incrementKeepsTheFirstUnreadMessage()
    {
        UnreadStore store;
        store.incrementFromMessage(QStringLiteral("t1"), QStringLiteral("m1"), QStringLiteral("2026-01-01T00:00:00Z"));
        store.incrementFromMessage(QStringLiteral("t1"), QStringLiteral("m2"), QStringLiteral("2026-01-01T00:01:00Z"));
        QCOMPARE(store.counts().value(QStringLiteral("t1")), 2);
        QCOMPARE(store.firstUnreadMessageId().value(QStringLiteral("t1")), QStringLiteral("m1"));
        QCOMPARE(store.firstUnreadAt().value(QStringLiteral("t1")), QStringLiteral("2026-01-01T00:00:00Z"));

        store.clearCount(QStringLiteral("t1"));
        QCOMPARE(store.counts().value(QStringLiteral("t1")), 0);
        QCOMPARE(store.firstUnreadMessageId().value(QStringLiteral("t1")), QStringLiteral("m1"));
    }

    void viewportChangesOnlyWhenDifferent()
    {
        UnreadStore store;
        QSignalSpy channel(&store, &UnreadStore::viewportChannelIdChanged);
        QSignalSpy bottom(&store, &UnreadStore::viewportAtBottomChanged);
        store.setViewportState(QStringLiteral("t1"), true);
        store.setViewportState(QStringLiteral("t1"), true);
        QCOMPARE(channel.count(), 1);
        QCOMPARE(bottom.count(), 1);
        store.setViewportState(QStringLiteral("t1"), false);
        QCOMPARE(channel.count(), 1);
        QCOMPARE(bottom.count(), 2);
        store.reset();
        QVERIFY(store.viewportChannelId().isEmpty());
        QVERIFY(!store.viewportAtBottom());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    TestWorkspaceStore workspace;
    status |= QTest::qExec(&workspace, argc, argv);
    TestUnreadStore unread;
    status |= QTest::qExec(&unread, argc, argv);
    return status;
}
#include "test_workspace_store.moc"
