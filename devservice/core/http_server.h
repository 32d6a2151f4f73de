#pragma once

#include "core/router.h"

#include <QAbstractHttpServer>
#include <functional>

namespace mirvane::devservice {

// Serves every path of the service from one router; WebSocket upgrades on the hub path are
// handed to Qt's WebSocket server (the hub picks them up through newWebSocketConnection).
class HttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    HttpServer(Router &router, qint64 maxJsonBodyBytes, qint64 maxUploadBytes, QObject *parent = nullptr);

    // Answers the bearer token of a request with a user id, or empty when it is not acceptable.
    void setAuthenticator(std::function<QString(const RequestContext &)> authenticator);
    void setWebSocketPath(const QString &path) { m_webSocketPath = path; }

    // One request as read from the wire, answered without a socket: size limit, route,
    // JSON body, sign-in, handler.
    Reply dispatch(RequestContext &context);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void send(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply);

    Router &m_router;
    qint64 m_maxJsonBodyBytes;
    qint64 m_maxUploadBytes;
    QString m_webSocketPath;
    std::function<QString(const RequestContext &)> m_authenticator;
};

} // namespace mirvane::devservice
