// The chat panel's header and typing line in two real clients (mira, who owns the server,
// and deniz) against build/mirvane-devservice with the demo data: typing notices travel
// through the hub and expire, search finds a message sent here by text and by author and
// jumps back into older history, and pins reach the other user's pins panel.
#include "client/composer/composer.h"
#include "client/i18n/language.h"
#include "client/i18n/translate.h"
#include "client/realtime/live_service.h"
#include "client/search/message_search.h"
#include "client/search/pinned_messages.h"
#include "client/chat/message_actions.h"
#include "support/await_task.h"
#include "support/devservice_process.h"
#include "../chat/live_client.h"

#include <QTest>

using namespace mirvane;
using test::LiveClient;

namespace {

// A missing key or a value that is not an object gives an empty string, since Qt returns an empty
// object and an undefined value for these.
QString text(const QJsonValue &value, const char *key) { return value.toObject().value(QLatin1String(key)).toString(); }

// Each record's id in model order, so tests can compare both membership and order of results.
QStringList ids(const RecordListModel &model)
{
    QStringList out;
    for (const QJsonObject &row : model.records())
        out << row.value(u"id").toString();
    return out;
}

} // namespace

// Each of the two users is driven two ways: a RestActor for direct REST calls such as login and
// posting, and a LiveClient for the full client.
class TestChatPanelLive : public QObject {
    Q_OBJECT

    test::LiveService m_live{{"--print-handoff", "mira", "--print-handoff", "deniz"}};
    // Used only to log in and create data over REST, which the clients then see.
    test::RestActor m_mira{m_live.baseUrl()};
    test::RestActor m_deniz{m_live.baseUrl()};
    // Built in initTestCase from the service's printed links, taken in the order the
    // --print-handoff arguments were given.
    std::unique_ptr<LiveClient> m_miraClient, m_denizClient;
    QString m_server, m_general, m_miraName;

    // Returns the new message's id only when the status is 201, and an empty string otherwise, so
    // callers check isEmpty for success.
    QString post(test::RestActor &who, const QString &content)
    {
        const test::RestResult sent =
            who.call("POST", "/channels/" + m_general + "/messages", QJsonObject{{"content", content}});
        return sent.status == 201 ? text(sent.body, "id") : QString();
    }

    // What the chat panel does for its channel.
    void showGeneral(LiveClient &client)
    {
        // Composer, search and pins are each pointed at the channel separately, and each later
        // test relies on all three using this id.
        client.show(m_server, m_general);
        client.services().composer().setChannelId(m_general);
        client.services().messageSearch().setChannelId(m_general);
        client.services().pinnedMessages().setChannelId(m_general);
    }

private slots:
    void initTestCase()
    {
        // A fixed language keeps the translated typing line predictable for the exact comparison
        // below.
        i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US")));
        // Kept because the expected typing line embeds this display name.
        m_miraName = m_mira.login("mira").value("user").toObject().value("displayName").toString();
        QVERIFY(!m_miraName.isEmpty());
        QVERIFY(!m_deniz.login("deniz").isEmpty());
        // The server and its general text channel are looked up by name. Only the channel id is
        // checked afterwards.
        for (const QJsonValue &server : m_mira.call("GET", "/servers").array())
            if (text(server, "name") == u"Mirvane HQ")
                m_server = text(server, "id");
        for (const QJsonValue &channel : m_mira.call("GET", "/servers/" + m_server + "/channels").array())
            if (text(channel, "type") == u"text" && text(channel, "name") == u"general")
                m_general = text(channel, "id");
        QVERIFY(!m_general.isEmpty());

        // Set before either LiveClient is built.
        qputenv("MIRVANE_SERVICE_URL", m_live.baseUrl().toUtf8());
        qputenv("MIRVANE_WEBSITE_URL", m_live.baseUrl().toUtf8());
        // Waits for the two handoff links, one printed line per --print-handoff.
        QTRY_COMPARE_WITH_TIMEOUT(m_live.outputLines().size(), 2, 10000);
        const QStringList links = m_live.outputLines();
        m_miraClient = std::make_unique<LiveClient>(links.at(0), nullptr);
        m_denizClient = std::make_unique<LiveClient>(links.at(1), nullptr);
        // Each client must reach workspace-ready before the chat panel setup is applied.
        for (LiveClient *client : {m_miraClient.get(), m_denizClient.get()}) {
            QTRY_VERIFY_WITH_TIMEOUT(client->stages.contains("workspace-ready"), 20000);
            showGeneral(*client);
        }
        // The service's group lists confirm both users are in the channel group before any test
        // relies on hub events there.
        QTRY_VERIFY_WITH_TIMEOUT(m_live.groups(m_mira.userId()).contains("channel:" + m_general), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_live.groups(m_deniz.userId()).contains("channel:" + m_general), 10000);
    }

    void typingReachesTheOtherClientAndExpires()
    {
        Composer &typist = m_miraClient->services().composer();
        const Composer &reader = m_denizClient->services().composer();
        QCOMPARE(reader.typingLine(), QString());
        // Typing into the composer is what sends the typing notice.
        typist.setValue(QStringLiteral("hel"), 3);
        const QString line = i18n::translate("typing.one", {{"name", m_miraName}});
        // The reader sees the translated one-person line naming the typist.
        QTRY_COMPARE_WITH_TIMEOUT(reader.typingLine(), line, 5000);
        QCOMPARE(typist.typingLine(), QString()); // nobody else types
        // Three seconds after the last notice the line clears (one more key within the
        // two-second throttle sends nothing new).
        typist.setValue(QStringLiteral("hell"), 4);
        // Six seconds covers the three-second expiry plus delivery.
        QTRY_COMPARE_WITH_TIMEOUT(reader.typingLine(), QString(), 6000);
        // Clears the composer so later tests start with empty input.
        typist.reset(QString());
    }

    void searchFindsByTextAndAuthorAndJumpsIntoOlderHistory()
    {
        // Both messages contain the search word, in different letter case.
        const QString denizOwn = post(m_deniz, QStringLiteral("Kumquat harvest starts on Monday"));
        const QString miraOwn = post(m_mira, QStringLiteral("kumquat jam for everyone"));
        QVERIFY(!denizOwn.isEmpty() && !miraOwn.isEmpty());
        // Enough newer messages that both lie outside the newest page.
        for (int i = 0; i < ChannelMessageList::pageSize + 5; ++i)
            QVERIFY(!post(m_deniz, QStringLiteral("Filler %1").arg(i)).isEmpty());

        LiveClient &mira = *m_miraClient;
        MessageSearch &search = mira.services().messageSearch();
        // Mira opens the channel afresh: only the newest page is loaded.
        mira.list().setChannelId(QString());
        mira.list().close();
        mira.list().setChannelId(m_general);
        // Only one page is loaded, and the searched message is not in it because pageSize plus
        // five fillers were posted after it.
        QTRY_COMPARE_WITH_TIMEOUT(mira.model().rowCount(), ChannelMessageList::pageSize, 10000);
        QVERIFY(mira.model().rowOf(denizOwn) < 0);
        // The upper-case query finds both differently cased messages, so matching ignores case.
        search.setText(QStringLiteral("KUMQUAT"));
        QTRY_VERIFY_WITH_TIMEOUT(!search.loading(), 10000);
        QCOMPARE(search.error(), QString());
        // The owner's message was posted later, so it comes first.
        QCOMPARE(ids(*search.results()), (QStringList{miraOwn, denizOwn})); // newest first
        QCOMPARE(search.results()->records().last().value(u"excerpt").toString(),
                 QStringLiteral("Kumquat harvest starts on Monday"));

        // Filtering by author leaves one result and fills in the author label.
        search.setAuthorId(m_deniz.userId());
        QTRY_VERIFY_WITH_TIMEOUT(!search.loading() && search.results()->count() == 1, 10000);
        QCOMPARE(ids(*search.results()), QStringList{denizOwn});
        QVERIFY(!search.authorLabel().isEmpty());

        // Choosing a result closes search and loads history around the message in jump mode
        // instead of the newest page.
        search.choose(denizOwn);
        QVERIFY(!search.isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(mira.model().rowOf(denizOwn) >= 0, 10000);
        QCOMPARE(mira.list().loadMode(), QStringLiteral("jump"));
        QTRY_VERIFY_WITH_TIMEOUT(mira.highlightedAt(mira.model().rowOf(denizOwn)), 10000);
    }

    void searchPagesBack()
    {
        // The seed's lounge-sized history is in another channel; here enough fillers exist
        // for two pages of 25.
        MessageSearch &search = m_denizClient->services().messageSearch();
        search.setText(QStringLiteral("Filler"));
        QTRY_VERIFY_WITH_TIMEOUT(!search.loading() && search.results()->count() > 0, 10000);
        // Results come in pages of 25, and hasMore reports that another page exists.
        QCOMPARE(search.results()->count(), 25);
        QVERIFY(search.hasMore());
        search.loadMore();
        QTRY_VERIFY_WITH_TIMEOUT(!search.loadingMore(), 10000);
        QCOMPARE(search.results()->count(), 50);
        QCOMPARE(search.error(), QString());
        const QStringList held = ids(*search.results());
        // A set of 50 shows the second page added 50 distinct ids, none repeated from the first
        // page.
        QCOMPARE(QSet<QString>(held.begin(), held.end()).size(), 50);
        search.close();
    }

    void pinAndUnpinReachTheOtherUsersPinsPanel()
    {
        const QString id = post(m_deniz, QStringLiteral("Pin me, the release checklist"));
        // Waits until the owner's client holds the message before pinning it.
        QTRY_VERIFY_WITH_TIMEOUT(m_miraClient->message(m_general, id), 10000);
        PinnedMessages &own = m_miraClient->services().pinnedMessages();
        PinnedMessages &other = m_denizClient->services().pinnedMessages();
        own.setOpen(true);
        other.setOpen(true);
        // Both panels finish loading first, so the other panel's later update must come through
        // the hub rather than an initial load.
        QTRY_VERIFY_WITH_TIMEOUT(!own.loading() && !other.loading(), 10000);
        QVERIFY(!ids(*other.pins()).contains(id));

        auto pinned = test::awaitTask(m_miraClient->services().messageActions().setPinned(m_general, id, true), 10000);
        // Both the awaited result and the value it holds must be true.
        QVERIFY(pinned && *pinned);
        QTRY_VERIFY_WITH_TIMEOUT(ids(*own.pins()).contains(id), 10000);
        // Deniz's open panel follows the hub's update.
        QTRY_VERIFY_WITH_TIMEOUT(ids(*other.pins()).contains(id), 10000);
        // The other user's row carries the message text as its excerpt and a non-empty time.
        const QJsonObject row = other.pins()->records().at(ids(*other.pins()).indexOf(id));
        QCOMPARE(row.value(u"excerpt").toString(), QStringLiteral("Pin me, the release checklist"));
        QVERIFY(!row.value(u"time").toString().isEmpty());

        auto unpinned = test::awaitTask(m_miraClient->services().messageActions().setPinned(m_general, id, false), 10000);
        QVERIFY(unpinned && *unpinned);
        QTRY_VERIFY_WITH_TIMEOUT(!ids(*own.pins()).contains(id), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!ids(*other.pins()).contains(id), 10000);

        // Choosing a pin jumps there and closes the panel.
        QVERIFY(test::awaitTask(m_miraClient->services().messageActions().setPinned(m_general, id, true), 10000));
        QTRY_VERIFY_WITH_TIMEOUT(ids(*other.pins()).contains(id), 10000);
        // Choosing a pin closes the panel and jumps the other client to the highlighted message.
        other.choose(id);
        QVERIFY(!other.isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(m_denizClient->model().rowOf(id) >= 0
                                     && m_denizClient->highlightedAt(m_denizClient->model().rowOf(id)),
                                 10000);
    }
};

QTEST_MAIN(TestChatPanelLive)
#include "test_chat_panel_live.moc"
