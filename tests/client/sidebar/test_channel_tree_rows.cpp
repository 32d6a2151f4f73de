/*
 * Checks buildChannelTreeRows, which flattens the categories, channels and voice occupants in a
 * ChannelTreeInputs into one ordered list of row records. Each test starts from baseInputs,
 * changes only the inputs it is about, builds the rows and inspects them in one of two ways.
 * describeRows renders the whole list as one string, so order, drop slots and collapsing are
 * checked in a single comparison. rowOf picks out single rows by id to check per-row flags such as
 * unread, badges, connection and speaking.
 */
#include "client/api/json_read.h"
#include "client/sidebar/channel_tree_rows.h"

#include <QTest>

using namespace mirvane;

namespace {

QJsonObject channel(const QString &id, const QString &type, int position, const QString &categoryId = {})
{
    // The name is set to the id, so the id is also what a channel row is known by in the expected
    // strings.
    QJsonObject record{{"id", id}, {"name", id}, {"type", type}, {"position", position}};
    // An empty category id is stored as JSON null rather than as an empty string, and this is what
    // marks a top-level channel here.
    record.insert("categoryId", categoryId.isEmpty() ? QJsonValue() : QJsonValue(categoryId));
    return record;
}

QJsonObject participant(const QString &userId, bool speaking, bool muted = false)
{
    // The display name is the user id, and muting is off unless asked for, which matters only for
    // the bot in occupantOrdering.
    return {{"userId", userId}, {"displayName", userId}, {"isSpeaking", speaking}, {"isMuted", muted}};
}

// "general voice K" in the top level; K holds "news".
ChannelTreeInputs baseInputs()
{
    ChannelTreeInputs in;
    in.categories = {QJsonObject{{"id", "K"}, {"name", "Team"}, {"position", 2}}};
    in.channels = {channel("general", "text", 0), channel("voice", "voice", 1), channel("news", "text", 0, "K")};
    // The second member carries a nickname and the third is flagged as a bot;
    // occupantLineFallsBackToMemberAndOwnAvatar and occupantOrdering rely on both.
    in.members = {QJsonObject{{"userId", "me"}, {"displayName", "Me"}},
                  QJsonObject{{"userId", "ana"}, {"displayName", "Ana"}, {"nickname", "Annie"}},
                  QJsonObject{{"userId", "bot"}, {"displayName", "Bot"}, {"isBot", true}}};
    in.selfUserId = "me";
    return in;
}

QString describeRows(const RecordList &rows)
{
    QStringList parts;
    for (const QJsonObject &row : rows) {
        // A slot is written as an underscore and its index, an occupant as @ and its user id, and
        // any other row as its bare itemId. For example, the default tree reads "_0 general _1
        // voice _2 K _0 news _1 _3".
        const QString kind = json::text(row, u"kind");
        if (kind == u"slot")
            parts << QStringLiteral("_%1").arg(json::integer(row, u"index"));
        else if (kind == u"occupant")
            parts << "@" + json::text(row, u"userId");
        else
            parts << json::text(row, u"itemId");
    }
    return parts.join(' ');
}

QJsonObject rowOf(const RecordList &rows, const QString &id)
{
    // The match is on recordId, which carries a kind prefix ("channel:news", "category:K",
    // "occupant:voice:bot"), unlike the bare itemId that describeRows prints.
    for (const QJsonObject &row : rows)
        if (recordId(row) == id)
            return row;
    // When no row matches, an empty object comes back, so a test can assert that a row is absent
    // with isEmpty.
    return {};
}

} // namespace

class TestChannelTreeRows : public QObject {
    Q_OBJECT
private slots:
    // Slot indices count positions within each level: the top level runs _0 to _3 around general,
    // voice and K, while K's children restart at _0. Every level also ends with a slot after its
    // last item.
    void slotsSurroundEveryItem()
    {
        ChannelTreeInputs in = baseInputs();
        QCOMPARE(describeRows(buildChannelTreeRows(in)), QString("_0 general _1 voice _2 K _0 news _1 _3"));
        // Collapsing K drops its children and their inner slots, but the top-level slot _3 after K
        // is kept.
        in.collapsedCategoryIds = {"K"};
        QCOMPARE(describeRows(buildChannelTreeRows(in)), QString("_0 general _1 voice _2 K _3"));
    }

    void collapsedCategoryHidesActiveAndUnreadChannels()
    {
        ChannelTreeInputs in = baseInputs();
        // Neither being the active channel nor having unread messages keeps a channel visible
        // inside a collapsed category.
        in.activeChannelId = "news";
        in.unreadCounts = {{"news", 3}};
        in.collapsedCategoryIds = {"K"};
        const RecordList rows = buildChannelTreeRows(in);
        QVERIFY(rowOf(rows, "channel:news").isEmpty());
        // The category row itself stays and reports that it is collapsed.
        QVERIFY(json::boolean(rowOf(rows, "category:K"), u"collapsed"));
    }

    void channelBadges_data()
    {
        QTest::addColumn<QString>("channelId");
        QTest::addColumn<QString>("activeId");
        QTest::addColumn<int>("unread");
        QTest::addColumn<int>("mentions");
        QTest::addColumn<bool>("drawnUnread");
        QTest::addColumn<QString>("badge");
        // An empty active id means no channel is active. A row is drawn unread only when it has
        // unread messages and is not the active channel. Mentions show as a badge capped at "99",
        // with anything higher shown as "99+". A voice channel shows neither, whatever its counts.
        QTest::newRow("quiet") << "general" << "" << 0 << 0 << false << "";
        QTest::newRow("unread, not active") << "general" << "news" << 4 << 0 << true << "";
        QTest::newRow("unread but active") << "general" << "general" << 4 << 0 << false << "";
        QTest::newRow("99 mentions") << "general" << "" << 1 << 99 << true << "99";
        QTest::newRow("150 mentions") << "general" << "" << 1 << 150 << true << "99+";
        QTest::newRow("voice never unread") << "voice" << "" << 5 << 5 << false << "";
    }
    void channelBadges()
    {
        QFETCH(QString, channelId);
        QFETCH(QString, activeId);
        QFETCH(int, unread);
        QFETCH(int, mentions);
        QFETCH(bool, drawnUnread);
        QFETCH(QString, badge);
        ChannelTreeInputs in = baseInputs();
        in.activeChannelId = activeId;
        // Both count maps are keyed by channel id; the tag counts are what feed mentionBadge.
        in.unreadCounts = {{channelId, unread}};
        in.tagCounts = {{channelId, mentions}};
        const QJsonObject row = rowOf(buildChannelTreeRows(in), "channel:" + channelId);
        QCOMPARE(json::boolean(row, u"unread"), drawnUnread);
        QCOMPARE(json::text(row, u"mentionBadge"), badge);
    }

    void connectedBadgeOnlyWhenNotActive()
    {
        ChannelTreeInputs in = baseInputs();
        // The connected voice channel gets a separate badge only while another channel is active.
        in.connectedChannelId = "voice";
        in.activeChannelId = "general";
        QVERIFY(json::boolean(rowOf(buildChannelTreeRows(in), "channel:voice"), u"connectedBadge"));
        in.activeChannelId = "voice";
        const QJsonObject row = rowOf(buildChannelTreeRows(in), "channel:voice");
        QVERIFY(!json::boolean(row, u"connectedBadge"));
        // Once it is active, the badge goes but the connected flag stays.
        QVERIFY(json::boolean(row, u"connected"));
    }

    void occupantOrdering_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("localMuted");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("drawnSpeaking");
        // Snapshot order: me (silent), ana (speaking), bot (speaking but muted).
        QTest::newRow("connected: speaker first") << true << QStringList{} << "@ana @me @bot" << QStringList{"ana"};
        // Local muting both stops a speaker being drawn as speaking and stops it being moved
        // ahead, so the snapshot order me, ana, bot is kept.
        QTest::newRow("locally muted speaker stays in place")
            << true << QStringList{"ana"} << "@me @ana @bot" << QStringList{};
        // Without a connection, occupants come from the per-channel snapshot: the speaker is still
        // moved first, but no one is drawn as speaking. The bot is never moved first, since it is
        // muted even though it is marked speaking.
        QTest::newRow("not connected: ordered, never drawn speaking")
            << false << QStringList{} << "@ana @me @bot" << QStringList{};
    }
    void occupantOrdering()
    {
        QFETCH(bool, connected);
        QFETCH(QStringList, localMuted);
        QFETCH(QString, expected);
        QFETCH(QStringList, drawnSpeaking);
        ChannelTreeInputs in = baseInputs();
        const RecordList occupants{participant("me", false), participant("ana", true), participant("bot", true, true)};
        // Live participants count only for the channel named as connected; otherwise the same list
        // is given as that channel's snapshot.
        if (connected) {
            in.connectedChannelId = "voice";
            in.liveParticipants = occupants;
        } else {
            in.channelParticipants = {{"voice", occupants}};
        }
        in.localMutedUserIds = QSet<QString>(localMuted.cbegin(), localMuted.cend());
        const RecordList rows = buildChannelTreeRows(in);
        // Matching "voice … _2" checks that occupant rows follow their channel directly and take
        // no slots of their own.
        QVERIFY(describeRows(rows).contains("voice " + expected + " _2"));
        // The count covers all three occupants, whatever their speaking or muted state.
        QCOMPARE(json::integer(rowOf(rows, "channel:voice"), u"occupantCount"), 3);
        QStringList speaking;
        for (const QJsonObject &row : rows)
            if (json::boolean(row, u"speaking"))
                speaking << json::text(row, u"userId");
        QCOMPARE(speaking, drawnSpeaking);
        const QJsonObject bot = rowOf(rows, "occupant:voice:bot");
        QVERIFY(json::boolean(bot, u"isBot"));
        // The bot's muted state is shown as micOff only when it comes from live participants.
        QCOMPARE(json::boolean(bot, u"micOff"), connected);
        // Only the locally muted occupant is flagged, and only in the row where the muted list is
        // not empty.
        QCOMPARE(json::boolean(rowOf(rows, "occupant:voice:ana"), u"localMuted"), !localMuted.isEmpty());
    }

    void occupantLineFallsBackToMemberAndOwnAvatar()
    {
        ChannelTreeInputs in = baseInputs();
        // These participant records carry only a user id, so name and avatar have to come from the
        // matching member record.
        in.members[1].insert("avatarUrl", "https://cdn/ana.png");
        in.selfAvatarUrl = "https://cdn/me.png";
        in.channelParticipants = {{"voice", {QJsonObject{{"userId", "ana"}}, QJsonObject{{"userId", "me"}},
                                             QJsonObject{{"userId", "ghost"}, {"displayName", "ghost"}}}}};
        const RecordList rows = buildChannelTreeRows(in);
        const QJsonObject ana = rowOf(rows, "occupant:voice:ana");
        QCOMPARE(json::text(ana, u"avatarUrl"), QString("https://cdn/ana.png"));
        // The member's nickname is preferred over its display name.
        QCOMPARE(json::text(ana, u"name"), QString("Annie"));
        // The current user's occupant line takes selfAvatarUrl.
        QCOMPARE(json::text(rowOf(rows, "occupant:voice:me"), u"avatarUrl"), QString("https://cdn/me.png"));
        const QJsonObject ghost = rowOf(rows, "occupant:voice:ghost");
        // A user who is not a member keeps its own display name, and its initial is the
        // upper-cased first letter.
        QCOMPARE(json::text(ghost, u"initial"), QString("G"));
        QVERIFY(!json::boolean(ghost, u"isMember"));
    }
};

QTEST_GUILESS_MAIN(TestChannelTreeRows)
#include "test_channel_tree_rows.moc"
