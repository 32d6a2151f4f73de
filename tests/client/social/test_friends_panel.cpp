// The friends panel's search timing and its friend actions, against a scripted service.
#include "../chat/scripted_transport.h"
#include "client/social/friends_panel.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;
using testing::ScriptedTransport;

namespace {

// Builds one search hit in the shape the panel reads: the username equals the id and the display
// name is its upper-case form. The friendship id defaults to an empty string for hits with no
// pending request.
QJsonObject result(const QString &userId, const QString &state, const QString &friendshipId = {})
{
    return QJsonObject{{"userId", userId}, {"username", userId}, {"displayName", userId.toUpper()},
                       {"status", "online"}, {"relationshipState", state}, {"friendshipId", friendshipId}};
}

// Holds the scripted transport and every store the panel is given. They are declared above `panel`
// so that they are constructed before it takes references to them.
struct Panel {
    ScriptedTransport rest;
    FriendsStore friends;
    WorkspaceStore workspace;
    ConversationStore conversations;
    SocialNavigationStore navigation;
    ToastStore toasts;
    // Collects each user id the panel asks to open a direct message with, so tests can check that
    // hand-off without real navigation.
    QStringList opened;
    FriendsPanel panel{FriendsPanelDependencies{rest, friends, workspace, conversations, navigation, toasts,
                                                [] { return QStringLiteral("me"); },
                                                [this](const QString &userId) { opened << userId; }}};

    // Counts sent search requests, whether answered or not, by exact path. The query text is not
    // part of the path; it is read separately through `query()`.
    qsizetype searches() const { return rest.paths().count(QStringLiteral("GET /friends/search")); }
};

} // namespace

class TestFriendsPanel : public QObject {
    Q_OBJECT
private slots:
    // Fewer than two characters after trimming never reach the service; two do, 240 ms
    // after the last change, once.
    void searchWaitsForTwoCharactersAndTheDebounce_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("state");
        QTest::newRow("one character") << QStringList{"a"} << 0 << "hint";
        // Trimming leaves a single character, so this row behaves like the bare one-character row.
        QTest::newRow("one character in blanks") << QStringList{"  a   "} << 0 << "hint";
        QTest::newRow("two characters") << QStringList{"ab"} << 1 << "loading";
        // Each edit restarts the debounce, so three quick edits send one request, and it carries
        // the last text.
        QTest::newRow("typing fast: one search") << QStringList{"ab", "abc", "abcd"} << 1 << "loading";
        // Falling back under two characters cancels the search that was already scheduled and
        // returns to the hint.
        QTest::newRow("back under two") << QStringList{"ab", "a"} << 0 << "hint";
    }
    void searchWaitsForTwoCharactersAndTheDebounce()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, calls);
        QFETCH(QString, state);
        Panel p;
        for (const QString &text : typed)
            p.panel.setQuery(text);
        // Half a debounce after the last edit nothing has been sent, which shows the timer does
        // not fire early.
        QTest::qWait(FriendsPanel::debounceMs / 2);
        QCOMPARE(p.searches(), 0);
        // The total wait is 1.5 × debounceMs, past the deadline. The state stays "loading" because
        // the transport answers only when told to.
        QTest::qWait(FriendsPanel::debounceMs);
        QCOMPARE(p.searches(), calls);
        QCOMPARE(p.panel.searchState(), state);
        if (calls > 0)
            QCOMPARE(p.rest.query(0, "q"), typed.last().trimmed());
    }

    // A newer query's answer wins even when the older one answers last.
    void staleAnswersAreDropped()
    {
        Panel p;
        p.panel.setQuery("de");
        QTRY_COMPARE(p.searches(), 1);
        p.panel.setQuery("deniz");
        QTRY_COMPARE(p.searches(), 2);
        // The newer request (index 1) is answered first and the older one (index 0) last.
        p.rest.answerJson(1, QJsonArray{result("deniz", "none")});
        p.rest.answerJson(0, QJsonArray{result("derya", "none"), result("demet", "none")});
        // The stale reply holds two hits, so a size of one shows it was discarded rather than
        // written over the newer result.
        QCOMPARE(p.friends.searchResults().size(), 1);
        QCOMPARE(p.panel.results()->records().first().value("userId").toString(), QStringLiteral("deniz"));
        QCOMPARE(p.panel.searchState(), QStringLiteral("results"));
    }

    void failedSearchShowsNoResults()
    {
        Panel p;
        p.panel.setQuery("zz");
        QTRY_COMPARE(p.searches(), 1);
        // A server error leads to the "empty" state rather than a separate error state.
        p.rest.fail(0, 500);
        QCOMPARE(p.panel.searchState(), QStringLiteral("empty"));
        QVERIFY(p.friends.searchResults().isEmpty());
    }

    // Accepting marks only its own button busy, refreshes the overview, searches again at
    // once and opens the direct message with the new friend.
    void acceptOpensTheDirectMessage()
    {
        Panel p;
        // Answers the overview refresh automatically, so accepting completes without a manual
        // reply. A null direct conversation id means no conversation exists yet.
        p.rest.automatic.insert("GET /friends",
                                ApiReply::success(QJsonObject{{"friends", QJsonArray{QJsonObject{
                                                                   {"userId", "bora"}, {"username", "bora"},
                                                                   {"displayName", "Bora"}, {"status", "online"},
                                                                   {"directConversationId", QJsonValue::Null}}}}}));
        p.panel.setQuery("bo");
        QTRY_COMPARE(p.searches(), 1);
        p.rest.answerJson(0, QJsonArray{result("bora", "incoming", "f-1")});
        p.panel.accept("f-1", "bora");
        // Busy keys take the form "action:friendshipId", so other rows' buttons stay usable.
        QCOMPARE(p.panel.running(), QStringList{"accept:f-1"});
        // The accept request is the newest one, so its index is taken right after the call.
        const qsizetype acceptIndex = p.rest.requests.size() - 1;
        QCOMPARE(p.rest.paths().last(), QStringLiteral("POST /friends/requests/f-1/accept"));
        p.rest.answer(acceptIndex, ApiReply::success(QJsonValue()));
        // Opening the direct message follows further asynchronous steps, hence the polling
        // comparison.
        QTRY_COMPARE(p.opened, QStringList{"bora"});
        QVERIFY(p.panel.running().isEmpty());
        // The search ran again without waiting for the debounce.
        QCOMPARE(p.searches(), 2);
        QCOMPARE(p.toasts.toasts().size(), 1);
    }

    void failedActionReportsAndStaysUsable()
    {
        Panel p;
        p.panel.sendRequest("kaan");
        p.rest.fail(0, 409, R"({"code":"friends.already_pending","message":"x"})");
        QVERIFY(p.panel.running().isEmpty());
        QCOMPARE(p.toasts.toasts().size(), 1);
        // The only request is the failed POST, so a failure triggers no refresh and no retry.
        QCOMPARE(p.rest.paths(), QStringList{"POST /friends/requests"});
    }
};

QTEST_GUILESS_MAIN(TestFriendsPanel)
#include "test_friends_panel.moc"
