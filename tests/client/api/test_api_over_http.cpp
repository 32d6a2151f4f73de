// The catalogue over the real REST client on loopback: what the service receives.
#include "client/api/invite_api.h"
#include "client/api/message_api.h"
#include "client/api/rest_client.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

struct Fixture : SessionFixture {
    RestClient client{session, apiBase};

    Fixture()
    {
        server.setHandler([](const RecordedRequest &) {
            return std::optional(ScriptedResponse::json(200, QJsonObject{{QStringLiteral("ok"), true}}));
        });
        // Signing in before any call makes every request here carry the session's bearer token.
        signIn(makeJwt(4102444800, QStringLiteral("token"))); // valid until 2100
    }
};

// True when the call finished in time and succeeded.
bool succeeded(QCoro::Task<ApiReply> call)
{
    // awaitTask gives an empty optional when the task never completed, so that is checked before
    // ok() is read through it.
    const std::optional<ApiReply> reply = awaitTask(std::move(call));
    return reply && reply->ok();
}

} // namespace

class TestApiOverHttp : public QObject {
    Q_OBJECT
private slots:
    void inviteCodesArriveAsOneSegment_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("plain") << "AbC123";
        // Each later row holds characters that would split, end or re-encode a path segment if
        // passed through raw.
        QTest::newRow("path, query and fragment marks") << "a/../b?c=1#d";
        QTest::newRow("percent and space") << "%2F x";
        QTest::newRow("unicode") << "çay";
    }
    void inviteCodesArriveAsOneSegment()
    {
        QFETCH(QString, code);
        Fixture f;
        QVERIFY(succeeded(inviteApi::join(f.client, code)));
        // A single join must produce exactly one request, whatever the code contains.
        QCOMPARE(f.server.requests().size(), 1);
        const RecordedRequest &request = f.server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        // The server sees the decoded path: the code, unchanged, between its neighbours.
        QCOMPARE(request.path, "/api/invites/" + code + "/join");
        // Since '?' and '#' inside the code are escaped into the path, nothing from the code may
        // appear as a query.
        QVERIFY(request.query.isEmpty());
    }

    void queryValuesAndDeleteBodiesArriveIntact()
    {
        Fixture f;
        // The search text holds '&', '=', a space and '#', which would break the query if not
        // encoded; the second field is sent as authorId, and the unset cursor must be left out.
        QVERIFY(succeeded(messageApi::search(f.client, "c1", {"a&b=c #1", QStringLiteral("u1")})));
        QVERIFY(succeeded(messageApi::removeReaction(f.client, "c1", "m1", ReactionKey::unicode("👍"))));
        QCOMPARE(f.server.requests().size(), 2);

        const RecordedRequest &search = f.server.requests().at(0);
        QCOMPARE(search.path, "/api/channels/c1/messages/search");
        QCOMPARE(search.query.queryItemValue("q", QUrl::FullyDecoded), "a&b=c #1");
        QCOMPARE(search.query.queryItemValue("authorId"), "u1");
        QVERIFY(!search.query.hasQueryItem("beforeMessageId"));

        const RecordedRequest &removal = f.server.requests().at(1);
        QCOMPARE(removal.method, QByteArray("DELETE"));
        QCOMPARE(removal.path, "/api/channels/c1/messages/m1/reactions/me");
        // Removing a unicode reaction sends its key in the DELETE body under unicodeEmoji; the
        // path ends in "reactions/me".
        QCOMPARE(removal.json().toObject(), (QJsonObject{{"unicodeEmoji", "👍"}}));
    }
};

QTEST_GUILESS_MAIN(TestApiOverHttp)
#include "test_api_over_http.moc"
