/*
 * Unit tests for the chat row helpers: grouping headers, unread marks, file size text, reply
 * previews, reaction merging and the message list model. The anonymous-namespace builders make
 * message and reaction JSON relative to one fixed base time, and describe flattens a reaction list
 * to strings so a whole list compares in one QCOMPARE. Each _data slot supplies rows that the slot
 * of the same name reads with QFETCH. The last test drives a ChannelMessageStore through a
 * MessageListModel under QAbstractItemModelTester and reads the row roles after each store change.
 */
#include "client/chat/message_rows.h"
#include "client/chat/message_text.h"
#include "client/chat/reactions.h"
#include "client/state/channel_message_store.h"
#include "client/state/message_list_model.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

// Every timestamp is an offset from this fixed instant, so gaps in seconds are exact. It is parsed
// with milliseconds to match the format that message writes back.
const QDateTime base = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

// Builds a message in channel c1 whose display name equals the author id. createdAt is base plus
// the given seconds, so a negative offset gives an earlier message.
QJsonObject message(const QString &id, const QString &author, qint64 secondsAfterBase, const QString &content = {})
{
    return QJsonObject{{"id", id},
                       {"channelId", "c1"},
                       {"authorId", author},
                       {"authorDisplayName", author},
                       {"content", content},
                       {"createdAt", base.addSecs(secondsAfterBase).toString(Qt::ISODateWithMs)}};
}

// A unicode reaction entry is keyed by the emoji itself and carries a JSON null customEmoji.
QJsonObject unicodeEntry(const QString &emoji, int count, bool mine)
{
    return QJsonObject{{"key", emoji}, {"kind", "unicode"}, {"unicodeEmoji", emoji}, {"customEmoji", QJsonValue()},
                       {"count", count}, {"reactedByCurrentUser", mine}};
}

// A custom reaction entry is keyed by the emoji id and carries an emoji object whose name
// entryName reads back.
QJsonObject customEntry(const QString &id, int count, bool mine)
{
    return QJsonObject{{"key", id}, {"kind", "custom"}, {"unicodeEmoji", QJsonValue()},
                       {"customEmoji", QJsonObject{{"id", id}, {"name", "party"}, {"imageUrl", "https://x/e.png"}}},
                       {"count", count}, {"reactedByCurrentUser", mine}};
}

// "emoji:count:mine" per entry.
QStringList describe(const QList<QJsonObject> &entries)
{
    QStringList out;
    // The key is printed, not the emoji field. The flag is "mine" or "-", the same strings
    // mergeReaction parses back with split on ':'.
    for (const QJsonObject &entry : entries)
        out << QStringLiteral("%1:%2:%3")
                   .arg(entry.value("key").toString())
                   .arg(entry.value("count").toInt())
                   .arg(entry.value("reactedByCurrentUser").toBool() ? "mine" : "-");
    return out;
}

} // namespace

class TestMessageRows : public QObject {
    Q_OBJECT
private slots:
    // Columns are the second message's author, its offset after the first (at 0 s) and the
    // expected header flag. The rows show that the continuation window includes exactly 300 s,
    // that a change of author starts a header even with no gap, and that a message dated before
    // the previous one still continues the group.
    void grouping_data()
    {
        QTest::addColumn<QString>("secondAuthor");
        QTest::addColumn<qint64>("gap");
        QTest::addColumn<bool>("header");
        QTest::newRow("299 s") << "u1" << qint64(299) << false;
        QTest::newRow("300 s still continues") << "u1" << qint64(300) << false;
        QTest::newRow("301 s starts a header") << "u1" << qint64(301) << true;
        QTest::newRow("other author at once") << "u2" << qint64(0) << true;
        QTest::newRow("earlier than the previous") << "u1" << qint64(-30) << false;
    }
    void grouping()
    {
        QFETCH(QString, secondAuthor);
        QFETCH(qint64, gap);
        QFETCH(bool, header);
        const QJsonObject first = message("m1", "u1", 0);
        // The first row has no previous message, passed as nullptr, and always shows a header.
        QVERIFY(rows::showsHeader(nullptr, first));
        QCOMPARE(rows::showsHeader(&first, message("m2", secondAuthor, gap)), header);
    }

    // Every row shares one context: current user "me", joined at base + 100 s. A message is marked
    // only when it is from someone else, strictly after joining, and either has the first unread
    // id or is strictly after the first unread time. The "before joining" row shows the join time
    // wins even when firstUnreadAt is earlier.
    void unreadMarks_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<qint64>("createdAfterBase"); // seconds
        QTest::addColumn<QString>("firstUnreadId");
        QTest::addColumn<qint64>("firstUnreadAt");    // seconds after base; -1: none
        QTest::addColumn<bool>("marked");
        // The user joined at base + 100 s.
        QTest::newRow("own message is never marked") << "me" << qint64(500) << "m" << qint64(200) << false;
        QTest::newRow("before joining, even after first unread") << "u1" << qint64(50) << "" << qint64(10) << false;
        QTest::newRow("exactly at joining") << "u1" << qint64(100) << "m" << qint64(10) << false;
        QTest::newRow("the first unread message") << "u1" << qint64(150) << "m" << qint64(-1) << true;
        QTest::newRow("after first unread time") << "u1" << qint64(201) << "" << qint64(200) << true;
        QTest::newRow("at first unread time") << "u1" << qint64(200) << "" << qint64(200) << false;
        QTest::newRow("no first unread at all") << "u1" << qint64(300) << "" << qint64(-1) << false;
    }
    void unreadMarks()
    {
        QFETCH(QString, author);
        QFETCH(qint64, createdAfterBase);
        QFETCH(QString, firstUnreadId);
        QFETCH(qint64, firstUnreadAt);
        QFETCH(bool, marked);
        rows::UnreadMarkContext context;
        context.currentUserId = QStringLiteral("me");
        context.firstUnreadMessageId = firstUnreadId;
        // A -1 in the data becomes an invalid QDateTime, which means there is no first unread
        // time.
        context.firstUnreadAt = firstUnreadAt < 0 ? QDateTime() : base.addSecs(firstUnreadAt);
        context.joinedAt = base.addSecs(100);
        QCOMPARE(rows::isUnreadRecent(message("m", author, createdAfterBase), context), marked);
    }

    void unreadableTimeIsNeverMarked()
    {
        // A createdAt that cannot be parsed as a time is never marked, whatever the context holds.
        QJsonObject broken = message("m", "u1", 0);
        broken.insert("createdAt", "yesterday");
        QVERIFY(!rows::isUnreadRecent(broken, rows::UnreadMarkContext{"me", "m", base, {}}));
    }

    // Sizes below 1024 print as whole bytes, from 1024 as KB with one decimal, and from 1048576 as
    // MB. No larger unit exists, so 5 GiB prints as 5120.0 MB. 1048575 bytes is 1023.999 KB, which
    // rounds to 1024.0 KB instead of switching to MB.
    void fileSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("512") << qint64(512) << "512 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        QTest::newRow("5 GiB") << qint64(5) * 1024 * 1024 * 1024 << "5120.0 MB";
    }
    void fileSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatFileSize(bytes), text);
    }

    void replyPreview()
    {
        mentions::MentionDirectory directory;
        const QString id = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
        directory.users.insert(id, {QStringLiteral("Ada"), {}});
        // Whitespace runs, including blank lines and tabs, collapse to single spaces and the ends
        // are trimmed. The user token is replaced by "@" and the directory's name for that id.
        QCOMPARE(replyPreviewText(QStringLiteral("  hey\n\n <@") + id + QStringLiteral(">\t there  "), directory),
                 QStringLiteral("hey @Ada there"));
        // The preview stops at 72 UTF-16 units. Here the emoji is a surrogate pair starting at
        // unit 71, so cutting at 72 would split it. It is dropped whole, leaving 71 letters.
        const QString longText = QString(71, u'a') + QStringLiteral("\U0001F600tail");
        QCOMPARE(replyPreviewText(longText, directory), QString(71, u'a'));
        QCOMPARE(replyPreviewText(QString(100, u'b'), directory).size(), 72);
    }

    void mergeReaction_data()
    {
        using reactions::ReactionRequest;
        // Columns are the starting entries as "key:count:mine", the emoji key, whether it is a
        // removal, and the expected list. An add of a new key appends it with count 1 marked mine,
        // and an add on an entry already mine keeps its count. A removal from count 1 drops the
        // entry. A removal of an absent key, or any request with an empty key, leaves the list as
        // it was.
        QTest::addColumn<QStringList>("start"); // emoji:count:mine, unicode only
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("add new goes last") << QStringList{"👍:2:-"} << "🔥" << false << QStringList{"👍:2:-", "🔥:1:mine"};
        QTest::newRow("add raises an existing one") << QStringList{"👍:2:-"} << "👍" << false << QStringList{"👍:3:mine"};
        QTest::newRow("adding again keeps the count") << QStringList{"👍:2:mine"} << "👍" << false
                                                       << QStringList{"👍:2:mine"};
        QTest::newRow("removing the last one drops the pill") << QStringList{"🔥:1:mine", "👍:2:-"} << "🔥" << true
                                                              << QStringList{"👍:2:-"};
        QTest::newRow("removing lowers and unmarks") << QStringList{"👍:3:mine"} << "👍" << true << QStringList{"👍:2:-"};
        QTest::newRow("removing what is not there") << QStringList{"👍:3:-"} << "🔥" << true << QStringList{"👍:3:-"};
        QTest::newRow("no key changes nothing") << QStringList{"👍:3:-"} << "" << false << QStringList{"👍:3:-"};
    }
    void mergeReaction()
    {
        QFETCH(QStringList, start);
        QFETCH(QString, emoji);
        QFETCH(bool, remove);
        QFETCH(QStringList, result);
        QList<QJsonObject> entries;
        for (const QString &entry : start) {
            const QStringList parts = entry.split(u':');
            // The rows hold only unicode entries, so no custom emoji object is needed to rebuild
            // them.
            entries << unicodeEntry(parts[0], parts[1].toInt(), parts[2] == u"mine");
        }
        // The request carries the unicode emoji and no custom id.
        QCOMPARE(describe(reactions::mergeReaction(entries, reactions::ReactionRequest{emoji, {}}, remove)), result);
    }

    void mergeCustomReaction()
    {
        const QString id = QStringLiteral("e1");
        // A new custom entry takes the emoji object given, or that of another entry with the id.
        const QList<QJsonObject> added = reactions::mergeReaction({unicodeEntry("👍", 1, false)},
                                                                  reactions::ReactionRequest{{}, id}, false,
                                                                  QJsonObject{{"id", id}, {"name", "party"}});
        // The new custom entry is keyed by its id and goes after the existing unicode entry, with
        // count 1 and marked mine.
        QCOMPARE(describe(added), (QStringList{"👍:1:-", "e1:1:mine"}));
        QCOMPARE(added.last().value("customEmoji").toObject().value("name").toString(), QStringLiteral("party"));
        // Adding to an existing custom entry that is not yet mine raises its count from 2 to 3,
        // and no emoji object is passed.
        QCOMPARE(describe(reactions::mergeReaction({customEntry(id, 2, false)}, {{}, id}, false)),
                 QStringList{"e1:3:mine"});
        // A unicode request never matches a custom entry and the other way round.
        QCOMPARE(describe(reactions::mergeReaction({customEntry("👍", 2, true)}, {QStringLiteral("👍"), {}}, true)),
                 QStringList{"👍:2:mine"});
    }

    void entryNamesAndVisibility()
    {
        // A custom entry is named by its emoji object's name and a unicode entry by its emoji. A
        // custom entry with no emoji object falls back to "emoji".
        QCOMPARE(reactions::entryName(customEntry("e1", 1, false)), QStringLiteral("party"));
        QCOMPARE(reactions::entryName(unicodeEntry("👍", 1, false)), QStringLiteral("👍"));
        QCOMPARE(reactions::entryName(QJsonObject{{"kind", "custom"}}), QStringLiteral("emoji"));
        // visibleEntries leaves out the entry whose count is 0.
        QCOMPARE(describe(reactions::visibleEntries({unicodeEntry("👍", 0, false), unicodeEntry("🔥", 2, false)})),
                 QStringList{"🔥:2:-"});
        // The built-in picker list is pinned by size and by both ends, so any addition or
        // reordering fails here.
        QCOMPARE(reactions::builtInEmoji().size(), 48);
        QCOMPARE(reactions::builtInEmoji().first(), QStringLiteral("😀"));
        QCOMPARE(reactions::builtInEmoji().last(), QStringLiteral("🤖"));
    }

    // Rows follow their neighbours: a new message joins the group above it, and removing a
    // group's first row gives the next one the header.
    void modelKeepsGroupsAcrossChanges()
    {
        ChannelMessageStore store;
        MessageListModel model(&store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The key selects channel c1 before any messages exist, so the model picks up the store's
        // later changes for that channel.
        model.setKey("c1");
        // Two messages by one author 100 s apart, so the second continues the first's group.
        store.setMessages("c1", {message("m1", "u1", 0, "a"), message("m2", "u1", 100, "b")}, false, "m1");
        // Reads ShowsHeaderRole for every row, top to bottom.
        const auto headers = [&] {
            QList<bool> out;
            for (int row = 0; row < model.rowCount(); ++row)
                out << model.index(row).data(MessageListModel::ShowsHeaderRole).toBool();
            return out;
        };
        QCOMPARE(headers(), (QList<bool>{true, false}));
        // The spy starts after the initial load, so it counts only the signals from the deletion.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Deleting the head row gives the next row the header, and the model announces that with
        // exactly one dataChanged.
        store.deleteMessage("c1", "m1");
        QCOMPARE(headers(), QList<bool>{true});
        QCOMPARE(changed.count(), 1);
        // A message by the same author 50 s earlier, prepended, takes the header and the former
        // head loses it.
        store.prependMessages("c1", {message("m0", "u1", -50, "z")}, false, "m0");
        QCOMPARE(headers(), (QList<bool>{true, false}));

        // A message by another author that uses every optional part: HTML in the content, a bare
        // URL, an edit time, an attachment, reactions and a deleted reply target.
        QJsonObject withParts = message("m3", "u2", 200, QStringLiteral("<b>x</b> http://a.io"));
        withParts.insert("editedAt", base.addSecs(300).toString(Qt::ISODateWithMs));
        withParts.insert("attachments", QJsonArray{QJsonObject{{"id", "a1"}, {"fileName", "f.txt"}, {"sizeBytes", 1536}}});
        withParts.insert("reactions", QJsonArray{unicodeEntry("👍", 0, false), unicodeEntry("🔥", 1, true)});
        withParts.insert("replyTo", QJsonObject{{"authorDisplayName", "Ada"}, {"content", "x"}, {"isDeleted", true}});
        store.appendMessage(withParts);
        const QModelIndex last = model.index(model.rowCount() - 1);
        // A change of author means a header, with no regard to time.
        QVERIFY(last.data(MessageListModel::ShowsHeaderRole).toBool());
        QVERIFY(last.data(MessageListModel::EditedRole).toBool());
        // Content text escapes the HTML as text but turns the bare URL into a link.
        QVERIFY(last.data(MessageListModel::ContentTextRole).toString().contains(u"&lt;b&gt;"));
        QVERIFY(last.data(MessageListModel::ContentTextRole).toString().contains(u"<a href=\"http://a.io\">"));
        // The attachment's sizeText comes from formatFileSize, so 1536 bytes reads "1.5 KB".
        QCOMPARE(last.data(MessageListModel::AttachmentsRole).toList().first().toMap().value("sizeText").toString(),
                 QStringLiteral("1.5 KB"));
        // The zero-count reaction is left out, as with visibleEntries.
        QCOMPARE(last.data(MessageListModel::ReactionsRole).toList().size(), 1);
        QVERIFY(last.data(MessageListModel::ReplyRole).toMap().value("isDeleted").toBool());

        // Blank content gives no content block.
        store.appendMessage(message("m4", "u2", 210, QStringLiteral("   ")));
        // Content that is only whitespace yields an empty ContentTextRole.
        QCOMPARE(model.index(model.rowCount() - 1).data(MessageListModel::ContentTextRole).toString(), QString());
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMessageRows)
#include "test_message_rows.moc"
