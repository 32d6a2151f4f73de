/*
 * Routes raw HTTP requests to registered handlers. handleRequest copies each request into a
 * RequestContext with lowercase header names and lets WebSocket upgrades on the hub path pass
 * unanswered; for everything else it sends what dispatch returns. dispatch runs its checks in a
 * fixed order: body size, route match, JSON parsing for /api/ paths, then the authenticator for
 * Signed routes. Each request ends with one log line on standard error.
 */
#include "core/http_server.h"

#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTextStream>

namespace mirvane::devservice {

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

bool isApiPath(const QString &path)
{
    return path.startsWith(QLatin1String("/api/"));
}

// One line per request on standard error: never the query (it may carry a token) nor headers.
void logRequest(const QString &method, const QString &path, int status, qint64 elapsedMs)
{
    static QTextStream err(stderr);
    err << method << ' ' << path << ' ' << status << ' ' << elapsedMs << "ms\n";
    err.flush();
}

} // namespace

HttpServer::HttpServer(Router &router, qint64 maxJsonBodyBytes, qint64 maxUploadBytes, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
    , m_maxJsonBodyBytes(maxJsonBodyBytes)
    , m_maxUploadBytes(maxUploadBytes)
{
}

void HttpServer::setAuthenticator(std::function<QString(const RequestContext &)> authenticator)
{
    m_authenticator = std::move(authenticator);
}

bool HttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QElapsedTimer timer;
    timer.start();
    RequestContext context;
    context.method = methodName(request.method());
    context.path = request.url().path();
    context.query = request.query();
    context.rawBody = request.body();
    for (const auto &[name, value] : request.headers())
        context.headers.insert(name.toLower(), value);

    // Only an upgrade aimed at m_webSocketPath is left unanswered; an upgrade on any other path
    // goes through normal dispatch.
    if (context.headers.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0
        && context.path == m_webSocketPath) {
        // Written nothing: Qt hands the socket to its WebSocket server.
        logRequest(QStringLiteral("UPGRADE"), context.path, 101, timer.elapsed());
        return true;
    }

    const Reply reply = dispatch(context);
    send(request, socket, reply);
    logRequest(context.method, context.path, reply.status, timer.elapsed());
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Gives the same reply that dispatch gives for an unknown path.
    send(request, socket, errors::notFound(QStringLiteral("common.not_found"), QStringLiteral("No such address.")));
}

Reply HttpServer::dispatch(RequestContext &context)
{
    const bool api = isApiPath(context.path);
    // /api/ bodies are JSON and use the JSON limit; every other path uses the upload limit.
    const qint64 limit = api ? m_maxJsonBodyBytes : m_maxUploadBytes;
    // Size is checked before routing, so an oversized body gets 413 even on an unknown path.
    if (context.rawBody.size() > limit)
        return Reply::error(413, QStringLiteral("request.too_large"),
                            QStringLiteral("The request body is too large."),
                            QJsonObject{{"limitBytes", double(limit)}});

    const auto match = m_router.match(context.method, context.path, &context.params);
    // A known path with no handler for this method gets 405; an unknown path gets 404.
    if (!match.handler) {
        if (match.pathKnown)
            return Reply::error(405, QStringLiteral("request.method_not_allowed"),
                                QStringLiteral("This method is not allowed here."));
        return errors::notFound(QStringLiteral("common.not_found"), QStringLiteral("No such address."));
    }

    // Only /api/ routes parse JSON. A blank body leaves context.body as an empty object, so
    // BodyReader sees every member as absent.
    if (api && !context.rawBody.trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(context.rawBody, &error);
        // A JSON array or scalar body is refused in the same way as malformed JSON.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return errors::invalidBody();
        context.body = document.object();
    }

    // Signed routes need the authenticator to return a user id. With no authenticator set, or an
    // empty result, the unauthorized error is returned before the handler runs.
    if (match.access == Access::Signed) {
        context.userId = m_authenticator ? m_authenticator(context) : QString();
        if (context.userId.isEmpty())
            return errors::unauthorized();
    }
    return (*match.handler)(context);
}

void HttpServer::send(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto &[name, value] : reply.headers)
        responder.writeHeader(name, value);
    // Content-Length always comes from the body size, so an empty body sends 0.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

} // namespace mirvane::devservice
