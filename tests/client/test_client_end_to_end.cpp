// The real program, started with a handoff link on a virtual display and a throwaway
// keyring, against the real development service: it signs in and reaches the workspace.
// The program reports its stages on stderr (MIRVANE_TRACE_STAGES=1).
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {

QString buildPath(const QString &name) { return QDir(qEnvironmentVariable("MIRVANE_BUILD_DIR")).filePath(name); }

QString sourcePath(const QString &name) { return QDir(qEnvironmentVariable("MIRVANE_SOURCE_DIR")).filePath(name); }

} // namespace

class TestClientEndToEnd : public QObject {
    Q_OBJECT

    QProcess m_service;
    QProcess m_app;
    QString m_baseUrl;
    QString m_link;

    QStringList stagesOf(const QByteArray &output) const
    {
        QStringList stages;
        const auto lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("mirvane: stage ")))
                stages << line.mid(15).trimmed();
        }
        return stages;
    }

private slots:
    void initTestCase()
    {
        m_service.setChildProcessModifier([] { ::setsid(); });
        m_service.start(buildPath("mirvane-devservice"),
                        {"--seed", "demo", "--port", "0", "--print-handoff", "mira"});
        QVERIFY(m_service.waitForStarted());
        QByteArray out, err;
        const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
        QTRY_VERIFY_WITH_TIMEOUT((out += m_service.readAllStandardOutput()).contains('\n') &&
                                     listening.match(QString::fromUtf8(err += m_service.readAllStandardError())).hasMatch(),
                                 15000);
        m_baseUrl = listening.match(QString::fromUtf8(err)).captured(1);
        m_link = QString::fromUtf8(out).trimmed();
        QVERIFY(m_link.startsWith(QLatin1String("mirvane://auth?code=")));
    }

    void cleanupTestCase()
    {
        for (QProcess *process : {&m_app, &m_service}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            // Each runs in its own process group: the wrappers' children go with them.
            ::kill(-pid_t(process->processId()), SIGTERM);
            if (!process->waitForFinished(5000)) {
                ::kill(-pid_t(process->processId()), SIGKILL);
                process->waitForFinished(3000);
            }
        }
    }

    void handoffLinkSignsInAndReachesWorkspace()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MIRVANE_SERVICE_URL", m_baseUrl);
        env.insert("MIRVANE_WEBSITE_URL", m_baseUrl);
        env.insert("MIRVANE_TRACE_STAGES", "1");
        env.insert("QT_QUICK_BACKEND", "software");
        m_app.setProcessEnvironment(env);
        m_app.setChildProcessModifier([] { ::setsid(); });
        // A private D-Bus session with an unlocked keyring, and throwaway folders.
        m_app.start(sourcePath("tests/support/with-keyring.sh"), {buildPath("mirvane"), m_link});
        QVERIFY(m_app.waitForStarted());

        QByteArray output;
        const auto reached = [&](const char *stage) {
            output += m_app.readAllStandardError();
            return stagesOf(output).contains(QLatin1String(stage)) || m_app.state() == QProcess::NotRunning;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(reached("workspace-ready"), output.constData(), 30000);
        const QStringList stages = stagesOf(output);
        QVERIFY2(m_app.state() == QProcess::Running, output.constData());
        // In order: the session, the sign-in by handoff, the page's load, the hub, the first server.
        QStringList expected{"session-loaded", "signed-in", "workspace-loading", "workspace-hub", "server-loaded",
                             "workspace-ready"};
        QStringList seen;
        for (const QString &stage : stages) {
            if (expected.contains(stage) && !seen.contains(stage))
                seen << stage;
        }
        QCOMPARE(seen, expected);
        QVERIFY(!stages.contains(QLatin1String("signed-out")));
    }
};

QTEST_GUILESS_MAIN(TestClientEndToEnd)
#include "test_client_end_to_end.moc"
