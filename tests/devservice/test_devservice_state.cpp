/*
 * Runs the dev service against a state file in a temporary folder. It checks that what one
 * instance saves, a second instance can load. It also checks that an unreadable file makes start()
 * fail and is left exactly as it was, and that changes reach disk without an explicit save.
 * Oversized, malformed and unrouted requests must get their expected status and error code. Each
 * test builds its own Options and folder, so no state passes between tests.
 */
#include "service_harness.h"

#include <QFile>

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// Persistence, request limits and the shape of errors.
class TestDevserviceState : public QObject
{
    Q_OBJECT

private slots:
    void stateSurvivesRestart()
    {
        QTemporaryDir dir;
        Options options;
        options.dataFile = dir.filePath("state.json");
        QString token;
        {
            // The inner scope destroys the first harness before the file is read and the second
            // harness is built, so the second instance sees only what reached disk.
            ServiceHarness first(options);
            token = tokenOf(first.registerUser("keeper", "long enough secret"));
            first.service->state().saveNow();
        }
        const QByteArray saved = readFile(options.dataFile);
        QVERIFY(saved.contains("keeper"));
        QVERIFY2(!saved.contains("long enough secret"), "passwords are stored only as hashes");
        // Masking with ReadGroup | ReadOther and comparing to an empty Permissions requires that
        // neither the group nor others can read the file.
        QCOMPARE(QFile::permissions(options.dataFile) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());

        ServiceHarness second(options);
        // The signing secret was kept, so the earlier token is still good.
        QCOMPARE(second.request("GET", "/users/me", {}, token).status, 200);
        // A fresh login with the same password shows that the stored hash still verifies after a
        // reload.
        QCOMPARE(second.request("POST", "/auth/login", QJsonObject{{"identifier", "keeper"}, {"password", "long enough secret"}}).status, 200);
    }

    void unreadableStateIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The rows are a cut-off document, valid JSON that is not an object, and an object whose
        // version is not the expected one.
        QTest::newRow("truncated") << QByteArray("{\"version\":1,\"tables\":{\"users\":[");
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        QTest::newRow("other format") << QByteArray("{\"version\":99}");
    }

    void unreadableStateIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        Options options;
        options.port = 0;
        options.dataFile = dir.filePath("state.json");
        writeFile(options.dataFile, content);
        Service service(options);
        QString error;
        // start must fail and name the file in its error text. The final comparison proves the
        // unreadable content was not replaced with a fresh state.
        QVERIFY(!service.start(&error));
        QVERIFY(error.contains("state.json"));
        QCOMPARE(readFile(options.dataFile), content);
    }

    void changesAreSavedWithoutAsking()
    {
        QTemporaryDir dir;
        Options options;
        options.dataFile = dir.filePath("state.json");
        ServiceHarness harness(options);
        harness.registerUser("autosave");
        // QTRY_VERIFY polls while spinning the event loop, so a save that the service defers
        // through the loop still gets a chance to run.
        QTRY_VERIFY(readFile(options.dataFile).contains("autosave"));
    }

    void requestLimitsAndErrors()
    {
        ServiceHarness harness;
        const QString token = tokenOf(harness.registerUser("limits"));
        // The body holds 2 * 1024 * 1024 = 2,097,152 bytes of 'x' plus the JSON around them. The
        // GET after it shows that the rejected PATCH changed nothing.
        const HttpResult big = harness.raw("PATCH", "/users/me",
                                           "{\"displayName\":\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}", token);
        QCOMPARE(big.status, 413);
        QCOMPARE(big.code(), "request.too_large");
        QCOMPARE(harness.request("GET", "/users/me", {}, token).object().value("displayName").toString(), "limits");

        const HttpResult unknown = harness.request("GET", "/no/such/thing", {}, token);
        QCOMPARE(unknown.status, 404);
        QCOMPARE(unknown.code(), "common.not_found");
        // DELETE on a known path gives 405, unlike the 404 for an unknown path.
        QCOMPARE(harness.request("DELETE", "/users/me", {}, token).status, 405);
        const HttpResult badJson = harness.raw("PATCH", "/users/me", "{\"displayName\":", token);
        QCOMPARE(badJson.status, 400);
        QCOMPARE(badJson.code(), "request.invalid");
    }

private:
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // Returns an empty array when the file cannot be opened, so callers see a missing file as
        // empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        // On failure, QVERIFY returns only from this helper, and the calling test carries on after
        // it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

QTEST_GUILESS_MAIN(TestDevserviceState)
#include "test_devservice_state.moc"
