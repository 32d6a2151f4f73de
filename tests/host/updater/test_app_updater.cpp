// The host's updater: the feed lookup and its time limit, the download, the signature check
// before anything is replaced, the atomic swap of the `current` link, and the restart.
#include "host/bridge/host_event_bus.h"
#include "host/updater/app_updater.h"
#include "host/updater/semantic_version.h"
#include "host/updater/update_feed.h"
#include "support/await_task.h"
#include "raw_http_server.h"
#include "updates/minisign.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

using namespace mirvane;
using namespace mirvane::host;
namespace minisign = mirvane::devservice::minisign;

namespace {

// Converts UTF-8 literals, which the expected error texts with non-ASCII letters need.
QString s(const char *text) { return QString::fromUtf8(text); }

// The command's answer; a command that never ends counts as a failure of its own.
CommandResult await(QCoro::Task<CommandResult> task)
{
    // Waits up to 20000 ms; the fallback text makes an error comparison fail instead of blocking
    // the run.
    return test::awaitTask(std::move(task), 20000).value_or(CommandResult::failure(QStringLiteral("never answered")));
}

// Gives an empty string on success, so comparing with an expected error text fails visibly if a
// command unexpectedly succeeds.
QString errorOf(const CommandResult &result) { return result.error.value_or(QString()); }

// The key line of a public key file (what the build setting holds).
QString keyLine(const minisign::KeyPair &key)
{
    // The second line (index 1) of a minisign public key file is the encoded key; the first is its
    // comment line.
    return QString::fromLatin1(minisign::publicKeyFile(key).split('\n').at(1));
}

// A package as the packaging script makes it: a gzip tarball with bin/mirvane at its top.
QByteArray makePackage(const QString &version)
{
    // The tree and the archive live in a temporary directory that is removed on return; only the
    // archive bytes leave this function.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(s("tree/bin"));
    QFile program(dir.filePath(s("tree/bin/mirvane")));
    program.open(QIODevice::WriteOnly);
    // The script prints its version, so running the launcher shows which package is installed.
    program.write("#!/bin/sh\necho " + version.toLatin1() + "\n");
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    QProcess tar;
    // "-C tree ." archives the contents of tree, so bin/mirvane sits at the top of the archive
    // rather than under tree/.
    tar.start(s("tar"), {s("-czf"), dir.filePath(s("package.tar.gz")), s("-C"), dir.filePath(s("tree")), s(".")});
    tar.waitForFinished();
    QFile package(dir.filePath(s("package.tar.gz")));
    package.open(QIODevice::ReadOnly);
    return package.readAll();
}

QByteArray feed(const QString &version, const QString &url, const QByteArray &signatureFile)
{
    // The signature field holds the whole signature file in Base64. Only linux-x86_64 is listed,
    // the platform the feed tests read with.
    const QJsonObject entry{{s("url"), url}, {s("signature"), QString::fromLatin1(signatureFile.toBase64())}};
    return QJsonDocument(QJsonObject{{s("version"), version},
                                     {s("notes"), s("Faster start")},
                                     {s("pub_date"), s("2026-12-01T10:00:00Z")},
                                     {s("platforms"), QJsonObject{{s("linux-x86_64"), entry}}}})
        .toJson();
}

// An installed program: <root>/versions/0.1.4/bin/mirvane and <root>/current.
struct Installation {
    QTemporaryDir dir;
    // init() builds a new one for every test function, so each case starts with only 0.1.4
    // installed and current pointing at it.
    Installation()
    {
        QDir(dir.path()).mkpath(s("versions/0.1.4/bin"));
        QFile program(dir.filePath(s("versions/0.1.4/bin/mirvane")));
        program.open(QIODevice::WriteOnly);
        program.write("#!/bin/sh\necho 0.1.4\n");
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        // The link target is relative, so current resolves inside this root wherever the temporary
        // directory lies.
        QFile::link(s("versions/0.1.4"), dir.filePath(s("current")));
    }
    QString root() const { return dir.path(); }
    // Gives the absolute resolved target, which is why tests compare it with
    // root/versions/<version>.
    QString current() const { return QFileInfo(dir.filePath(s("current"))).symLinkTarget(); }
    QStringList versions() const
    {
        // Hidden entries are included so a leftover dot-named download or unpack folder would
        // appear. Name order keeps the comparisons stable.
        return QDir(dir.filePath(s("versions"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    std::optional<InstallLayout> layout() const
    {
        // Derived from the executable under versions/0.1.4. It is empty when the layout is
        // incomplete, for example once current is removed.
        return InstallLayout::ofExecutable(dir.filePath(s("versions/0.1.4/bin/mirvane")));
    }
};

} // namespace

class TestAppUpdater : public QObject {
    Q_OBJECT

    minisign::KeyPair m_key = minisign::generate();
    // Serves both the feed and the packages; its port stays the same for the whole test object.
    test::RawHttpServer m_server;
    HostEventBus m_events;
    // Payloads of updater-progress events in arrival order, filled by the listener set up in
    // init().
    QList<QJsonObject> m_progress;
    Unsubscribe m_listening;
    // Launcher paths handed to the restart hook, which records them and reports success without
    // starting anything.
    QStringList m_restarts;
    std::unique_ptr<Installation> m_install;

    // Builds a new updater from the current fields, with the feed on m_server, running version
    // 0.1.4 and a 2000 ms download stall limit. The timeout tests shorten the 12000 ms lookup
    // limit, and a non-empty key replaces the trusted key line of m_key.
    std::unique_ptr<AppUpdater> updater(int lookupTimeoutMs = 12000, QString key = {})
    {
        if (key.isEmpty())
            key = keyLine(m_key);
        AppUpdaterSetup setup;
        const QString feedUrl = m_server.url(s("/downloads/desktop/latest.json"));
        setup.config = [feedUrl, key](QString *error) {
            // The empty third argument is the key override; keyOverrideOnlyForALocalFeed passes a
            // real key in that place.
            return updaterConfig(feedUrl, key, QString(), s("0.1.4"), error);
        };
        Installation *install = m_install.get();
        // The lambda calls layout() on the Installation owned by m_install, which init() replaces
        // for each case.
        setup.layout = [install] { return install->layout(); };
        setup.restart = [this](const QString &launcher) {
            m_restarts << launcher;
            return true;
        };
        setup.events = &m_events;
        setup.lookupTimeoutMs = lookupTimeoutMs;
        setup.downloadStallTimeoutMs = 2000;
        return std::make_unique<AppUpdater>(std::move(setup));
    }

    // package is what the server serves and signed_ is what the signature covers, so a case can
    // sign one set of bytes and serve another. packageAnswer replaces the default sized 200
    // answer, for truncation, an unannounced length or a server error.
    void publish(const QString &version, const QByteArray &package, const QByteArray &signed_,
                 std::optional<test::RawAnswer> packageAnswer = std::nullopt)
    {
        // The trusted comment string goes into the signature file; variant 4 of
        // refusedPackagesReplaceNothing edits it after signing.
        const QByteArray signature = minisign::signatureFile(m_key, signed_, s("timestamp:1\tfile:mirvane.tar.gz"));
        m_server.answer(s("/downloads/desktop/latest.json"),
                        test::RawHttpServer::ok(feed(version, m_server.url(s("/files/mirvane.tar.gz")), signature),
                                                "application/json"));
        m_server.answer(s("/files/mirvane.tar.gz"), packageAnswer ? *packageAnswer : test::RawHttpServer::ok(package));
    }

    QStringList progressKinds() const
    {
        QStringList kinds;
        for (const QJsonObject &payload : m_progress)
            kinds << payload.value(s("kind")).toString();
        // Each kind is kept at its first appearance, so the list gives the order in which kinds
        // first occurred, for example started, progress, finished.
        kinds.removeDuplicates();
        return kinds;
    }

private slots:
    void init()
    {
        // Events still queued from the previous case are delivered here, before m_progress is
        // cleared, so they can't be counted in this case.
        QCoreApplication::processEvents(); // events of the previous case
        m_progress.clear();
        m_restarts.clear();
        m_install = std::make_unique<Installation>();
        // A new listener for each case; cleanup() removes it through the returned Unsubscribe
        // callable.
        m_listening = m_events.listen(s("mirvane://updater-progress"), [this](const QJsonObject &message) {
            m_progress << message.value(s("payload")).toObject();
        });
    }
    void cleanup() { m_listening(); }

    // Each part compares as a number, so 0.10.0 is newer than 0.9.9. A pre-release sorts before
    // its release, and numeric pre-release ids compare as numbers (rc.10 after rc.9). Build
    // metadata is ignored and a leading v is accepted. A string that is not a three-part version
    // is never newer.
    void versionOrder_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch") << s("0.1.5") << s("0.1.4") << true;
        QTest::newRow("same") << s("0.1.4") << s("0.1.4") << false;
        QTest::newRow("older") << s("0.1.3") << s("0.1.4") << false;
        QTest::newRow("numeric, not text") << s("0.10.0") << s("0.9.9") << true;
        QTest::newRow("pre-release before release") << s("0.1.5-rc.1") << s("0.1.5") << false;
        QTest::newRow("release after pre-release") << s("0.1.5") << s("0.1.5-rc.1") << true;
        QTest::newRow("numeric pre-release ids") << s("1.0.0-rc.10") << s("1.0.0-rc.9") << true;
        QTest::newRow("build part ignored") << s("0.1.4+abc") << s("0.1.4") << false;
        QTest::newRow("leading v") << s("v0.2.0") << s("0.1.4") << true;
        QTest::newRow("path is no version") << s("../../x") << s("0.1.4") << false;
        QTest::newRow("two parts") << s("0.2") << s("0.1.4") << false;
    }
    void versionOrder()
    {
        QFETCH(QString, offered);
        QFETCH(QString, running);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(offered, running), newer);
    }

    void feedReading_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("kind");
        // The signature's content is not judged at this stage: the Offered row passes with these
        // arbitrary Base64 bytes.
        const QByteArray signature = QByteArray("sig").toBase64();
        const auto doc = [&](const QJsonObject &object) { return QJsonDocument(object).toJson(); };
        const QJsonObject entry{{s("url"), s("https://example.test/p.tar.gz")}, {s("signature"), QString::fromLatin1(signature)}};
        using K = FeedReading::Kind;
        QTest::newRow("offered") << doc({{s("version"), s("0.2.0")}, {s("platforms"), QJsonObject{{s("linux-x86_64"), entry}}}}) << int(K::Offered);
        // A version equal to the running one needs no platform entry and reads as Current.
        QTest::newRow("current, no entry needed") << doc({{s("version"), s("0.1.4")}}) << int(K::Current);
        QTest::newRow("no entry for this platform") << doc({{s("version"), s("0.2.0")}, {s("platforms"), QJsonObject{{s("darwin-aarch64"), entry}}}}) << int(K::Unusable);
        // A file: URL makes the entry Unusable even though a signature is present.
        QTest::newRow("not http") << doc({{s("version"), s("0.2.0")}, {s("platforms"), QJsonObject{{s("linux-x86_64"), QJsonObject{{s("url"), s("file:///etc/passwd")}, {s("signature"), QString::fromLatin1(signature)}}}}}}) << int(K::Unusable);
        QTest::newRow("no signature") << doc({{s("version"), s("0.2.0")}, {s("platforms"), QJsonObject{{s("linux-x86_64"), QJsonObject{{s("url"), s("https://example.test/p")}}}}}}) << int(K::Unusable);
        QTest::newRow("version not semantic") << doc({{s("version"), s("latest")}}) << int(K::Unusable);
        QTest::newRow("not JSON") << QByteArray("<html>") << int(K::Unusable);
    }
    void feedReading()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, kind);
        const FeedReading reading = readUpdateFeed(document, s("linux-x86_64"), s("0.1.4"));
        QCOMPARE(int(reading.kind), kind);
        // The error text is set exactly when the reading is Unusable.
        QCOMPARE(reading.error.isEmpty(), kind != int(FeedReading::Kind::Unusable));
    }

    void checkAnswersWhatTheFeedOffers()
    {
        // The package bytes don't matter here, because check only reports what the feed offers.
        publish(s("0.1.5"), QByteArray("x"), QByteArray("x"));
        const CommandResult offered = await(updater()->check());
        QVERIFY(offered.ok());
        const QJsonObject info = offered.value.toObject();
        QCOMPARE(info.value(s("version")).toString(), s("0.1.5"));
        QCOMPARE(info.value(s("currentVersion")).toString(), s("0.1.4"));
        QCOMPARE(info.value(s("notes")).toString(), s("Faster start"));
        QCOMPARE(info.value(s("pubDate")).toString(), s("2026-12-01T10:00:00Z"));

        publish(s("0.1.4"), QByteArray("x"), QByteArray("x"));
        const CommandResult current = await(updater()->check());
        QVERIFY(current.ok());
        // A feed that offers the running version gives success with a null value, not an error.
        QVERIFY(current.value.isNull());
        // check sends no progress events in either case.
        QVERIFY(m_progress.isEmpty());
    }

    void checkFailuresAndTimeouts()
    {
        m_server.answer(s("/downloads/desktop/latest.json"), test::RawHttpServer::status(500));
        QCOMPARE(errorOf(await(updater()->check())), s("Güncelleme kontrolü yapılamadı."));
        // check and install report the same feed failure with different texts.
        QCOMPARE(errorOf(await(updater()->install())), s("Güncelleme bilgisi alınamadı."));

        // A silent feed plus a 200 ms lookup limit leads to the timeout texts without a long wait.
        m_server.answer(s("/downloads/desktop/latest.json"), test::RawAnswer{{}, true});
        QCOMPARE(errorOf(await(updater(200)->check())), s("Güncelleme kontrolü zaman aşımına uğradı."));
        QCOMPARE(errorOf(await(updater(200)->install())), s("Güncelleme bilgisi alınırken zaman aşımı oluştu."));

        publish(s("0.1.4"), QByteArray("x"), QByteArray("x"));
        // When no newer version is offered, install fails with its own text rather than succeeding
        // with nothing to do.
        QCOMPARE(errorOf(await(updater()->install())), s("Şu anda yeni bir güncelleme bulunamadı."));

        // A key that is not a minisign key: the updater cannot be built.
        QCOMPARE(errorOf(await(updater(12000, s("not a key"))->check())), s("Updater yapılandırması okunamadı."));
        // None of these failures reaches the download, so there is no progress event and no
        // restart.
        QVERIFY(m_progress.isEmpty());
        QVERIFY(m_restarts.isEmpty());
    }

    void installsAVerifiedPackageAndRestarts()
    {
        const QByteArray package = makePackage(s("0.1.5"));
        publish(s("0.1.5"), package, package);
        const CommandResult result = await(updater()->install());
        QVERIFY2(result.ok(), qPrintable(result.error.value_or(QString())));

        QCOMPARE(m_install->current(), QDir(m_install->root()).filePath(s("versions/0.1.5")));
        // The hook gets the launcher through current, so a restart runs whatever current now
        // points to.
        QCOMPARE(m_restarts, QStringList{m_install->root() + s("/current/bin/mirvane")});
        // The running version stays for now; no download or unpack folder is left behind.
        QCOMPARE(m_install->versions(), (QStringList{s("0.1.4"), s("0.1.5")}));
        // Running the recorded launcher proves that the new package's script is reached through
        // the switched link.
        QProcess started;
        started.start(m_restarts.first(), {});
        QVERIFY(started.waitForFinished());
        QCOMPARE(started.readAll().trimmed(), QByteArray("0.1.5"));

        // Events arrive asynchronously, so QTRY polls until the kinds match.
        QTRY_COMPARE(progressKinds(), (QStringList{s("started"), s("progress"), s("finished")}));
        const QJsonObject first = m_progress.first();
        // The first (started) event carries the announced length, zero downloaded bytes and no
        // chunk length.
        QCOMPARE(first.value(s("contentLength")).toInteger(), package.size());
        QCOMPARE(first.value(s("downloadedBytes")).toInteger(), 0);
        QVERIFY(first.value(s("chunkLength")).isNull());
        // The second-to-last event is the last progress event, with every byte counted; the final
        // finished event has no downloadedBytes.
        const QJsonObject last = m_progress.at(m_progress.size() - 2);
        QCOMPARE(last.value(s("downloadedBytes")).toInteger(), package.size());
        QVERIFY(m_progress.last().value(s("downloadedBytes")).isNull());
    }

    // Whatever goes wrong with the package, the installed version stays current, nothing
    // restarts, and the error event and text follow.
    void refusedPackagesReplaceNothing_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("signature over other bytes") << 0;
        QTest::newRow("signed by another key") << 1;
        QTest::newRow("download cut short") << 2;
        QTest::newRow("server error") << 3;
        QTest::newRow("signature mangled") << 4;
    }
    void refusedPackagesReplaceNothing()
    {
        QFETCH(int, variant);
        const QByteArray package = makePackage(s("0.1.5"));
        QByteArray tampered = package;
        // Flipping bit 0x40 of the middle byte makes tampered differ from the signed package in
        // exactly one byte.
        tampered[tampered.size() / 2] = char(tampered.at(tampered.size() / 2) ^ 0x40);
        switch (variant) {
        case 0:
            // Serves the altered archive under a signature made over the original.
            publish(s("0.1.5"), tampered, package);
            break;
        case 1: {
            const minisign::KeyPair other = minisign::generate();
            const QByteArray signature = minisign::signatureFile(other, package, s("timestamp:1\tfile:x"));
            m_server.answer(s("/downloads/desktop/latest.json"),
                            test::RawHttpServer::ok(feed(s("0.1.5"), m_server.url(s("/files/p")), signature)));
            m_server.answer(s("/files/p"), test::RawHttpServer::ok(package));
            break;
        }
        case 2:
            // Announces the full size, sends half of the bytes, then closes the connection.
            publish(s("0.1.5"), package, package, test::RawHttpServer::truncated(package.left(package.size() / 2), package.size()));
            break;
        case 3:
            publish(s("0.1.5"), package, package, test::RawHttpServer::status(503));
            break;
        case 4: {
            QByteArray signature = minisign::signatureFile(m_key, package, s("timestamp:1\tfile:x"));
            // The global signature covers the trusted comment, so this edit invalidates the file
            // even though the package is unchanged.
            signature.replace("timestamp:1", "timestamp:2"); // the trusted comment no longer matches
            m_server.answer(s("/downloads/desktop/latest.json"),
                            test::RawHttpServer::ok(feed(s("0.1.5"), m_server.url(s("/files/p")), signature)));
            m_server.answer(s("/files/p"), test::RawHttpServer::ok(package));
            break;
        }
        }
        const CommandResult result = await(updater()->install());
        // All five variants end with the same error text.
        QCOMPARE(errorOf(result), s("Güncelleme indirilemedi veya kurulamadı."));
        QCOMPARE(m_install->current(), QDir(m_install->root()).filePath(s("versions/0.1.4")));
        QCOMPARE(m_install->versions(), QStringList{s("0.1.4")});
        QVERIFY(m_restarts.isEmpty());
        // Events reach listeners later, on the bus's thread.
        QTRY_VERIFY(!m_progress.isEmpty() && m_progress.last().value(s("kind")).toString() == s("error"));
        const QJsonObject error = m_progress.last();
        QCOMPARE(error.value(s("version")).toString(), s("0.1.5"));
        // Exactly five keys are expected, so any extra field in the error payload fails this
        // check.
        QCOMPARE(error.keys().size(), 5);
    }

    void unannouncedLengthStillInstalls()
    {
        const QByteArray package = makePackage(s("0.1.5"));
        publish(s("0.1.5"), package, package, test::RawHttpServer::unannounced(package));
        QVERIFY(await(updater()->install()).ok());
        QTRY_COMPARE(progressKinds().last(), s("finished"));
        // With no Content-Length, both the started event and the first progress event carry a null
        // contentLength.
        QVERIFY(m_progress.first().value(s("contentLength")).isNull());
        QVERIFY(m_progress.at(1).value(s("contentLength")).isNull());
        QCOMPARE(m_install->current(), QDir(m_install->root()).filePath(s("versions/0.1.5")));
    }

    void onlyAnUpdatableInstallationIsReplaced()
    {
        QTemporaryDir plain;
        QDir(plain.path()).mkpath(s("bin"));
        // A bare bin folder, without versions/ and current, is not an installation layout.
        QVERIFY(!InstallLayout::ofExecutable(plain.filePath(s("bin/mirvane"))));
        QVERIFY(m_install->layout());
        // Without `current` it is not such a layout either.
        QFile::remove(QDir(m_install->root()).filePath(s("current")));
        QVERIFY(!m_install->layout());
        // Such an installation has no updater: nothing is looked up or downloaded.
        const QByteArray package = makePackage(s("0.1.5"));
        publish(s("0.1.5"), package, package);
        // Clearing the list lets the checks below show that neither command contacted the server.
        m_server.requested.clear();
        // With no layout, both commands fail with the configuration error, just as with a key that
        // can't be read.
        QCOMPARE(errorOf(await(updater()->check())), s("Updater yapılandırması okunamadı."));
        QCOMPARE(errorOf(await(updater()->install())), s("Updater yapılandırması okunamadı."));
        QVERIFY(m_server.requested.isEmpty());
        QVERIFY(m_progress.isEmpty());
    }

    void keyOverrideOnlyForALocalFeed()
    {
        const minisign::KeyPair other = minisign::generate();
        const auto local = updaterConfig(s("http://127.0.0.1:5080/downloads/desktop/latest.json"), keyLine(m_key),
                                         keyLine(other), s("0.1.4"), nullptr);
        QVERIFY(local);
        QCOMPARE(local->key.publicKey, other.publicKey);
        const auto remote = updaterConfig(s("https://mirvane.app/downloads/desktop/latest.json"), keyLine(m_key),
                                          keyLine(other), s("0.1.4"), nullptr);
        QVERIFY(remote);
        QCOMPARE(remote->key.publicKey, m_key.publicKey);
    }
};

QTEST_GUILESS_MAIN(TestAppUpdater)
#include "test_app_updater.moc"
