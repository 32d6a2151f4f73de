#include "client/session/secret_store.h"
#include "support/await_task.h"

#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

const QStringList tokenKeys{QStringLiteral("accessToken"), QStringLiteral("refreshToken")};
const QString service = QStringLiteral("com.pelm.mirvane.test");

} // namespace

// Runs against a real secret service (tests/support/with-keyring.sh).
class TestSecretStore : public QObject {
    Q_OBJECT
private slots:
    void valuesSurviveAcrossInstances()
    {
        {
            SecretStore first(tokenKeys, service);
            QVERIFY(awaitTask(first.load(), 20000));
            QVERIFY2(first.isAvailable(), "no secret service: run under with-keyring.sh");
            QVERIFY(!first.get(QStringLiteral("accessToken")));
            first.set(QStringLiteral("accessToken"), QStringLiteral("access-1"));
            first.set(QStringLiteral("refreshToken"), QStringLiteral("refresh-1"));
            first.set(QStringLiteral("accessToken"), QStringLiteral("access-2"));
            QCOMPARE(first.get(QStringLiteral("accessToken")), QStringLiteral("access-2"));
            QVERIFY(awaitTask(first.waitForPendingWrites(), 20000));
            QVERIFY(first.isAvailable());
        }
        {
            SecretStore second(tokenKeys, service);
            QVERIFY(awaitTask(second.load(), 20000));
            QCOMPARE(second.get(QStringLiteral("accessToken")), QStringLiteral("access-2"));
            QCOMPARE(second.get(QStringLiteral("refreshToken")), QStringLiteral("refresh-1"));
            second.remove(QStringLiteral("accessToken"));
            second.remove(QStringLiteral("refreshToken"));
            second.remove(QStringLiteral("refreshToken")); // removing a missing entry is harmless
            QVERIFY(!second.get(QStringLiteral("accessToken")));
            QVERIFY(awaitTask(second.waitForPendingWrites(), 20000));
            QVERIFY(second.isAvailable());
        }
        SecretStore third(tokenKeys, service);
        QVERIFY(awaitTask(third.load(), 20000));
        QVERIFY(third.isAvailable());
        QVERIFY(!third.get(QStringLiteral("accessToken")));
        QVERIFY(!third.get(QStringLiteral("refreshToken")));
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "test_secret_store.moc"
