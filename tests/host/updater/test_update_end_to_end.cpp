// The real program (version N) installed in a versioned folder, started against the
// development service whose update feed offers N+1 (a small stand-in package signed with a
// test key): it downloads, verifies, installs and restarts as N+1. With a tampered package
// it stays on N and its start-up screen is in the error phase. The program reports its
// stages on stderr (MIRVANE_TRACE_STAGES=1).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {

// Converts UTF-8 literals.
QString s(const char *text) { return QString::fromUtf8(text); }
// Build outputs and source files are located through MIRVANE_BUILD_DIR and MIRVANE_SOURCE_DIR,
// which must be set when the test runs.
QString buildPath(const QString &name) { return QDir(qEnvironmentVariable("MIRVANE_BUILD_DIR")).filePath(name); }
QString sourcePath(const QString &name) { return QDir(qEnvironmentVariable("MIRVANE_SOURCE_DIR")).filePath(name); }

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Counts as success only if the process ends within 30 s, exits normally and returns 0; a
    // crash, a timeout or a nonzero code all fail.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(process.processId()), SIGTERM);
    // SIGTERM first; SIGKILL follows if the group has not ended within 5 s.
    if (!process.waitForFinished(5000)) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(3000);
    }
}

} // namespace

class TestUpdateEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;
    QString m_publicKey;
    QProcess m_service;
    QString m_baseUrl;

    QString path(const QString &name) const { return m_work.filePath(name); }

    // <install>/versions/0.1.4/bin/mirvane (a copy of the built program) and <install>/current.
    QString install(const QString &name)
    {
        const QString root = path(name);
        QDir().mkpath(root + s("/versions/0.1.4/bin"));
        QFile::copy(buildPath(s("mirvane")), root + s("/versions/0.1.4/bin/mirvane"));
        // The relative link makes root/current/bin/mirvane resolve to the copied build, which is
        // version N.
        QFile::link(s("versions/0.1.4"), root + s("/current"));
        return root;
    }

    // The stand-in for version 0.1.5: it notes that it ran, with its arguments.
    void publish(bool tamper)
    {
        const QString updates = path(s("updates"));
        // Emptying the updates folder keeps the previous case's package from being served.
        QDir(updates).removeRecursively();
        QDir().mkpath(path(s("tree/bin")));
        QFile program(path(s("tree/bin/mirvane")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // Writes "0.1.5" and its arguments to the file named by MIRVANE_E2E_MARK, which start()
        // sets for each case, so the test can tell that the new version ran.
        program.write("#!/bin/sh\necho \"0.1.5 $*\" > \"$MIRVANE_E2E_MARK\"\n");
        program.close();
        QVERIFY(program.setPermissions(program.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
        QVERIFY(QDir().mkpath(updates));
        const QString package = updates + s("/mirvane-0.1.5-linux-x86_64.tar.gz");
        QVERIFY(run(s("tar"), {s("-czf"), package, s("-C"), path(s("tree")), s(".")}));
        // The package is signed with the key created in initTestCase, the key the program is given
        // through MIRVANE_UPDATER_PUBLIC_KEY.
        QVERIFY(run(buildPath(s("mirvane-devservice")), {s("--sign-update"), package, s("--update-key"), path(s("keys/mirvane-update.key"))}));
        // Appending after signing means the served bytes no longer match what was signed.
        if (tamper) {
            QFile file(package);
            QVERIFY(file.open(QIODevice::Append));
            file.write("tampered");
        }
        QFile release(updates + s("/release.json"));
        QVERIFY(release.open(QIODevice::WriteOnly));
        release.write(QJsonDocument(QJsonObject{{s("version"), s("0.1.5")}, {s("notes"), s("Stand-in")},
                                                {s("pub_date"), s("2026-12-16T10:00:00Z")},
                                                {s("platforms"), QJsonObject{{s("linux-x86_64"), QFileInfo(package).fileName()}}}})
                          .toJson());
    }

    // Starts the installed program; its stderr is read by the caller.
    void start(QProcess &app, const QString &root, const QString &mark)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("MIRVANE_SERVICE_URL"), m_baseUrl);
        env.insert(s("MIRVANE_WEBSITE_URL"), m_baseUrl);
        env.insert(s("MIRVANE_UPDATER_PUBLIC_KEY"), m_publicKey);
        env.insert(s("MIRVANE_TRACE_STAGES"), s("1"));
        env.insert(s("MIRVANE_E2E_MARK"), mark);
        // Software rendering lets the GUI start without GPU access.
        env.insert(s("QT_QUICK_BACKEND"), s("software"));
        app.setProcessEnvironment(env);
        // The program gets its own session and process group, so stop() reaches everything it
        // starts, including the restarted version.
        app.setChildProcessModifier([] { ::setsid(); });
        // The program is started through the launcher path under current, as an installed program
        // would be.
        app.start(sourcePath(s("tests/support/with-keyring.sh")), {root + s("/current/bin/mirvane")});
        QVERIFY(app.waitForStarted());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(run(buildPath(s("mirvane-devservice")), {s("--generate-update-key"), path(s("keys"))}));
        QFile key(path(s("keys/mirvane-update.pub")));
        QVERIFY(key.open(QIODevice::ReadOnly));
        // Line index 1 of the public key file is the key itself; value() gives an empty string if
        // the line is missing, which the next check rejects.
        m_publicKey = QString::fromLatin1(key.readAll().split('\n').value(1));
        QVERIFY(!m_publicKey.isEmpty());
        QVERIFY(QDir().mkpath(path(s("updates"))));

        m_service.setChildProcessModifier([] { ::setsid(); });
        // Port 0 lets the service choose a port; it reports its address on stderr.
        m_service.start(buildPath(s("mirvane-devservice")), {s("--seed"), s("empty"), s("--port"), s("0"), s("--updates"), path(s("updates"))});
        QVERIFY(m_service.waitForStarted());
        QByteArray err;
        const QRegularExpression listening(s("listening on (\\S+)"));
        // stderr is added up across polls, since the "listening on" line can arrive in pieces; the
        // wait lasts up to 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(listening.match(QString::fromUtf8(err += m_service.readAllStandardError())).hasMatch(), 15000);
        // The captured address serves as the service, website and feed base URL.
        m_baseUrl = listening.match(QString::fromUtf8(err)).captured(1);
    }

    void cleanupTestCase() { stop(m_service); }

    void installsTheSignedUpdateAndRestartsAsIt()
    {
        publish(false);
        const QString root = install(s("good"));
        const QString mark = path(s("good.mark"));
        QProcess app;
        start(app, root, mark);
        QByteArray output;
        // The comma operator reads stderr on each poll and then tests for the mark; after 40 s the
        // gathered output is shown with the failure.
        QTRY_VERIFY2_WITH_TIMEOUT((output += app.readAllStandardError(), QFile::exists(mark)), output.constData(), 40000);
        // The new version may still be writing its mark: read it afresh each time.
        const auto readMark = [&mark] {
            QFile marked(mark);
            return marked.open(QIODevice::ReadOnly) ? marked.readAll().trimmed() : QByteArray();
        };
        QByteArray version;
        QTRY_VERIFY_WITH_TIMEOUT(!(version = readMark()).isEmpty(), 5000);
        QCOMPARE(version, QByteArray("0.1.5"));
        // Version N ended by itself once N+1 was started.
        QVERIFY2(app.waitForFinished(15000), output.constData());
        output += app.readAllStandardError();
        QVERIFY2(output.contains("mirvane: stage update-downloading"), output.constData());
        // current has been switched to the new version folder.
        QCOMPARE(QFileInfo(root + s("/current")).symLinkTarget(), root + s("/versions/0.1.5"));
        // Only directories should remain under versions; a downloaded archive left behind would
        // appear as a file.
        QVERIFY(QDir(root + s("/versions")).entryList(QDir::Files | QDir::Hidden).isEmpty()); // no download left
    }

    void tamperedPackageStaysOnTheRunningVersion()
    {
        publish(true);
        const QString root = install(s("tampered"));
        const QString mark = path(s("tampered.mark"));
        QProcess app;
        start(app, root, mark);
        QByteArray output;
        // Polling stops at the error stage or when the program has ended, so an early exit fails
        // the next check at once instead of waiting out 40 s.
        QTRY_VERIFY2_WITH_TIMEOUT((output += app.readAllStandardError(), output.contains("mirvane: stage update-error")
                                                                          || app.state() == QProcess::NotRunning),
                                  output.constData(), 40000);
        // Unlike the good case, the program must still be running after refusing the package.
        QVERIFY2(app.state() == QProcess::Running, output.constData());
        QVERIFY(output.contains("mirvane: stage update-downloading"));
        // The package's script never ran.
        QVERIFY(!QFile::exists(mark));
        QCOMPARE(QFileInfo(root + s("/current")).symLinkTarget(), root + s("/versions/0.1.4"));
        // Nothing but 0.1.4 may be left under versions, not even hidden entries.
        QCOMPARE(QDir(root + s("/versions")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{s("0.1.4")});
        // The program keeps running after the refusal, so it is stopped here together with its
        // process group.
        stop(app);
    }
};

QTEST_GUILESS_MAIN(TestUpdateEndToEnd)
#include "test_update_end_to_end.moc"
