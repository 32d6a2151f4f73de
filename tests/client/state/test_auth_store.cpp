/*
 * Tests AuthStore against in-memory key-value storages, so each case can seed or inspect the
 * stored user record and the tokens directly. Fixture wires three MemoryKeyValueStorage instances
 * into SessionTokens and shares the plain storage with AuthStore. The cases cover restoring a
 * session at start-up, filling defaults into a restored user, signing in with setAuth, merging
 * profile patches with updateUser, and logout running the sign-out steps in a fixed order even
 * when one throws. The data rows show that a stored session counts as signed in only when a user
 * that parses as a JSON object and an access token are both present.
 */
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "support/await_task.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace mirvane;

namespace {

// Declaration order matters here: the storages are declared before tokens, and tokens before auth,
// so each member is constructed before the member that takes a reference to it.
struct Fixture {
    MemoryKeyValueStorage secrets, storage, perRun;
    // In these tests secrets receives the access and refresh tokens and storage receives the user
    // record; perRun is never seeded or inspected.
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
};

// Reads back the persisted user record; when the key is absent the parse yields an empty object,
// so value() lookups give undefined values instead of failing.
QJsonObject storedUser(const KeyValueStorage &storage)
{
    return QJsonDocument::fromJson(storage.get(QStringLiteral("user")).value_or(QString()).toUtf8()).object();
}

} // namespace

class TestAuthStore : public QObject {
    Q_OBJECT
private slots:
    void initFromStorage_data()
    {
        QTest::addColumn<QString>("user");  // empty: not stored
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("user and token") << R"({"id":"u1","username":"ada"})" << true << true;
        // Each failing row lacks exactly one thing: the token, a stored user, user text that
        // parses as JSON, or JSON that is an object.
        QTest::newRow("no token") << R"({"id":"u1"})" << false << false;
        QTest::newRow("no user") << "" << true << false;
        QTest::newRow("user not JSON") << "{not json" << true << false;
        QTest::newRow("user not an object") << "[1,2]" << true << false;
    }
    void initFromStorage()
    {
        QFETCH(QString, user);
        QFETCH(bool, hasToken);
        QFETCH(bool, signedIn);
        Fixture f;
        // The empty column value leaves the key absent, which is different from storing an empty
        // string.
        if (!user.isEmpty())
            f.storage.set(QStringLiteral("user"), user);
        if (hasToken)
            f.secrets.set(QStringLiteral("accessToken"), QStringLiteral("a1"));
        f.auth.initFromStorage();
        // user() must be set exactly when the store is signed in, so a rejected record leaves no
        // half-restored state behind.
        QCOMPARE(f.auth.isAuthenticated(), signedIn);
        QCOMPARE(f.auth.user().has_value(), signedIn);
    }

    // The stored record lacks id, avatarUrl, isPlatformAdmin and allowDirectMessagesFromNonFriends
    // and has an unknown status; restoring fills each of these with a default and keeps the
    // unknown key extra.
    void initFromStorageFillsDefaults()
    {
        Fixture f;
        f.storage.set(QStringLiteral("user"), QStringLiteral(R"({"username":"ada","status":"weird","extra":1})"));
        f.secrets.set(QStringLiteral("accessToken"), QStringLiteral("a1"));
        f.auth.initFromStorage();
        const QJsonObject user = *f.auth.user();
        QCOMPARE(user.value(QLatin1String("id")).toString(), QString());
        QCOMPARE(user.value(QLatin1String("username")).toString(), QStringLiteral("ada"));
        QVERIFY(user.value(QLatin1String("avatarUrl")).isNull());
        QCOMPARE(user.value(QLatin1String("status")).toString(), QStringLiteral("offline"));
        // The fallback of true makes a missing key fail this check, so an explicit false must have
        // been written into the object.
        QCOMPARE(user.value(QLatin1String("isPlatformAdmin")).toBool(true), false);
        // The fallback of false means the default true must actually be stored, not merely
        // implied.
        QCOMPARE(user.value(QLatin1String("allowDirectMessagesFromNonFriends")).toBool(false), true);
        QCOMPARE(user.value(QLatin1String("extra")).toInt(), 1);
    }

    void setAuthStoresAndSignsIn()
    {
        Fixture f;
        // The spy is attached before setAuth so the single signed-out to signed-in transition is
        // counted.
        QSignalSpy authSpy(&f.auth, &AuthStore::isAuthenticatedChanged);
        f.auth.setAuth(QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}}, QStringLiteral("a1"), QStringLiteral("r1"));
        QVERIFY(f.auth.isAuthenticated());
        QCOMPARE(authSpy.size(), 1);
        QCOMPARE(f.secrets.get(QStringLiteral("accessToken")), std::optional<QString>(QStringLiteral("a1")));
        QCOMPARE(f.secrets.get(QStringLiteral("refreshToken")), std::optional<QString>(QStringLiteral("r1")));
        QCOMPARE(storedUser(f.storage).value(QLatin1String("id")).toString(), QStringLiteral("u1"));
    }

    void updateUserMergesAndStores()
    {
        Fixture f;
        // No one is signed in yet, so there is no user to merge into: the patch is dropped and
        // nothing is written to storage.
        f.auth.updateUser(QJsonObject{{QStringLiteral("displayName"), QStringLiteral("x")}});
        QVERIFY(!f.auth.user());
        QVERIFY(!f.storage.get(QStringLiteral("user")));

        f.auth.setAuth(QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}, {QStringLiteral("displayName"), QStringLiteral("Ada")}},
                       QStringLiteral("a1"), QStringLiteral("r1"));
        // The spy is created after setAuth so only the emission from updateUser is counted.
        QSignalSpy userSpy(&f.auth, &AuthStore::userChanged);
        f.auth.updateUser(QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Ada L")}});
        QCOMPARE(userSpy.size(), 1);
        // The merge keeps id, which the patch does not mention, and overwrites displayName in
        // memory and in storage.
        QCOMPARE(f.auth.user()->value(QLatin1String("id")).toString(), QStringLiteral("u1"));
        QCOMPARE(f.auth.user()->value(QLatin1String("displayName")).toString(), QStringLiteral("Ada L"));
        QCOMPARE(storedUser(f.storage).value(QLatin1String("displayName")).toString(), QStringLiteral("Ada L"));
    }

    // leaveVoice throws after recording its step, yet every later step still runs and logout still
    // completes.
    void logoutRunsStepsInOrderEvenWhenOneFails()
    {
        Fixture f;
        QStringList steps;
        SignOutSteps signOut;
        signOut.leaveVoice = [&]() -> QCoro::Task<void> {
            steps << QStringLiteral("voice");
            throw std::runtime_error("voice failed");
            co_return;
        };
        signOut.stopRealtime = [&]() -> QCoro::Task<void> {
            steps << QStringLiteral("hub");
            co_return;
        };
        // This step records whether the access token is still in secrets at the time presence is
        // reset; the expected list shows it has already been removed by then.
        signOut.resetPresencePreference = [&] {
            steps << (f.secrets.get(QStringLiteral("accessToken")) ? QStringLiteral("presence, session kept")
                                                                   : QStringLiteral("presence"));
        };
        signOut.resetStores = [&] { steps << QStringLiteral("stores"); };
        f.auth.setSignOutSteps(signOut);
        f.auth.setAuth(QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}}, QStringLiteral("a1"), QStringLiteral("r1"));

        QVERIFY(test::awaitTask(f.auth.logout()));
        // The order is voice, realtime hub, presence, stores, and the throwing first step does not
        // cut it short.
        QCOMPARE(steps, (QStringList{QStringLiteral("voice"), QStringLiteral("hub"), QStringLiteral("presence"), QStringLiteral("stores")}));
        QVERIFY(!f.auth.isAuthenticated());
        QVERIFY(!f.auth.user());
        // Logout removes the refresh token from secrets and the user record from storage, not just
        // the in-memory state.
        QVERIFY(!f.secrets.get(QStringLiteral("refreshToken")));
        QVERIFY(!f.storage.get(QStringLiteral("user")));
    }
};

QTEST_GUILESS_MAIN(TestAuthStore)
#include "test_auth_store.moc"
