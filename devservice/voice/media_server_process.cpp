/*
 * Runs a local media server as a Node child process. prepareMediaOptions fills in the port, URL,
 * key and secret first. start then launches the script with them and blocks until it prints a
 * line, and the destructor stops the child.
 */
#include "voice/media_server_process.h"

#include "core/clock.h"
#include "core/options.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>

#ifndef MIRVANE_MEDIA_SERVER_SCRIPT
#error "MIRVANE_MEDIA_SERVER_SCRIPT must name devservice/media/server.mjs"
#endif

namespace mirvane::devservice {

namespace {

// In milliseconds, applied separately to the launch and to each wait for output.
constexpr int kStartTimeoutMs = 20000;
// Rooms the service mints tokens for; anything else is refused by the media server.
const char kRoomPattern[] = "^(channel|conversation):[0-9a-f-]{36}$";

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free loopback port. The probe closes when it goes out of
    // scope, and 0 comes back when listening fails.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

bool prepareMediaOptions(Options &options, QString *error)
{
    // A negative port means no local media server, so the options stay as they are.
    if (options.mediaPort < 0)
        return true;
    if (options.mediaPort == 0)
        options.mediaPort = freeLoopbackPort();
    if (options.mediaPort == 0) {
        *error = QStringLiteral("no free port for the media server");
        return false;
    }
    options.livekitUrl = QStringLiteral("ws://127.0.0.1:%1").arg(options.mediaPort);
    options.livekitKey = QStringLiteral("dev-") + randomToken(9);
    options.livekitSecret = randomToken(36);
    return true;
}

MediaServerProcess::MediaServerProcess(QObject *parent)
    : QObject(parent)
{
}

MediaServerProcess::~MediaServerProcess()
{
    // Asks the child to stop and allows 3 seconds, then kills it and waits at most 1 more second.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool MediaServerProcess::start(const Options &options, const QString &webhookUrl, QString *error)
{
    // MIRVANE_NODE, when set, takes precedence over the node found on the PATH.
    const QString node = qEnvironmentVariable("MIRVANE_NODE", QStandardPaths::findExecutable(QStringLiteral("node")));
    const QString script = QStringLiteral(MIRVANE_MEDIA_SERVER_SCRIPT);
    if (node.isEmpty() || !QFileInfo::exists(script)) {
        *error = QStringLiteral("the media server needs Node.js and %1").arg(script);
        return false;
    }
    // Key and secret go through the environment: a command line is visible to everyone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIRVANE_MEDIA_KEY"), options.livekitKey);
    env.insert(QStringLiteral("MIRVANE_MEDIA_SECRET"), options.livekitSecret);
    m_process.setProcessEnvironment(env);
    // Standard error goes straight to this process's standard error, leaving standard output for
    // the readiness line read below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{script, QStringLiteral("--port"), QString::number(options.mediaPort),
                          QStringLiteral("--webhook"), webhookUrl, QStringLiteral("--room-pattern"),
                          QString::fromLatin1(kRoomPattern), QStringLiteral("--stdin-lifeline")};
    if (!options.mediaAddress.isEmpty())
        arguments << QStringLiteral("--rtc-address") << options.mediaAddress;
    m_process.start(node, arguments);
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        *error = QStringLiteral("the media server did not start: %1").arg(m_process.errorString());
        return false;
    }
    // It prints its address once listening.
    QByteArray line;
    // Output is gathered until it holds a newline, and its content is not checked. Each read may
    // wait the full timeout, so the total wait can exceed 20 seconds.
    while (!line.contains('\n')) {
        if (!m_process.waitForReadyRead(kStartTimeoutMs)) {
            *error = QStringLiteral("the media server did not come up (exit code %1)").arg(m_process.exitCode());
            return false;
        }
        line += m_process.readAllStandardOutput();
    }
    return true;
}

} // namespace mirvane::devservice
