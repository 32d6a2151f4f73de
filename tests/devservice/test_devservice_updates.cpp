/*
 * Builds a folder holding a signed package, a stray unpublished file and a release.json, then
 * points Options.updatesDir at it. It checks the feed the service builds from that folder. Release
 * fields pass through, and only platforms whose file exists are listed. The listed package
 * downloads intact, and its signature verifies against the generating key but fails for altered
 * bytes or another key. No other file can be fetched. Two smaller tests cover a service without a
 * feed and reading back a secret key file.
 */
#include "service_harness.h"
#include "updates/minisign.h"

#include <QDir>
#include <QFile>

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// The update feed and its signed packages.
class TestDevserviceUpdates : public QObject
{
    Q_OBJECT

    static void write(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

private slots:
    void feedServesSignedPackages()
    {
        QTemporaryDir dir;
        const minisign::KeyPair key = minisign::generate();
        const QByteArray package = "pretend installer bytes";
        write(dir.filePath("mirvane-0.2.0.AppImage"), package);
        // The signature covers the exact package bytes and sits beside the package under its name
        // plus .minisig.
        write(dir.filePath("mirvane-0.2.0.AppImage.minisig"), minisign::signatureFile(key, package, "file:mirvane-0.2.0.AppImage"));
        write(dir.filePath("secret.txt"), "not published");
        write(dir.filePath("release.json"), QJsonDocument(QJsonObject{
            {"version", "0.2.0"}, {"notes", "Faster start"}, {"pub_date", "2026-12-01T10:00:00Z"},
            {"platforms", QJsonObject{{"linux-x86_64", "mirvane-0.2.0.AppImage"}, {"darwin-aarch64", "missing.dmg"}}}}).toJson());

        Options options;
        options.updatesDir = dir.path();
        ServiceHarness harness(options);
        const HttpResult feed = harness.raw("GET", harness.url("/downloads/desktop/latest.json"), {});
        QCOMPARE(feed.status, 200);
        const QJsonObject latest = feed.object();
        QCOMPARE(latest.value("version").toString(), "0.2.0");
        QCOMPARE(latest.value("notes").toString(), "Faster start");
        QCOMPARE(latest.value("pub_date").toString(), "2026-12-01T10:00:00Z");
        const QJsonObject platforms = latest.value("platforms").toObject();
        QCOMPARE(platforms.keys(), QStringList{"linux-x86_64"}); // a package without its file is left out
        const QJsonObject linux = platforms.value("linux-x86_64").toObject();
        // The feed carries the signature base64-encoded, so it is decoded back to raw bytes before
        // verify.
        const QByteArray signature = QByteArray::fromBase64(linux.value("signature").toString().toLatin1());
        // The url is fetched exactly as the feed gives it, so the feed must hand out an address
        // this harness can reach.
        const HttpResult download = harness.raw("GET", linux.value("url").toString(), {});
        QCOMPARE(download.body, package);
        QVERIFY(minisign::verify(minisign::publicKeyFile(key), signature, download.body));
        QVERIFY(!minisign::verify(minisign::publicKeyFile(key), signature, download.body + "x"));
        QVERIFY(!minisign::verify(minisign::publicKeyFile(minisign::generate()), signature, download.body));

        // The three paths are a file in the folder that no platform names, an encoded ../ reaching
        // for release.json, and release.json by its plain name. Each must give 404.
        for (const char *path : {"/downloads/desktop/files/secret.txt", "/downloads/desktop/files/..%2Frelease.json",
                                 "/downloads/desktop/files/release.json"})
            QCOMPARE(harness.raw("GET", harness.url(path), {}).status, 404);
    }

    void noFeedWithoutUpdates()
    {
        ServiceHarness harness;
        // A harness built without options has no feed to serve.
        QCOMPARE(harness.raw("GET", harness.url("/downloads/desktop/latest.json"), {}).status, 404);
    }

    void secretKeyRoundTrip()
    {
        const minisign::KeyPair key = minisign::generate();
        // Writing a secret key file and reading it back must return the same public key and key
        // id.
        const auto read = minisign::readSecretKeyFile(minisign::secretKeyFile(key));
        QVERIFY(read);
        QCOMPARE(read->publicKey, key.publicKey);
        QCOMPARE(read->keyId, key.keyId);
        // Malformed key text must read back as a false result.
        QVERIFY(!minisign::readSecretKeyFile("untrusted comment: x\nnot base64 key\n"));
    }
};

QTEST_GUILESS_MAIN(TestDevserviceUpdates)
#include "test_devservice_updates.moc"
