#pragma once
// A PipeWire daemon of the test's own in a private runtime folder (pipewire-test.conf), and
// linking two ports by name there: without a session manager nothing links by itself.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace mirvane::testing {

class PipeWireDaemon {
public:
    // Points this process's PipeWire clients (XDG_RUNTIME_DIR) at the new daemon.
    bool start()
    {
        if (!m_runtime.isValid())
            return false;
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qunsetenv("PIPEWIRE_REMOTE");
        qunsetenv("PIPEWIRE_RUNTIME_DIR");
        const QString config = qEnvironmentVariable("MIRVANE_SOURCE_DIR") + QStringLiteral("/tests/client/voice/wayland/pipewire-test.conf");
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral("pipewire"), {QStringLiteral("-c"), config});
        if (!m_daemon.waitForStarted(5000))
            return false;
        return QTest::qWaitFor([this] { return QFile::exists(socketPath()); }, 10000);
    }
    ~PipeWireDaemon()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
    }
    QString socketPath() const { return m_runtime.filePath(QStringLiteral("pipewire-0")); }

    // Tries for a few seconds: the ports appear once both nodes are set up.
    static bool link(const QString &output, const QString &input)
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            QProcess pwLink;
            pwLink.start(QStringLiteral("pw-link"), {output, input});
            if (pwLink.waitForFinished(5000) && pwLink.exitCode() == 0)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

private:
    QTemporaryDir m_runtime;
    QProcess m_daemon;
};

} // namespace mirvane::testing
