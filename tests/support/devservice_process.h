/*
 * Launches mirvane-devservice from MIRVANE_BUILD_DIR and blocks until it prints its address on
 * stderr. RestActor then sends JSON requests under that address plus /api, carrying the bearer
 * token obtained by login. RestResult holds each call's HTTP status and parsed body.
 */
#pragma once
// build/mirvane-devservice started on a free loopback port, and a small blocking REST
// client to act as other users against it.
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace mirvane::test {

class DevserviceProcess {
public:
    explicit DevserviceProcess(const QStringList &arguments = {QStringLiteral("--seed"), QStringLiteral("demo")})
    {
        m_process.setProgram(qEnvironmentVariable("MIRVANE_BUILD_DIR") + QStringLiteral("/mirvane-devservice"));
        // Port 0 lets the service choose a free port; the caller's arguments (a demo seed by
        // default) follow it.
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start();
        static const QRegularExpression listening(QStringLiteral("listening on (http://[0-9.:]+)"));
        // Keeps all stderr seen so far, so a listening line split across two reads still matches.
        QByteArray seen;
        QDeadlineTimer deadline(20000);
        // Stops once the address is found, after 20 s, or when the process has exited; in the last
        // two cases the base URL stays empty and running() is false.
        while (m_baseUrl.isEmpty() && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            seen += m_process.readAllStandardError();
            if (const auto match = listening.match(QString::fromUtf8(seen)); match.hasMatch())
                m_baseUrl = match.captured(1);
        }
    }
    ~DevserviceProcess()
    {
        // Nothing to stop if the process never started or has already exited.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Asks the process to end, kills it if it has not finished within 5 s, then waits briefly
        // for the kill to take effect.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    bool running() const { return !m_baseUrl.isEmpty(); }
    // http://127.0.0.1:port
    QString baseUrl() const { return m_baseUrl; }

private:
    QProcess m_process;
    QString m_baseUrl;
};

struct RestResult {
    // Stays 0 when no HTTP status arrived, e.g. after a connection failure or the 20 s timeout.
    int status = 0;
    QJsonValue body;
    QJsonObject object() const { return body.toObject(); }
    QJsonArray array() const { return body.toArray(); }
};

// Another user of the service, acting through plain REST calls.
class RestActor {
public:
    explicit RestActor(QString baseUrl) : m_base(std::move(baseUrl)) {}

    // Signs in; the auth reply, empty on failure.
    QJsonObject login(const QString &username, const QString &password = QStringLiteral("mirvane-demo"))
    {
        const RestResult result = call("POST", QStringLiteral("/auth/login"),
                                       QJsonObject{{QStringLiteral("identifier"), username}, {QStringLiteral("password"), password}});
        // On a failed login the previous token and user id are kept, so later calls still use
        // them.
        if (result.status != 200)
            return {};
        m_token = result.object().value(QStringLiteral("accessToken")).toString();
        m_userId = result.object().value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
        return result.object();
    }
    QString userId() const { return m_userId; }
    QString token() const { return m_token; }

    // Blocks in a local event loop for up to 20 s. Only an object or array body is sent; any other
    // value sends an empty body.
    RestResult call(const QByteArray &method, const QString &path, const QJsonValue &body = QJsonValue(QJsonValue::Undefined))
    {
        QNetworkRequest request(QUrl(m_base + QStringLiteral("/api") + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toLatin1());
        const QByteArray data = body.isObject()  ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                              : body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                               : QByteArray();
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, data);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        // Skips waiting when the reply has already finished.
        if (!reply->isFinished())
            loop.exec();
        RestResult result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        // A body that is neither object nor array, including an empty or unparsable one, becomes
        // an empty array.
        result.body = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        reply->deleteLater();
        return result;
    }

private:
    QString m_base;
    QString m_token;
    QString m_userId;
    QNetworkAccessManager m_network;
};

} // namespace mirvane::test
