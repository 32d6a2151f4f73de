// The search and pins panels' state: which keystrokes send a search, paging back with
// repeated results, stale answers, failures, the pins' refresh, and jumps to a result.
#include "client/api/json_read.h"
#include "client/i18n/language.h"
#include "client/i18n/translate.h"
#include "client/search/message_search.h"
#include "client/search/pinned_messages.h"
#include "client/search/search_rules.h"
#include "client/state/channel_message_store.h"
#include "client/state/workspace_store.h"
#include "../chat/scripted_transport.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;
using testing::ScriptedTransport;

namespace {

QJsonObject message(const QString &id, const QString &content = QStringLiteral("hello there"),
                    int attachments = 0)
{
    QJsonArray files;
    for (int i = 0; i < attachments; ++i)
        files.append(QJsonObject{{"id", QStringLiteral("a%1").arg(i)}, {"fileName", "f.bin"}});
    return QJsonObject{{"id", id},           {"channelId", "c-1"},
                       {"authorDisplayName", "Deniz"}, {"createdAt", "2026-12-01T10:00:00Z"},
                       {"content", content}, {"attachments", files}};
}

QJsonArray messages(int from, int count)
{
    QJsonArray list;
    for (int i = from; i < from + count; ++i)
        list.append(message(QStringLiteral("m-%1").arg(i)));
    return list;
}

QStringList ids(const RecordListModel &model)
{
    QStringList out;
    for (const QJsonObject &row : model.records())
        out << json::text(row, u"id");
    return out;
}

struct Fixture {
    ScriptedTransport rest;
    ChannelMessageStore store;
    WorkspaceStore workspace;
    MessageSearch search{MessageSearchDependencies{rest, store, workspace}};
    PinnedMessages pins{PinnedMessagesDependencies{rest, store, workspace}};

    Fixture()
    {
        workspace.setActiveServer(QStringLiteral("s-1"));
        search.setChannelId(QStringLiteral("c-1"));
        pins.setChannelId(QStringLiteral("c-1"));
    }
};

} // namespace

class TestMessageSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    void queriesShorterThanThreeCharactersAreNotSent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("two") << "ab" << QString();
        QTest::newRow("two in spaces") << "   ab   " << QString();
        QTest::newRow("three") << "abc" << "abc";
        QTest::newRow("trimmed") << "  abc d " << "abc d";
    }
    void queriesShorterThanThreeCharactersAreNotSent()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QCOMPARE(search::queryOf(text).value_or(QString()), query);
    }

    void excerptsAreCutPerPanel()
    {
        const QString longText = QString(200, u'x');
        const ExcerptTexts texts = search::localExcerptTexts();
        const SearchPage page = readSearchPage(QJsonArray{message("m-1", longText), message("m-2", "  ", 2),
                                                          message("m-3", "", 0)},
                                               texts);
        QCOMPARE(page.results.size(), 3);
        QCOMPARE(page.results.at(0).excerpt, QString(177, u'x') + "...");
        const QString twoFiles = i18n::translate("chat.attachmentCount", {{"count", 2}});
        QCOMPARE(page.results.at(1).excerpt, twoFiles);
        QCOMPARE(page.results.at(2).excerpt, i18n::translate("chat.contentUnavailable"));

        QJsonObject pinned = message("p-1", longText);
        pinned.insert("pinnedAt", "2026-12-02T08:00:00Z");
        QJsonObject unpinnedTime = message("p-2", "", 2);
        unpinnedTime.remove("createdAt");
        const QList<QJsonObject> rows = search::pinRows({pinned, message("p-3", "  short  "), unpinnedTime}, texts);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(json::text(rows.at(0), u"excerpt"), QString(157, u'x') + "...");
        QCOMPARE(json::text(rows.at(0), u"time"), QStringLiteral("2026-12-02T08:00:00Z"));
        QCOMPARE(json::text(rows.at(1), u"excerpt"), QStringLiteral("short"));
        QCOMPARE(json::text(rows.at(1), u"time"), QStringLiteral("2026-12-01T10:00:00Z"));
        QCOMPARE(json::text(rows.at(2), u"excerpt"), twoFiles);
        QCOMPARE(json::text(rows.at(2), u"time"), QString());
    }

    void authorChoicesAreOrderedByDisplayNameAndLabelledAsMembers()
    {
        const QList<QJsonObject> members{
            {{"userId", "u-3"}, {"displayName", "zeynep"}, {"nickname", "Aaa"}},
            {{"userId", "u-1"}, {"displayName", "Ömer"}},
            {{"userId", "u-2"}, {"displayName", "arda"}},
            {{"displayName", "no id"}},
            {{"userId", "u-2"}, {"displayName", "arda twice"}},
        };
        QStringList labels;
        for (const QJsonObject &row : search::authorChoices(members, i18n::Language::Tr))
            labels << json::text(row, u"id") + u'=' + json::text(row, u"label");
        QCOMPARE(labels, (QStringList{"u-2=arda", "u-1=Ömer", "u-3=Aaa"}));
    }

    void everyKeystrokeFromTheThirdSendsASearch()
    {
        Fixture f;
        f.search.setText("h");
        f.search.setText("he");
        QVERIFY(f.rest.requests.isEmpty());
        QVERIFY(f.search.isOpen());
        QVERIFY(f.search.queryTooShort());
        f.search.setText("hel");
        QCOMPARE(f.rest.paths(), QStringList{"GET /channels/c-1/messages/search"});
        QCOMPARE(f.rest.query(0, "q"), QStringLiteral("hel"));
        QVERIFY(f.search.loading());
        f.search.setText("hell");
        f.search.setText("hell "); // the same query: nothing new
        QCOMPARE(f.rest.requests.size(), 2);
        QCOMPARE(f.rest.query(1, "q"), QStringLiteral("hell"));
        for (const char *absent : {"authorId", "beforeMessageId", "limit"})
            QVERIFY(!f.rest.requests.at(1)->request.query.isEmpty()
                    && f.rest.query(1, QString::fromLatin1(absent)).isEmpty());

        // The older request answers last and is ignored.
        f.rest.answerJson(1, QJsonObject{{"messages", messages(0, 2)}, {"beforeMessageId", QJsonValue()}});
        f.rest.answerJson(0, QJsonObject{{"messages", messages(10, 5)}, {"beforeMessageId", "m-14"}});
        QCOMPARE(ids(*f.search.results()), (QStringList{"m-0", "m-1"}));
        QVERIFY(!f.search.hasMore());
        QVERIFY(!f.search.loading());

        f.search.setAuthorId("u-7");
        QCOMPARE(f.rest.requests.size(), 3);
        QCOMPARE(f.rest.query(2, "authorId"), QStringLiteral("u-7"));

        // Back below three characters: cleared, nothing sent, a late answer ignored.
        f.search.setText("he");
        QCOMPARE(f.rest.requests.size(), 3);
        QCOMPARE(f.search.results()->count(), 0);
        f.rest.answerJson(2, QJsonArray{message("late")});
        QCOMPARE(f.search.results()->count(), 0);
        QVERIFY(f.search.isOpen()); // an author is still chosen
    }

    void pagingBackSkipsResultsAlreadyHeld()
    {
        Fixture f;
        f.search.setText("hello");
        f.rest.answerJson(0, QJsonObject{{"messages", messages(0, 20)}, {"beforeMessageId", "m-19"}});
        QCOMPARE(f.search.results()->count(), 20);
        QVERIFY(f.search.hasMore());
        f.search.loadMore();
        QVERIFY(f.search.loadingMore());
        QCOMPARE(f.rest.query(1, "beforeMessageId"), QStringLiteral("m-19"));
        QCOMPARE(f.rest.query(1, "q"), QStringLiteral("hello"));
        // The next page repeats five; read from {items, cursor}.
        f.rest.answerJson(1, QJsonObject{{"items", messages(15, 20)}, {"cursor", "m-34"}});
        QCOMPARE(f.search.results()->count(), 35);
        QCOMPARE(ids(*f.search.results()).last(), QStringLiteral("m-34"));
        QCOMPARE(f.search.nextCursor().value_or(QString()), QStringLiteral("m-34"));
        QVERIFY(!f.search.loadingMore());

        f.search.loadMore();
        f.rest.fail(2, 500);
        QCOMPARE(f.search.error(), i18n::translate("chat.searchLoadMoreFailed"));
        QCOMPARE(f.search.results()->count(), 35);

        // A new query tries again.
        f.search.setText("hello!");
        QCOMPARE(f.search.error(), QString());
        f.rest.fail(3, 400, R"({"code":"messages.search_query_too_short","message":"x"})");
        QCOMPARE(f.search.error(), i18n::translate("errors.api.messages.search_query_too_short"));
        QCOMPARE(f.search.results()->count(), 0);
    }

    void choosingAResultJumpsAndCloses()
    {
        Fixture f;
        f.search.setText("hello");
        f.search.setAuthorId("u-2");
        f.rest.answerJson(1, QJsonArray{message("m-9")});
        f.search.choose("m-9");
        const std::optional<JumpTarget> &target = f.store.pendingJumpTarget();
        QVERIFY(target);
        QCOMPARE(*target, (JumpTarget{"s-1", "c-1", "m-9", "reply"}));
        QVERIFY(!f.search.isOpen());
        QCOMPARE(f.search.text(), QString());
        QCOMPARE(f.search.authorId(), QString());

        // Another channel empties the search.
        f.search.setText("again");
        f.search.setChannelId("c-2");
        QVERIFY(!f.search.isOpen());
    }

    void pinsLoadWhenOpenedAndAfterEveryPinChange()
    {
        Fixture f;
        f.pins.pinChanged("c-1"); // closed: nothing
        QVERIFY(f.rest.requests.isEmpty());
        f.pins.toggle();
        QVERIFY(f.pins.loading());
        QCOMPARE(f.rest.paths(), QStringList{"GET /channels/c-1/pins"});
        f.rest.answerJson(0, QJsonObject{{"messages", messages(0, 2)}});
        QCOMPARE(ids(*f.pins.pins()), (QStringList{"m-0", "m-1"}));
        QVERIFY(!f.pins.loading());

        f.pins.pinChanged("c-9");
        QCOMPARE(f.rest.requests.size(), 1);
        f.pins.pinChanged("c-1");
        QCOMPARE(f.rest.requests.size(), 2);
        f.rest.fail(1, 500);
        QCOMPARE(f.pins.error(), i18n::translate("chat.pinsLoadFailed"));

        // Closing and opening tries again.
        f.pins.close();
        QCOMPARE(f.pins.error(), QString());
        f.pins.setOpen(true);
        f.rest.answerJson(2, QJsonValue(QStringLiteral("not a list")));
        QCOMPARE(f.pins.pins()->count(), 0);
        QCOMPARE(f.pins.error(), QString());

        f.pins.pinChanged("c-1");
        f.rest.answerJson(3, QJsonArray{message("m-5")});
        f.pins.choose("m-5");
        QCOMPARE(*f.store.pendingJumpTarget(), (JumpTarget{"s-1", "c-1", "m-5", "reply"}));
        QVERIFY(!f.pins.isOpen());

        f.pins.setOpen(true);
        f.pins.setChannelId("c-2");
        QVERIFY(!f.pins.isOpen());
    }
};

QTEST_MAIN(TestMessageSearch)
#include "test_message_search.moc"
