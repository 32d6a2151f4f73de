/*
 * Tests the REST client's session handling against a scripted loopback server. Covered: bearer
 * tokens on requests, one shared refresh when a token is near expiry or refused with 401, ending
 * the session on a refused refresh or a platform-wide ban, and ignoring late replies of a replaced
 * session. Also covered: replies of any shape, cancellation and authorizedFetch. The fixture sends
 * the refresh path to its own branch, which counts refreshes and hands out a fresh token, and
 * every other path to the replaceable api handler. Tests check what the server recorded and the
 * SessionFixture counters such as restarts, stops and reloads.
 */
#include "client/api/rest_client.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

// The server records full paths with the /api prefix, while ApiRequest paths are written without
// it and gain it from apiBase, as the sent path checks below show.
const QString refreshPath = QStringLiteral("/api/auth/refresh");

// The request has no body, query or cancel signal, so only the method and path are set.
ApiRequest get(const QString &path)
{
    ApiRequest request;
    request.method = "GET";
    request.path = path;
    return request;
}

struct Fixture : SessionFixture {
    RestClient client;
    // Counts only refresh requests that reach this fixture's handler; a test that installs its own
    // handler has to count them itself.
    int refreshes = 0;
    // Any value but 200 makes the refresh answer with that status and an invalid refresh token
    // code instead of new tokens.
    int refreshStatus = 200;
    // Answers every call except the refresh; the default succeeds with {"ok":true}.
    RequestHandler api = [](const RecordedRequest &) {
        return std::optional(ScriptedResponse::json(200, QJsonObject{{QStringLiteral("ok"), true}}));
    };

    // The base class is built first, so session and apiBase exist when client is bound to them; an
    // empty override keeps the base's default apiBase.
    explicit Fixture(const QString &apiBaseOverride = {}) : SessionFixture(apiBaseOverride), client(session, apiBase)
    {
        // The handler captures this and calls api on each request, so assigning f.api after
        // construction changes the answers for every path except the refresh.
        server.setHandler([this](const RecordedRequest &request) -> std::optional<ScriptedResponse> {
            if (request.path != refreshPath)
                return api(request);
            ++refreshes;
            if (refreshStatus != 200)
                return ScriptedResponse{refreshStatus, R"({"code":"auth.invalid_refresh_token"})"};
            // Every successful refresh returns freshToken with the refresh token "refresh-2", so
            // tests can compare Authorization headers against freshToken().
            return ScriptedResponse::json(200, makeAuthReply(freshToken(), QStringLiteral("refresh-2")));
        });
    }

    QString freshToken() const { return makeJwt(4102444800, QStringLiteral("fresh")); } // year 2100

    // The default token is long-lived, so calls are sent without refreshing first unless a test
    // passes an expiring one.
    void signIn(const QString &access = makeJwt(4102444800, QStringLiteral("old"))) { SessionFixture::signIn(access); }
    ApiReply send(ApiRequest request)
    {
        // qFatal stops the whole run instead of failing one row, since a call that never finished
        // leaves no reply to check.
        auto reply = awaitTask(client.send(std::move(request)));
        if (!reply)
            qFatal("REST call did not finish");
        return *reply;
    }
};

// The exact Authorization header bytes the client is expected to send for a token.
QByteArray bearer(const QString &token) { return "Bearer " + token.toUtf8(); }

// 401 for every token except the fresh one.
RequestHandler acceptOnly(const QString &token)
{
    // The token is captured by value, so the handler stays valid after acceptOnly returns and
    // outlives the temporary argument.
    return [token](const RecordedRequest &request) -> std::optional<ScriptedResponse> {
        if (request.header("Authorization") == bearer(token))
            return ScriptedResponse::json(200, QJsonObject{{QStringLiteral("ok"), true}});
        // As services answer a refused bearer token.
        return ScriptedResponse{401, {}, "application/json", {{"WWW-Authenticate", R"(Bearer error="invalid_token")"}}};
    };
}

} // namespace

class TestRestClient : public QObject {
    Q_OBJECT
private slots:
    void tenConcurrentCallsShareOneRefresh()
    {
        Fixture f;
        // A token close to expiry makes the calls refresh before they are sent, instead of after a
        // 401.
        f.signIn(jwtExpiringIn(30));
        std::vector<QCoro::Task<ApiReply>> calls;
        for (int i = 0; i < 10; ++i)
            calls.push_back(f.client.send(get(QStringLiteral("/servers/%1").arg(i))));
        for (auto &call : calls) {
            const auto reply = awaitTask(std::move(call));
            QVERIFY(reply && reply->ok());
        }
        // One refresh for ten calls shows they wait on a shared refresh; restarts stays 0 here,
        // whereas the refresh after a 401 below raises it to 1.
        QCOMPARE(f.refreshes, 1);
        QCOMPARE(f.restarts, 0);
        const auto &sent = f.server.requests();
        // Ten API requests plus the single refresh request make eleven.
        QCOMPARE(sent.size(), 11);
        for (const auto &request : sent) {
            if (request.path != refreshPath)
                QCOMPARE(request.header("Authorization"), bearer(f.freshToken()));
        }
    }

    void requestCarriesTokenAndJson()
    {
        Fixture f;
        f.signIn();
        ApiRequest request;
        request.method = "DELETE";
        request.path = QStringLiteral("/channels/c1/messages/m1/reactions");
        request.body = QJsonObject{{QStringLiteral("emoji"), QStringLiteral("👍")}};
        // The q value mixes '+', a space, '&', '=', '/', a non-ASCII letter and '%', each of which
        // must survive encoding; "before" has no value at all.
        request.query = {{QStringLiteral("q"), QStringLiteral("a+b &c=d/é%")},
                         {QStringLiteral("before"), std::nullopt},
                         {QStringLiteral("limit"), QStringLiteral("50")}};
        QVERIFY(f.send(request).ok());

        const auto sent = f.server.requests().value(0);
        QCOMPARE(sent.method, QByteArray("DELETE"));
        QCOMPARE(sent.path, QStringLiteral("/api/channels/c1/messages/m1/reactions"));
        // A DELETE still carries its JSON body, with Content-Type set to application/json.
        QCOMPARE(sent.json().toObject(), request.body->toObject());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("Authorization"), bearer(f.session.readAccessToken().value()));
        QCOMPARE(sent.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a+b &c=d/é%"));
        QCOMPARE(sent.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("50"));
        // A query entry with nullopt is left out entirely, so of three entries only q and limit
        // are sent.
        QVERIFY(!sent.query.hasQueryItem(QStringLiteral("before")));
        QCOMPARE(sent.query.queryItems().size(), 2);
    }

    void noSessionSendsNoAuthorization()
    {
        Fixture f;
        ApiRequest login;
        login.method = "POST";
        login.path = QStringLiteral("/auth/login");
        login.body = QJsonObject{{QStringLiteral("identifier"), QStringLiteral("ada")}};
        QVERIFY(f.send(login).ok());
        // With nobody signed in the client sends no Authorization header at all, not an empty
        // bearer.
        QVERIFY(!f.server.requests().value(0).hasHeader("Authorization"));
    }

    void unauthorizedIsRefreshedAndRepeatedOnce()
    {
        Fixture f;
        f.signIn();
        // Only the fresh token is accepted, so the first send with the old token gets a 401 and
        // forces a refresh.
        f.api = acceptOnly(f.freshToken());
        const ApiReply reply = f.send(get(QStringLiteral("/users/me")));
        QVERIFY(reply.ok());
        QCOMPARE(reply.body.toObject().value(QStringLiteral("ok")), QJsonValue(true));
        // Two sends reach the endpoint: the refused one and the repeat carrying the fresh token.
        QCOMPARE(f.server.requestsTo(QStringLiteral("/api/users/me")).size(), 2);
        QCOMPARE(f.refreshes, 1);
        QCOMPARE(f.restarts, 1);
        // The refreshed token replaces the old one in the session.
        QCOMPARE(f.session.readAccessToken(), f.freshToken());
    }

    void secondUnauthorizedReachesTheCaller()
    {
        Fixture f;
        f.signIn();
        // Every call is refused, even with the fresh token, to show the call is repeated only
        // once.
        f.api = [](const RecordedRequest &) {
            return std::optional(ScriptedResponse{401, R"({"code":"auth.unauthorized"})"});
        };
        const ApiReply reply = f.send(get(QStringLiteral("/users/me")));
        QVERIFY(!reply.ok());
        QCOMPARE(reply.error->status, 401);
        QCOMPARE(reply.error->code, QStringLiteral("auth.unauthorized"));
        // A 401 on the repeat reaches the caller as an ordinary error: the session is still stored
        // and no reload happens.
        QVERIFY(!reply.error->sessionEnded);
        QCOMPARE(f.server.requestsTo(QStringLiteral("/api/users/me")).size(), 2);
        QCOMPARE(f.refreshes, 1);
        QCOMPARE(f.reloads, 0);
        QVERIFY(f.sessionStored());
    }

    void failedRefreshEndsTheSession()
    {
        Fixture f;
        f.signIn();
        // A per-run entry is planted so the test can check that ending the session clears per-run
        // state too.
        f.perRun.set(QStringLiteral("mirvane.voice.resume"), QStringLiteral("{}"));
        f.refreshStatus = 401;
        f.api = acceptOnly(f.freshToken());
        const ApiReply reply = f.send(get(QStringLiteral("/users/me")));
        QVERIFY(!reply.ok());
        QVERIFY(reply.error->sessionEnded);
        // Only the first send reaches the endpoint; with the refresh refused, the call is not
        // repeated.
        QCOMPARE(f.server.requestsTo(QStringLiteral("/api/users/me")).size(), 1);
        QCOMPARE(f.stops, 1);
        QCOMPARE(f.reloads, 1);
        // Ending the session removes both tokens from secrets and the stored user from storage.
        QVERIFY(!f.secrets.get(QStringLiteral("accessToken")));
        QVERIFY(!f.secrets.get(QStringLiteral("refreshToken")));
        QVERIFY(!f.storage.get(QStringLiteral("user")));
        QVERIFY(!f.perRun.get(QStringLiteral("mirvane.voice.resume")));
    }

    void unauthorizedWithoutSessionReachesTheCaller()
    {
        Fixture f;
        // Without a session a 401, such as wrong credentials on login, is a plain reply: no
        // refresh is tried and nothing stops or reloads.
        f.api = [](const RecordedRequest &) {
            return std::optional(ScriptedResponse{401, R"({"code":"auth.invalid_credentials"})"});
        };
        ApiRequest login;
        login.method = "POST";
        login.path = QStringLiteral("/auth/login");
        login.body = QJsonObject{{QStringLiteral("identifier"), QStringLiteral("ada")}, {QStringLiteral("password"), QStringLiteral("wrong")}};
        const ApiReply reply = f.send(login);
        QCOMPARE(reply.error->status, 401);
        QCOMPARE(reply.error->code, QStringLiteral("auth.invalid_credentials"));
        QVERIFY(!reply.error->sessionEnded);
        // Only the login request is recorded, so no refresh was sent.
        QCOMPARE(f.server.requests().size(), 1);
        QCOMPARE(f.reloads, 0);
        QCOMPARE(f.stops, 0);
    }

    void unauthorizedRefreshCallStartsNoRefresh()
    {
        Fixture f;
        f.signIn();
        f.refreshStatus = 401;
        ApiRequest refresh;
        refresh.method = "POST";
        refresh.path = QStringLiteral("/auth/refresh");
        refresh.body = QJsonObject{{QStringLiteral("token"), QStringLiteral("refresh-1")}};
        const ApiReply reply = f.send(refresh);
        QCOMPARE(reply.error->status, 401);
        // A 401 on the refresh call itself starts no second refresh, and the session is kept.
        QCOMPARE(f.refreshes, 1); // the call itself, nothing more
        QCOMPARE(f.reloads, 0);
        QVERIFY(f.sessionStored());
    }

    // Signed out (and in again) while a call or its refresh was on its way: the late
    // reply neither signs the old session back in nor ends the new one.
    void lateRepliesOfAnEndedSession_data()
    {
        QTest::addColumn<QString>("heldPath");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // staleAuth is a well-formed refresh reply for the old session, so only the client's
        // session check can keep its tokens out.
        const QByteArray staleAuth =
            QJsonDocument(makeAuthReply(makeJwt(4102444800, QStringLiteral("stale")), QStringLiteral("refresh-stale")))
                .toJson(QJsonDocument::Compact);
        // The three rows hold, in turn, the refresh, a call later answered with a platform-wide
        // ban, and a call later answered with 401.
        QTest::newRow("token refresh") << refreshPath << 200 << staleAuth;
        QTest::newRow("platform-wide ban")
            << QStringLiteral("/api/servers") << 403 << QByteArray(R"({"message":"Your account is banned platform-wide."})");
        QTest::newRow("unauthorized") << QStringLiteral("/api/servers") << 401 << QByteArray();
    }
    void lateRepliesOfAnEndedSession()
    {
        QFETCH(QString, heldPath);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        // An expiring token makes the call refresh first.
        f.signIn(heldPath == refreshPath ? jwtExpiringIn(10, QStringLiteral("soon")) : makeJwt(4102444800));
        f.server.setHandler([&](const RecordedRequest &request) -> std::optional<ScriptedResponse> {
            // Returning nullopt leaves the request open until answerHeld answers it below.
            if (request.path == heldPath)
                return std::nullopt;
            if (request.path == refreshPath)
                ++f.refreshes;
            return ScriptedResponse::json(200, QJsonObject{{QStringLiteral("ok"), true}});
        });
        auto call = f.client.send(get(QStringLiteral("/servers")));
        // QTRY_COMPARE waits until the held request has reached the server, so the sign-out
        // happens while its reply is pending.
        QTRY_COMPARE(f.server.requestsTo(heldPath).size(), 1);

        f.session.clearStoredSession(); // signed out ...
        const QString next = makeJwt(4102444800, QStringLiteral("next"));
        // The base signIn is called directly because it takes a refresh token, which the fixture's
        // own signIn does not.
        f.SessionFixture::signIn(next, QStringLiteral("refresh-next")); // ... and in again
        f.server.answerHeld(ScriptedResponse{status, body});

        const auto reply = awaitTask(std::move(call));
        QVERIFY(reply.has_value());
        QVERIFY(!reply->ok());
        // The late reply ends the old call with sessionEnded set, while the new session's tokens
        // are left as they are.
        QVERIFY(reply->error->sessionEnded);
        QCOMPARE(f.session.readAccessToken(), std::optional<QString>(next));
        QCOMPARE(f.session.readRefreshToken(), std::optional<QString>(QStringLiteral("refresh-next")));
        // The held request returns before the count, so 0 means no further refresh was sent,
        // neither after the 401 nor after the stale refresh.
        QCOMPARE(f.refreshes, 0);
        QCOMPARE(f.stops, 0);
        QCOMPARE(f.reloads, 0);
        // The old call is not sent again under the new session.
        QCOMPARE(f.server.requestsTo(QStringLiteral("/api/servers")).size(), heldPath == refreshPath ? 0 : 1);
    }

    void forbidden_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("endsSession");

        // A ban message ends the session in either language; other 403s, a message that is not
        // text, or a body that is not a JSON object do not, even when they contain the phrase.
        QTest::newRow("english phrase") << QByteArray(R"({"code":"auth.banned","message":"Your account is banned platform-wide."})") << true;
        QTest::newRow("turkish phrase") << QByteArray(R"({"message":"Hesabınız platform genelinde askıya alındı."})") << true;
        QTest::newRow("other restriction") << QByteArray(R"({"code":"servers.forbidden","message":"Not allowed in this server"})") << false;
        QTest::newRow("message not text") << QByteArray(R"({"message":["platform-wide"]})") << false;
        QTest::newRow("body not an object") << QByteArray(R"(["platform-wide"])") << false;
        QTest::newRow("body not json") << QByteArray("platform-wide") << false;
    }
    void forbidden()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, endsSession);
        Fixture f;
        f.signIn();
        f.api = [body](const RecordedRequest &) { return std::optional(ScriptedResponse{403, body}); };
        const ApiReply reply = f.send(get(QStringLiteral("/servers")));
        QVERIFY(!reply.ok());
        QCOMPARE(reply.error->status, 403);
        // sessionEnded stays false even for a ban; the ban shows instead in the cleared session,
        // one stop and one reload.
        QVERIFY(!reply.error->sessionEnded);
        QCOMPARE(f.sessionStored(), !endsSession);
        QCOMPARE(f.stops, endsSession ? 1 : 0);
        QCOMPARE(f.reloads, endsSession ? 1 : 0);
        // A 403 never starts a refresh, whether or not it ends the session.
        QCOMPARE(f.refreshes, 0);
    }

    void repliesOfAnyShape_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonValue>("value"); // success body, or error body when failed

        QTest::newRow("object") << 200 << QByteArray(R"({"id":"s1"})") << QJsonValue(QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")}});
        QTest::newRow("array") << 200 << QByteArray("[1,2]") << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("scalar") << 200 << QByteArray("true") << QJsonValue(true);
        // An empty 204 body reads as Undefined, not as null.
        QTest::newRow("empty") << 204 << QByteArray() << QJsonValue(QJsonValue::Undefined);
        // Broken JSON in a success reply still counts as ok, with an Undefined body; trailing
        // content after one value counts as broken too.
        QTest::newRow("broken json") << 200 << QByteArray(R"({"id":)") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("two documents") << 200 << QByteArray("1],[2") << QJsonValue(QJsonValue::Undefined);
        // For an error status, broken JSON gives a null body (QJsonValue()) rather than the
        // Undefined of a success row.
        QTest::newRow("error, broken json") << 500 << QByteArray("{oops") << QJsonValue();
        QTest::newRow("error, array") << 404 << QByteArray(R"([{"code":"x"}])") << QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("x")}}});
        // Members of the wrong type stay in error->body but are not read into code, message or
        // metadata.
        QTest::newRow("error, wrong member types") << 409 << QByteArray(R"({"code":5,"message":{},"metadata":"m"})")
                                                   << QJsonValue(QJsonObject{{QStringLiteral("code"), 5}, {QStringLiteral("message"), QJsonObject{}}, {QStringLiteral("metadata"), QStringLiteral("m")}});
    }
    void repliesOfAnyShape()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QJsonValue, value);
        Fixture f;
        f.signIn();
        f.api = [status, body](const RecordedRequest &) { return std::optional(ScriptedResponse{status, body}); };
        const ApiReply reply = f.send(get(QStringLiteral("/servers")));
        // Success is decided by the status alone, below 300, whatever the body holds.
        QCOMPARE(reply.ok(), status < 300);
        if (reply.ok()) {
            QCOMPARE(reply.body, value);
        } else {
            QCOMPARE(reply.error->status, status);
            QCOMPARE(reply.error->body, value);
            QVERIFY(!reply.error->code && !reply.error->message && !reply.error->metadata);
        }
    }

    void errorFieldsAreRead()
    {
        Fixture f;
        // No signIn here, so the error fields are read from the reply to an anonymous call.
        f.api = [](const RecordedRequest &) {
            return std::optional(ScriptedResponse{
                409, R"({"code":"invites.already_member","message":"m","metadata":{"serverName":"Lab"}})"});
        };
        const ApiReply reply = f.send(get(QStringLiteral("/invites/abc")));
        QCOMPARE(reply.error->code, QStringLiteral("invites.already_member"));
        QCOMPARE(reply.error->message, QStringLiteral("m"));
        QCOMPARE(reply.error->metadata->value(QStringLiteral("serverName")).toString(), QStringLiteral("Lab"));
    }

    void noReplyIsANetworkError()
    {
        // deadApiBase gives an address where no reply arrives, so the error records neither a
        // received reply nor a cancellation.
        Fixture f(deadApiBase());
        const ApiReply reply = f.send(get(QStringLiteral("/servers")));
        QVERIFY(!reply.ok());
        QVERIFY(!reply.error->receivedReply());
        QVERIFY(!reply.error->cancelled);
    }

    void cancellationAbandonsTheCall()
    {
        Fixture f;
        f.signIn();
        f.api = [](const RecordedRequest &) { return std::optional<ScriptedResponse>(); }; // never answers
        ApiRequest request = get(QStringLiteral("/links/preview"));
        request.cancel = std::make_shared<CancelSignal>();
        auto call = f.client.send(request);
        // The wait makes sure the request is in flight, so the cancel hits a pending call rather
        // than one not yet sent.
        QTRY_COMPARE(f.server.requests().size(), 1);
        request.cancel->cancel();
        const auto reply = awaitTask(std::move(call));
        QVERIFY(reply.has_value());
        QVERIFY(reply->error && reply->error->cancelled);

        // Already cancelled: nothing is sent.
        f.server.clearRequests();
        // The same request, whose signal has already fired, is sent again; it fails as cancelled
        // before anything reaches the server.
        const ApiReply again = f.send(request);
        QVERIFY(again.error && again.error->cancelled);
        QVERIFY(f.server.requests().isEmpty());
    }

    void authorizedFetch_data()
    {
        QTest::addColumn<bool>("retryUnauthorized");
        QTest::addColumn<int>("refreshStatus");
        QTest::addColumn<int>("finalStatus");
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("refreshes");

        // With retry, the old token's 401 leads to a refresh and a second send; a refused refresh
        // returns its 401 after one send; without retry the first 401 is returned and nothing is
        // refreshed.
        QTest::newRow("retry, refresh works") << true << 200 << 200 << 2 << 1;
        QTest::newRow("retry, refresh refused") << true << 401 << 401 << 1 << 1;
        QTest::newRow("no retry") << false << 200 << 401 << 1 << 0;
    }
    void authorizedFetch()
    {
        QFETCH(bool, retryUnauthorized);
        QFETCH(int, refreshStatus);
        QFETCH(int, finalStatus);
        QFETCH(int, sends);
        QFETCH(int, refreshes);
        Fixture f;
        f.signIn();
        f.refreshStatus = refreshStatus;
        f.api = acceptOnly(f.freshToken());

        FetchRequest request;
        request.method = "PATCH";
        // The caller's own authorization header is written in lower case, to check that the
        // session's token replaces it regardless of case.
        request.headers = {{"Content-Type", "application/json"}, {"authorization", "Bearer caller"}};
        request.body = R"({"status":"idle"})";
        FetchOptions options;
        options.retryUnauthorized = retryUnauthorized;
        const auto reply = awaitTask(f.client.authorizedFetch(QUrl(f.server.baseUrl() + QStringLiteral("/api/users/me")), request, options));
        // The outer optional means the task finished and the inner one means a fetch was made;
        // both must hold here.
        QVERIFY(reply && reply->has_value());
        QCOMPARE((*reply)->status, finalStatus);

        const auto sent = f.server.requestsTo(QStringLiteral("/api/users/me"));
        QCOMPARE(sent.size(), sends);
        QCOMPARE(f.refreshes, refreshes);
        QCOMPARE(sent[0].method, QByteArray("PATCH"));
        QCOMPARE(sent[0].body, request.body);
        QVERIFY(sent[0].header("Authorization") != "Bearer caller");
        // restarts rises only in the row where the refresh succeeded; a refused refresh in
        // authorizedFetch leaves the session stored.
        QCOMPARE(f.restarts, finalStatus == 200 ? 1 : 0);
        // It never ends the session.
        QVERIFY(f.sessionStored());
        QCOMPARE(f.reloads, 0);
    }

    void authorizedFetchWithoutTokenSendsNothing()
    {
        Fixture f;
        // Without a stored token the fetch returns an empty inner optional and sends nothing.
        const auto reply = awaitTask(f.client.authorizedFetch(QUrl(f.server.baseUrl() + QStringLiteral("/api/friends")), FetchRequest{}));
        QVERIFY(reply.has_value());
        QVERIFY(!reply->has_value());
        QVERIFY(f.server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRestClient)
#include "test_rest_client.moc"
