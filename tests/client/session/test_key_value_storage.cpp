#include "client/session/key_value_storage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;

class TestKeyValueStorage : public QObject {
    Q_OBJECT
private slots:
    void persistsAcrossInstances()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/storage.json"));
        {
            FileKeyValueStorage storage(path);
            QVERIFY(storage.set(QStringLiteral("user"), QStringLiteral("{\"id\":1}")));
            QVERIFY(storage.set(QStringLiteral("gone"), QStringLiteral("x")));
            storage.remove(QStringLiteral("gone"));
        }
        FileKeyValueStorage again(path);
        QCOMPARE(again.get(QStringLiteral("user")), QStringLiteral("{\"id\":1}"));
        QVERIFY(!again.get(QStringLiteral("gone")).has_value());
        QCOMPARE(QFile(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions{});
    }

    void corruptFileStartsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("storage.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not json [");
        file.close();
        FileKeyValueStorage storage(path);
        QVERIFY(storage.isAvailable());
        QVERIFY(!storage.get(QStringLiteral("user")).has_value());
        QVERIFY(storage.set(QStringLiteral("user"), QStringLiteral("a")));
        QCOMPARE(FileKeyValueStorage(path).get(QStringLiteral("user")), QStringLiteral("a"));
    }
};

QTEST_GUILESS_MAIN(TestKeyValueStorage)
#include "test_key_value_storage.moc"
