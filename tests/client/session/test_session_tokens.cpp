#include "client/state/auth_store.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

const QString refreshPath = QStringLiteral("/api/auth/refresh");

struct Fixture : SessionFixture {
    using SessionFixture::SessionFixture;
    int refreshes = 0;

    // Every refresh hands out a new pair whose access token lives for `lifetime` seconds.
    void answerRefreshes(double lifetime = 3600)
    {
        server.setHandler([this, lifetime](const RecordedRequest &request) -> std::optional<ScriptedResponse> {
            if (request.path != refreshPath)
                return ScriptedResponse{404, {}};
            ++refreshes;
            const QString n = QString::number(refreshes);
            return ScriptedResponse::json(
                200, makeAuthReply(jwtExpiringIn(lifetime, QStringLiteral("fresh-") + n), QStringLiteral("refresh-next-") + n,
                                   QStringLiteral("ada-") + n));
        });
    }
};

} // namespace

class TestSessionTokens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(FakeHttpServer().isListening()); }

    void storedValuesAreReadCleanly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read"); // empty: none

        QTest::newRow("plain") << QStringLiteral("abc.def.ghi") << QStringLiteral("abc.def.ghi");
        QTest::newRow("surrounding white space") << QStringLiteral("  abc.def.ghi\n") << QStringLiteral("abc.def.ghi");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only white space") << QStringLiteral(" \t\n") << QString();
    }
    void storedValuesAreReadCleanly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        Fixture f;
        f.secrets.set(QStringLiteral("accessToken"), stored);
        f.secrets.set(QStringLiteral("refreshToken"), stored);
        QCOMPARE(f.session.readAccessToken().value_or(QString()), read);
        QCOMPARE(f.session.readRefreshToken().value_or(QString()), read);
        QCOMPARE(f.session.readAccessToken().has_value(), !read.isEmpty());
    }

    void storedUserMustBeAnObject_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("readable");
        QTest::newRow("object") << QStringLiteral(R"({"id":"u1"})") << true;
        QTest::newRow("array") << QStringLiteral("[1]") << false;
        QTest::newRow("text") << QStringLiteral("\"u1\"") << false;
        QTest::newRow("broken") << QStringLiteral("{\"id\":") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void storedUserMustBeAnObject()
    {
        QFETCH(QString, stored);
        QFETCH(bool, readable);
        Fixture f;
        f.storage.set(QStringLiteral("user"), stored);
        QCOMPARE(f.session.readUser().has_value(), readable);
    }

    void storeSessionWritesEverythingBeforeAnnouncing()
    {
        Fixture f;
        QJsonObject announced;
        bool storedWhenAnnounced = false;
        connect(&f.session, &SessionTokens::sessionStored, this, [&](const QJsonObject &user) {
            announced = user;
            storedWhenAnnounced = f.session.readAccessToken() == QStringLiteral("access-1") &&
                                  f.session.readRefreshToken() == QStringLiteral("refresh-1") &&
                                  f.session.readUser() == user;
        });
        f.session.storeSession(makeAuthReply(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        QCOMPARE(announced.value(QStringLiteral("username")).toString(), QStringLiteral("ada"));
        QVERIFY(storedWhenAnnounced);
    }

    // Signing out while a refresh is on its way: its reply must not sign the user back in
    // nor leave tokens for the next launch.
    void signOutDuringRefreshStaysSignedOut()
    {
        Fixture f;
        AuthStore auth(f.session, f.storage);
        f.signIn(jwtExpiringIn(10));
        auth.initFromStorage();
        QVERIFY(auth.isAuthenticated());
        f.server.setHandler([](const RecordedRequest &) { return std::optional<ScriptedResponse>(); });
        auto refresh = f.session.getValidAccessToken();
        QTRY_COMPARE(f.server.requestsTo(refreshPath).size(), 1);

        QVERIFY(awaitTask(auth.logout()));
        f.server.answerHeld(ScriptedResponse::json(
            200, makeAuthReply(jwtExpiringIn(3600, QStringLiteral("late")), QStringLiteral("refresh-late"))));
        const auto token = awaitTask(std::move(refresh));
        QVERIFY(token.has_value());
        QVERIFY(!token->has_value());
        QTest::qWait(20);
        QVERIFY(!auth.isAuthenticated());
        QVERIFY(!auth.user());
        QVERIFY(!f.secrets.get(QStringLiteral("accessToken")));
        QVERIFY(!f.secrets.get(QStringLiteral("refreshToken")));
        QVERIFY(!f.storage.get(QStringLiteral("user")));

        // A refresh of the next session is its own, not the ended one's.
        f.answerRefreshes();
        f.signIn(jwtExpiringIn(10), QStringLiteral("refresh-2"));
        QVERIFY(awaitTask(f.session.refreshSession()).value().has_value());
        QCOMPARE(f.server.requestsTo(refreshPath).last().json().toObject().value(QStringLiteral("token")).toString(),
                 QStringLiteral("refresh-2"));
    }

    void clearStoredSessionRemovesSessionKeysOnly()
    {
        Fixture f;
        f.signIn(QStringLiteral("access-1"));
        f.perRun.set(QStringLiteral("mirvane.voice.resume"), QStringLiteral("{\"channelId\":\"c\"}"));
        f.storage.set(QStringLiteral("mirvane-settings"), QStringLiteral("{}"));
        f.storage.set(QStringLiteral("presencePreference"), QStringLiteral("dnd"));

        f.session.clearStoredSession();
        QVERIFY(!f.secrets.get(QStringLiteral("accessToken")));
        QVERIFY(!f.secrets.get(QStringLiteral("refreshToken")));
        QVERIFY(!f.storage.get(QStringLiteral("user")));
        QVERIFY(!f.perRun.get(QStringLiteral("mirvane.voice.resume")));
        QVERIFY(f.storage.get(QStringLiteral("mirvane-settings")));
        QVERIFY(f.storage.get(QStringLiteral("presencePreference")));
    }

    // Whether getValidAccessToken refreshes, for tokens relative to a fixed clock.
    void refreshesOnlyWhenExpiring_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<double>("minValidity");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("refreshes");

        const double now = 1800000000;
        QTest::newRow("exactly 60 s ahead, default validity") << makeJwt(now + 60) << 60.0 << false << true;
        QTest::newRow("61 s ahead, default validity") << makeJwt(now + 61) << 60.0 << false << false;
        QTest::newRow("30 s ahead, 30 s validity") << makeJwt(now + 30) << 30.0 << false << true;
        QTest::newRow("no exp") << makeJwt(std::nullopt) << 60.0 << false << false;
        QTest::newRow("payload not base64url json") << QStringLiteral("head.%%%.sig") << 60.0 << false << false;
        QTest::newRow("opaque text") << QStringLiteral("opaque") << 60.0 << false << false;
        QTest::newRow("forced, far from expiry") << makeJwt(now + 3600) << 60.0 << true << true;
    }
    void refreshesOnlyWhenExpiring()
    {
        QFETCH(QString, token);
        QFETCH(double, minValidity);
        QFETCH(bool, force);
        QFETCH(bool, refreshes);
        Fixture f;
        f.session.setClock([] { return 1800000000.0; });
        f.answerRefreshes();
        f.signIn(token);

        TokenOptions options;
        options.minValiditySeconds = minValidity;
        options.forceRefresh = force;
        const auto result = awaitTask(f.session.getValidAccessToken(options));
        QVERIFY(result.has_value());
        QVERIFY(result->has_value());
        QCOMPARE(f.refreshes, refreshes ? 1 : 0);
        if (refreshes) {
            QCOMPARE(**result, f.session.readAccessToken().value());
            QVERIFY(**result != token);
            const auto sent = f.server.requestsTo(refreshPath);
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0].method, QByteArray("POST"));
            QCOMPARE(sent[0].json().toObject(), QJsonObject({{QStringLiteral("token"), QStringLiteral("refresh-1")}}));
            QVERIFY(!sent[0].hasHeader("Authorization"));
            QCOMPARE(f.session.readRefreshToken(), QStringLiteral("refresh-next-1"));
            QCOMPARE(f.session.readUser()->value(QStringLiteral("username")).toString(), QStringLiteral("ada-1"));
        } else {
            QCOMPARE(**result, token);
            QVERIFY(f.server.requests().isEmpty());
        }
    }

    void noAccessTokenMeansNoneAndNothingSent()
    {
        Fixture f;
        f.answerRefreshes();
        f.secrets.set(QStringLiteral("refreshToken"), QStringLiteral("refresh-1"));
        TokenOptions forced;
        forced.forceRefresh = true;
        const auto result = awaitTask(f.session.getValidAccessToken(forced));
        QVERIFY(result.has_value());
        QVERIFY(!result->has_value());
        QVERIFY(f.server.requests().isEmpty());
    }

    void noRefreshTokenMeansNoRequest()
    {
        Fixture f;
        f.answerRefreshes();
        f.secrets.set(QStringLiteral("accessToken"), jwtExpiringIn(10));
        RefreshOptions restart;
        restart.restartRealtime = true;
        const auto result = awaitTask(f.session.refreshSession(restart));
        QVERIFY(result.has_value() && !result->has_value());
        QVERIFY(f.server.requests().isEmpty());
        QCOMPARE(f.restarts, 0);
    }

    void failedRefreshKeepsTheStoredSession_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("refused") << 401 << QByteArray(R"({"code":"auth.invalid_refresh_token"})");
        QTest::newRow("server error") << 500 << QByteArray("oops");
        QTest::newRow("success without tokens") << 200 << QByteArray(R"({"user":{"id":"u"}})");
        QTest::newRow("success with empty token") << 200 << QByteArray(R"({"accessToken":"","refreshToken":"r","user":{}})");
        QTest::newRow("success, not an object") << 200 << QByteArray("[1,2]");
        QTest::newRow("success, not json") << 200 << QByteArray("<html>");
        QTest::newRow("no reply") << 0 << QByteArray();
    }
    void failedRefreshKeepsTheStoredSession()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f(status == 0 ? deadApiBase() : QString());
        f.server.setHandler([&](const RecordedRequest &) { return ScriptedResponse{status, body}; });
        f.signIn(QStringLiteral("access-1"));

        RefreshOptions restart;
        restart.restartRealtime = true;
        const auto result = awaitTask(f.session.refreshSession(restart));
        QVERIFY(result.has_value() && !result->has_value());
        QCOMPARE(f.session.readAccessToken(), QStringLiteral("access-1"));
        QCOMPARE(f.session.readRefreshToken(), QStringLiteral("refresh-1"));
        QVERIFY(f.session.readUser().has_value());
        QVERIFY(!f.session.isRefreshing());
        QCOMPARE(f.restarts, 0);

        if (status != 0) {
            QCOMPARE(f.server.requests().size(), 1);
            // The failure dropped the restart wish: the next refresh alone does not restart.
            f.answerRefreshes();
            QVERIFY(awaitTask(f.session.refreshSession())->has_value());
            QCOMPARE(f.restarts, 0);
        }
    }

    void concurrentCallersShareOneRefresh()
    {
        Fixture f;
        f.answerRefreshes();
        f.signIn(jwtExpiringIn(30));

        RefreshOptions quiet;
        RefreshOptions restart;
        restart.restartRealtime = true;
        auto first = f.session.refreshSession(quiet);
        auto second = f.session.refreshSession(restart);
        QVERIFY(f.session.isRefreshing());
        const auto a = awaitTask(std::move(first));
        const auto b = awaitTask(std::move(second));
        QVERIFY(a && a->has_value() && b && b->has_value());
        QCOMPARE(**a, **b);
        QCOMPARE(f.refreshes, 1);
        QCOMPARE(f.restarts, 1);

        // The wish was consumed: the next refresh alone does not restart the hub.
        QVERIFY(awaitTask(f.session.refreshSession(quiet))->has_value());
        QCOMPARE(f.refreshes, 2);
        QCOMPARE(f.restarts, 1);
    }

    // The service hands out tokens that live less than the 60 s the restarted hub asks
    // for, so the restart itself needs another refresh: it must not wait on the first.
    void hubRestartAskingForATokenDoesNotWaitOnItsRefresh()
    {
        Fixture f;
        f.answerRefreshes(20);
        f.signIn(jwtExpiringIn(20));
        std::optional<QString> restartToken;
        SessionHooks hooks;
        hooks.restartRealtime = [&]() -> QCoro::Task<void> {
            ++f.restarts;
            restartToken = co_await f.session.getValidAccessToken();
        };
        f.session.setHooks(hooks);

        RefreshOptions restart;
        restart.restartRealtime = true;
        const auto result = awaitTask(f.session.refreshSession(restart), 3000);
        QVERIFY2(result.has_value(), "the refresh waited on the hub restart it triggered");
        QVERIFY(result->has_value());
        QCOMPARE(f.restarts, 1);
        QCOMPARE(f.refreshes, 2);
        QCOMPARE(restartToken, f.session.readAccessToken());
        QVERIFY(!f.session.isRefreshing());
    }

    void failingHubRestartStillYieldsTheReply()
    {
        Fixture f;
        f.answerRefreshes();
        f.signIn(jwtExpiringIn(10));
        SessionHooks hooks;
        hooks.restartRealtime = []() -> QCoro::Task<void> {
            throw std::runtime_error("hub unreachable");
            co_return;
        };
        f.session.setHooks(hooks);
        RefreshOptions restart;
        restart.restartRealtime = true;
        const auto result = awaitTask(f.session.refreshSession(restart));
        QVERIFY(result && result->has_value());
    }
};

QTEST_GUILESS_MAIN(TestSessionTokens)
#include "test_session_tokens.moc"
