/*
 * Runs the service inside the test process on a port the system picks, and offers blocking HTTP
 * helpers around it. raw() sends any method and waits for the reply through a signal spy;
 * request() turns a JSON object into the body and calls raw(). registerUser() first reads the
 * legal catalog, so a registration accepts exactly the documents marked required. The free
 * functions pull the token and user id out of its reply.
 */
#pragma once

#include "core/service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sodium.h>

namespace mirvane::devservice::testing {

struct HttpResult
{
    int status = 0;
    QByteArray body;
    // A body that is not JSON gives an empty object or array.
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    // The code field of an error body; empty if absent.
    QString code() const { return object().value(QStringLiteral("code")).toString(); }
};

// A service running in this process on a free loopback port, and a small blocking client.
class ServiceHarness
{
public:
    explicit ServiceHarness(Options options = {})
    {
        // sodium_init returns 1 when already initialised, so only -1 aborts and several harnesses
        // can be made in one run.
        if (sodium_init() < 0)
            qFatal("libsodium");
        // Port 0 replaces any port the caller gave, so the system picks a free one.
        options.port = 0;
        service = std::make_unique<Service>(options);
        QString error;
        // A service that does not start aborts the whole test run through qFatal.
        if (!service->start(&error))
            qFatal("service did not start: %s", qPrintable(error));
    }

    QString url(const QString &path) const { return service->baseUrl() + path; }

    HttpResult request(const QByteArray &method, const QString &path, const QJsonValue &body = {},
                       const QString &token = {})
    {
        QByteArray data;
        // Only an object is sent as a body; arrays and the default null value send nothing.
        if (body.isObject())
            data = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        return raw(method, path, data, token);
    }

    HttpResult raw(const QByteArray &method, const QString &path, const QByteArray &data,
                   const QString &token = {}, const QByteArray &contentType = "application/json")
    {
        // A path starting with http is used as given, as HubClient does with url(); anything else
        // goes under /api, so /auth/register becomes base + /api/auth/register.
        QNetworkRequest request(QUrl(path.startsWith(QLatin1String("http")) ? path : url(QStringLiteral("/api") + path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        // sendCustomRequest takes any verb, including a GET with a body.
        QNetworkReply *reply = network.sendCustomRequest(request, method, data);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The spy is connected before the event loop runs again; the check skips the wait when the
        // reply is already done, and at most 20 s are waited.
        if (!reply->isFinished())
            finished.wait(20000);
        HttpResult result;
        // Status stays 0 when no HTTP reply came, as after a timeout or a refused connection.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        // The reply is deleted on a later event loop turn; the result already holds its status and
        // body.
        reply->deleteLater();
        return result;
    }

    // Registers a user (accepting the required agreements) and returns the auth reply.
    QJsonObject registerUser(const QString &username, const QString &password = QStringLiteral("password1"))
    {
        // The email is the username plus a fixed domain.
        const HttpResult result = request("POST", QStringLiteral("/auth/register"), QJsonObject{
            {"username", username},
            {"email", username + QStringLiteral("@example.test")},
            {"password", password},
            {"acceptedLegalDocuments", requiredDocuments()},
        });
        // Any status but 201 aborts the run, printing the body.
        if (result.status != 201)
            qFatal("registration of %s failed: %s", qPrintable(username), result.body.constData());
        return result.object();
    }

    QJsonArray requiredDocuments()
    {
        QJsonArray accepted;
        // The catalog is fetched on each call; only documents flagged requiredForRegistration are
        // accepted, each by slug and version.
        for (const QJsonValue &doc : request("GET", QStringLiteral("/legal/catalog")).object().value("documents").toArray())
            if (doc.toObject().value("requiredForRegistration").toBool())
                accepted.append(QJsonObject{{"slug", doc.toObject().value("slug")}, {"version", doc.toObject().value("version")}});
        return accepted;
    }

    std::unique_ptr<Service> service;
    QNetworkAccessManager network;
};

// Options naming a media server, so that voice joins answer with an address and a token.
inline Options withMediaServer(Options options = {})
{
    options.livekitUrl = QStringLiteral("wss://media.example.test");
    options.livekitKey = QStringLiteral("devkey");
    options.livekitSecret = QStringLiteral("devsecret-devsecret-devsecret-00");
    return options;
}

inline QString tokenOf(const QJsonObject &auth)
{
    // Empty when the reply has no accessToken.
    return auth.value(QStringLiteral("accessToken")).toString();
}

inline QString idOf(const QJsonObject &auth)
{
    // The id sits under the user object of the auth reply; empty if absent.
    return auth.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
}

} // namespace mirvane::devservice::testing
