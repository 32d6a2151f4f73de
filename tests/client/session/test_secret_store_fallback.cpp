#include "client/session/secret_store.h"
#include "support/await_task.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

QStringList filesContaining(const QString &root, const QByteArray &needle)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

} // namespace

// No secret service reachable: the tokens live in memory for this run only.
class TestSecretStoreFallback : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Before anything touches D-Bus or the settings folders.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home.filePath(QStringLiteral("no-bus")).toUtf8());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qunsetenv("DISPLAY");
    }

    void keepsTokensInMemoryOnly()
    {
        const QString token = QStringLiteral("secret-access-token-4711");
        {
            SecretStore store({QStringLiteral("accessToken"), QStringLiteral("refreshToken")}, SecretStore::defaultService());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("secret service unavailable")));
            QVERIFY(awaitTask(store.load(), 20000));
            QVERIFY(!store.isAvailable());
            QVERIFY(store.set(QStringLiteral("accessToken"), token));
            QVERIFY(store.set(QStringLiteral("refreshToken"), token + QStringLiteral("-refresh")));
            QCOMPARE(store.get(QStringLiteral("accessToken")), token);
            store.remove(QStringLiteral("refreshToken"));
            QVERIFY(!store.get(QStringLiteral("refreshToken")));
            QVERIFY(awaitTask(store.waitForPendingWrites(), 20000));
        }
        QCOMPARE(filesContaining(m_home.path(), token.toUtf8()), QStringList());

        SecretStore later({QStringLiteral("accessToken")}, SecretStore::defaultService());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("secret service unavailable")));
        QVERIFY(awaitTask(later.load(), 20000));
        QVERIFY(!later.get(QStringLiteral("accessToken")));
    }
};

QTEST_GUILESS_MAIN(TestSecretStoreFallback)
#include "test_secret_store_fallback.moc"
