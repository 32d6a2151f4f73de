#pragma once
// build/mirvane-devservice run as a child process on a free loopback port, with the demo
// workspace, its development admin tools and a blocking HTTP client for them: the real
// service that the hub tests talk to. It can be killed and started again on the same port
// with the same state (users, tokens, servers survive).
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace mirvane::test {

class LiveService {
public:
    static constexpr const char *AdminToken = "client-hub-tests-admin-token";

    explicit LiveService(QStringList extraArguments = {}) : m_extra(std::move(extraArguments))
    {
        if (!start())
            qFatal("the development service did not start: %s", qPrintable(m_log.join(QLatin1Char('\n'))));
    }
    ~LiveService() { kill(); }

    // Starts the process (again on the same port after the first time); true once it listens.
    bool start()
    {
        kill();
        const QString binary = QDir(qEnvironmentVariable("MIRVANE_BUILD_DIR")).filePath(QStringLiteral("mirvane-devservice"));
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardError, [this] {
            m_pending += m_process->readAllStandardError();
            qsizetype end;
            while ((end = m_pending.indexOf('\n')) >= 0) {
                m_log << QString::fromUtf8(m_pending.left(end));
                m_pending.remove(0, end + 1);
            }
        });
        m_process->start(binary, QStringList{QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--seed"),
                                             QStringLiteral("demo"), QStringLiteral("--data"),
                                             m_dir.filePath(QStringLiteral("state.json")), QStringLiteral("--admin-token"),
                                             QString::fromLatin1(AdminToken)} + m_extra);
        static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
        const bool up = QTest::qWaitFor([&] {
            for (const QString &line : std::as_const(m_log)) {
                if (const auto match = listening.match(line); match.hasMatch()) {
                    m_port = match.captured(1).toUShort();
                    return true;
                }
            }
            return m_process->state() == QProcess::NotRunning;
        }, 20000);
        return up && m_port != 0 && m_process->state() == QProcess::Running;
    }

    // Ends the process at once, as a crash would: sockets are cut without close messages.
    void kill()
    {
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
        m_log.clear();
        m_pending.clear();
        m_output.clear();
    }

    quint16 port() const { return m_port; }
    // Lines the service printed on standard output since the last start (handoff links).
    QStringList outputLines()
    {
        m_output += m_process->readAllStandardOutput();
        return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Where the service keeps the bytes of stored files, beside its state file.
    QString objectsFolder() const { return m_dir.filePath(QStringLiteral("state.json.objects")); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString apiBase() const { return baseUrl() + QStringLiteral("/api"); }
    QString hubUrl() const { return baseUrl() + QStringLiteral("/hubs/chat"); }

    // Request lines logged since the last start ("POST /api/auth/refresh 200 3ms").
    QStringList requestLines(const QString &startingWith) const
    {
        QStringList found;
        for (const QString &line : m_log)
            if (line.startsWith(startingWith))
                found << line;
        return found;
    }

    QJsonDocument request(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                          const QString &token = {}, int *status = nullptr)
    {
        QNetworkRequest request(QUrl(baseUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        if (path.startsWith(QLatin1String("/dev/admin")))
            request.setRawHeader("X-Admin-Token", AdminToken);
        QNetworkReply *reply = m_network.sendCustomRequest(
            request, method, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(10000);
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        reply->deleteLater();
        return document;
    }

    // The auth reply of a demo user.
    QJsonObject signIn(const QString &username)
    {
        return request("POST", QStringLiteral("/api/auth/login"),
                       QJsonObject{{QStringLiteral("identifier"), username}, {QStringLiteral("password"), QStringLiteral("mirvane-demo")}})
            .object();
    }

    // The user's live hub connections as the service sees them: groups and methods called.
    QJsonArray connections(const QString &userId = {})
    {
        return request("GET", QStringLiteral("/dev/admin/hub/connections?userId=") + userId).array();
    }

    // The groups of the user's one connection (sorted), or {"<n connections>"} when there is not exactly one.
    QStringList groups(const QString &userId) { return field(userId, QStringLiteral("groups"), false); }
    // The hub methods the user's one connection called, in order; Ping left out.
    QStringList calls(const QString &userId) { return field(userId, QStringLiteral("calls"), true); }

    void cutSockets(const QString &userId)
    {
        request("POST", QStringLiteral("/dev/admin/hub/users/%1/abort").arg(userId));
    }

private:
    QStringList field(const QString &userId, const QString &name, bool skipPing)
    {
        QJsonArray live;
        for (const QJsonValue &connection : connections(userId))
            if (connection.toObject().value(QStringLiteral("handshaken")).toBool())
                live.append(connection);
        if (live.size() != 1)
            return {QStringLiteral("<%1 connections>").arg(live.size())};
        QStringList values;
        for (const QJsonValue &value : live[0].toObject().value(name).toArray())
            if (!skipPing || value.toString() != QLatin1String("Ping()"))
                values << value.toString();
        return values;
    }

    QStringList m_extra;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    QStringList m_log;
    QByteArray m_pending;
    QByteArray m_output;
    QNetworkAccessManager m_network;
};

} // namespace mirvane::test
