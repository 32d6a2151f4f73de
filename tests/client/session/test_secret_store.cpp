#include "client/session/secret_store.h"
#include "client/session/session_tokens.h"
#include "support/await_task.h"
#include "support/test_tokens.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

const QStringList tokenKeys{QStringLiteral("accessToken"), QStringLiteral("refreshToken")};
const QString service = QStringLiteral("com.pelm.mirvane.test");

// One run of the client: the tokens in the secret service, the rest in a file.
struct Run {
    SecretStore secrets{tokenKeys, service};
    FileKeyValueStorage storage;
    MemoryKeyValueStorage perRun;
    SessionTokens session{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};

    explicit Run(const QString &storagePath) : storage(storagePath) {}
    bool load() { return awaitTask(secrets.load(), 20000) && secrets.isAvailable(); }
    bool flush() { return awaitTask(secrets.waitForPendingWrites(), 20000) && secrets.isAvailable(); }
};

} // namespace

// Runs against a real secret service (tests/support/with-keyring.sh).
class TestSecretStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString storagePath() const { return m_dir.filePath(QStringLiteral("storage.json")); }

private slots:
    void sessionSurvivesARestartAndIsCleared()
    {
        const QString access = makeJwt(4102444800, QStringLiteral("kept"));
        {
            Run first(storagePath());
            QVERIFY2(first.load(), "no secret service: run under with-keyring.sh");
            QVERIFY(!first.session.readAccessToken());
            first.session.storeSession(makeAuthReply(QStringLiteral("stale"), QStringLiteral("stale")));
            first.session.storeSession(makeAuthReply(access, QStringLiteral("refresh-1")));
            QVERIFY(first.flush());
        }
        // The tokens stay out of the plain storage file.
        QFile file(storagePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray plain = file.readAll();
        QVERIFY(plain.contains("ada"));
        QVERIFY(!plain.contains(access.toUtf8()) && !plain.contains("refresh-1"));
        {
            Run second(storagePath());
            QVERIFY(second.load());
            QCOMPARE(second.session.readAccessToken(), access);
            QCOMPARE(second.session.readRefreshToken(), QStringLiteral("refresh-1"));
            QVERIFY(second.session.readUser().has_value());
            second.session.clearStoredSession();
            second.session.clearStoredSession(); // removing missing entries is harmless
            QVERIFY(!second.session.readAccessToken());
            QVERIFY(second.flush());
        }
        Run third(storagePath());
        QVERIFY(third.load());
        QVERIFY(!third.session.readAccessToken());
        QVERIFY(!third.session.readRefreshToken());
        QVERIFY(!third.session.readUser());
    }

    void laterChangesWinOverEarlierOnes()
    {
        {
            Run run(storagePath());
            QVERIFY(run.load());
            run.secrets.set(QStringLiteral("accessToken"), QStringLiteral("a"));
            run.secrets.remove(QStringLiteral("accessToken"));
            run.secrets.set(QStringLiteral("accessToken"), QStringLiteral("b"));
            run.secrets.set(QStringLiteral("refreshToken"), QStringLiteral("r"));
            run.secrets.remove(QStringLiteral("refreshToken"));
            QVERIFY(run.flush());
        }
        Run next(storagePath());
        QVERIFY(next.load());
        QCOMPARE(next.secrets.get(QStringLiteral("accessToken")), QStringLiteral("b"));
        QVERIFY(!next.secrets.get(QStringLiteral("refreshToken")));
    }

    void changesMadeWhileLoadingWin()
    {
        {
            Run run(storagePath());
            QVERIFY(run.load());
            run.session.storeSession(makeAuthReply(QStringLiteral("old-access"), QStringLiteral("old-refresh")));
            QVERIFY(run.flush());
        }
        Run next(storagePath());
        auto loading = next.secrets.load();
        next.secrets.remove(QStringLiteral("accessToken"));
        next.secrets.set(QStringLiteral("refreshToken"), QStringLiteral("new-refresh"));
        QVERIFY(awaitTask(std::move(loading), 20000));
        QVERIFY(!next.session.readAccessToken());
        QCOMPARE(next.session.readRefreshToken(), QStringLiteral("new-refresh"));
        QVERIFY(next.flush());
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "test_secret_store.moc"
