/*
 * Routes negotiate and hub-path HTTP requests through a QHttpServer, and hands WebSocket
 * connections to acceptSocket, which keeps each socket and splits its text on the 0x1e record
 * separator. The first record on each socket is taken as the handshake and answered according to
 * the handshake mode. Later records are logged, answered as invocations when enabled, then passed
 * to onRecord and emitted as recordReceived. Tests set the public mode fields before the client
 * connects and inspect the recorded lists afterwards; client() is the newest socket.
 */
#pragma once
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <vector>

// A hub on 127.0.0.1 speaking just enough of the protocol to drive a client: negotiate,
// the WebSocket upgrade, the handshake, and raw records in both directions. It can answer
// invocations itself, and be killed and brought back on the same port.
class FakeHub : public QObject {
    Q_OBJECT
public:
    // Ok offers WebSockets with a connection token, NoWebSockets offers only LongPolling, Redirect
    // sends a url and access token, and the other three send a bare 401, 404 or 503.
    enum class Negotiate { Ok, Unauthorized, NotFound, NoWebSockets, Broken, Redirect };
    // Accept sends {} followed by afterHandshake, Refuse sends an error record, Never stays
    // silent, and Hangup aborts the socket.
    enum class Handshake { Accept, Refuse, Never, Hangup };

    Negotiate negotiate = Negotiate::Ok;
    // With Negotiate::Redirect: the address and token to send once instead of this hub's own.
    std::optional<QJsonObject> redirectTo;
    Handshake handshake = Handshake::Accept;
    QByteArray afterHandshake;          // sent in the same message as the handshake answer
    bool refuseUpgrade = false;         // answer the upgrade request with 401
    std::function<void(const QJsonObject &)> onRecord;  // every record the client sends
    // Complete every invocation that waits for an answer: with an error for the methods in
    // failMethods, never for those in holdMethods, else with a null result.
    bool answerInvocations = false;
    QSet<QString> failMethods;
    QSet<QString> holdMethods;

    // Appended in arrival order: the first two by answerNegotiate, socketUrls by acceptSocket, and
    // records with every record after the handshake.
    QList<QByteArray> negotiateAuthorizations;
    QList<QUrl> negotiateUrls;
    QList<QUrl> socketUrls;
    QList<QJsonObject> records;

    FakeHub()
    {
        m_server.route(QStringLiteral("/hubs/chat/negotiate"),
                       [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                           answerNegotiate(request, std::move(responder));
                       });
        // With refuseUpgrade every request here gets 401; otherwise a request without an Upgrade:
        // websocket header gets 426, and a proper upgrade request gets no reply from this handler.
        m_server.route(QStringLiteral("/hubs/chat"),
                       [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                           if (refuseUpgrade)
                               responder.write(QHttpServerResponder::StatusCode::Unauthorized);
                           else if (request.value("Upgrade").toLower() != "websocket")
                               responder.write(QHttpServerResponder::StatusCode::UpgradeRequired);
                       });
        connect(&m_server, &QHttpServer::newWebSocketConnection, this, &FakeHub::acceptSocket);
        // Port 0 picks a free port; listening() is false when this returned 0.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return m_port != 0; }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/hubs/chat").arg(m_port)); }
    // nullptr before any connection; after a reconnect it is the newest socket, not the first.
    QWebSocket *client() const { return m_sockets.empty() ? nullptr : m_sockets.back().get(); }
    int socketCount() const { return int(m_sockets.size()); }

    // sendText, sendBinary and drop use client() without a null check, so at least one socket must
    // have been accepted.
    void sendText(const QByteArray &bytes) { client()->sendTextMessage(QString::fromUtf8(bytes)); }
    void sendBinary(const QByteArray &bytes) { client()->sendBinaryMessage(bytes); }
    void drop() { client()->abort(); }

    // Stops listening and cuts every connection, HTTP and WebSocket alike.
    void kill()
    {
        // Closes each listening server and aborts the TCP sockets it parents, then aborts the kept
        // WebSockets. The sockets stay in m_sockets, so socketCount still counts them.
        for (QTcpServer *server : m_server.servers()) {
            server->close();
            for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
                socket->abort();
        }
        for (const auto &socket : m_sockets)
            socket->abort();
    }
    // Listens again on the same port.
    bool revive()
    {
        // Reopens only servers that stopped listening, on the port first obtained; returns false
        // if any rebind fails, e.g. when another program took the port meanwhile.
        for (QTcpServer *server : m_server.servers()) {
            if (!server->isListening() && !server->listen(QHostAddress::LocalHost, m_port))
                return false;
        }
        return true;
    }

signals:
    void recordReceived(const QJsonObject &record);

private:
    void answerNegotiate(const QHttpServerRequest &request, QHttpServerResponder &&responder)
    {
        // Logged before the mode is applied, so refused negotiations are recorded too.
        negotiateAuthorizations.append(request.value("Authorization"));
        negotiateUrls.append(request.url());
        const QByteArray webSockets = "{\"transport\":\"WebSockets\",\"transferFormats\":[\"Text\",\"Binary\"]}";
        const QByteArray polling = "{\"transport\":\"LongPolling\",\"transferFormats\":[\"Text\"]}";
        switch (negotiate) {
        case Negotiate::Ok:
            responder.write("{\"negotiateVersion\":1,\"connectionId\":\"public-id\",\"connectionToken\":\"conn+token\","
                            "\"availableTransports\":[" + webSockets + "]}",
                            "application/json");
            return;
        case Negotiate::NoWebSockets:
            responder.write("{\"negotiateVersion\":1,\"connectionToken\":\"t\",\"availableTransports\":[" + polling + "]}",
                            "application/json");
            return;
        case Negotiate::Redirect: {
            // Once, to this same hub with a query of its own and another token.
            negotiate = Negotiate::Ok;
            const QJsonObject redirect = redirectTo.value_or(
                QJsonObject{{QStringLiteral("url"), url().toString() + QStringLiteral("?tenant=7")},
                            {QStringLiteral("accessToken"), QStringLiteral("redirected")}});
            responder.write(QJsonDocument(redirect));
            return;
        }
        case Negotiate::Unauthorized:
            responder.write(QHttpServerResponder::StatusCode::Unauthorized);
            return;
        case Negotiate::NotFound:
            responder.write(QHttpServerResponder::StatusCode::NotFound);
            return;
        case Negotiate::Broken:
            responder.write(QHttpServerResponder::StatusCode::ServiceUnavailable);
            return;
        }
    }

    void acceptSocket()
    {
        while (m_server.hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> socket = m_server.nextPendingWebSocketConnection();
            QWebSocket *raw = socket.get();
            socketUrls.append(raw->requestUrl());
            // Per-socket state shared by the lambda: text not yet ended by 0x1e, and whether the
            // handshake record has arrived.
            auto buffer = std::make_shared<QByteArray>();
            auto shaken = std::make_shared<bool>(false);
            connect(raw, &QWebSocket::textMessageReceived, this, [=, this](const QString &text) {
                buffer->append(text.toUtf8());
                qsizetype end;
                // Each turn takes one complete record; a message holding two records and half of a
                // third yields two, and the half waits in the buffer for the next message.
                while ((end = buffer->indexOf('\x1e')) >= 0) {
                    const QByteArray record = buffer->left(end);
                    buffer->remove(0, end + 1);
                    // The handshake record is neither parsed nor logged; only the handshake reply
                    // follows it.
                    if (!*shaken) {
                        *shaken = true;
                        answerHandshake(raw);
                        continue;
                    }
                    // A record that is not a JSON object is logged and passed on as an empty
                    // object.
                    const QJsonObject object = QJsonDocument::fromJson(record).object();
                    records.append(object);
                    // Any completion is sent before onRecord and the signal run.
                    answer(raw, object);
                    if (onRecord)
                        onRecord(object);
                    emit recordReceived(object);
                }
            });
            // The hub owns every accepted socket, aborted ones included, for its whole lifetime.
            m_sockets.push_back(std::move(socket));
        }
    }

    void answer(QWebSocket *socket, const QJsonObject &record)
    {
        const QString id = record.value(QStringLiteral("invocationId")).toString();
        const QString target = record.value(QStringLiteral("target")).toString();
        // Only type-1 records with a non-empty invocationId get a completion, and only while
        // answerInvocations is true; holdMethods wins over failMethods.
        if (!answerInvocations || record.value(QStringLiteral("type")).toInt() != 1 || id.isEmpty() ||
            holdMethods.contains(target))
            return;
        // Type-3 completion carrying either the error "<target> failed" or a null result,
        // terminated by 0x1e.
        QJsonObject completion{{QStringLiteral("type"), 3}, {QStringLiteral("invocationId"), id}};
        if (failMethods.contains(target))
            completion.insert(QStringLiteral("error"), QStringLiteral("%1 failed").arg(target));
        else
            completion.insert(QStringLiteral("result"), QJsonValue::Null);
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(completion).toJson(QJsonDocument::Compact) + '\x1e'));
    }

    void answerHandshake(QWebSocket *socket)
    {
        switch (handshake) {
        case Handshake::Accept:
            // afterHandshake goes right after the handshake separator in one message; it needs its
            // own 0x1e separators to be read as records.
            socket->sendTextMessage(QString::fromUtf8("{}\x1e" + afterHandshake));
            return;
        case Handshake::Refuse:
            socket->sendTextMessage(QStringLiteral("{\"error\":\"Requested protocol 'json' is not available.\"}\x1e"));
            return;
        case Handshake::Never:
            return;
        case Handshake::Hangup:
            socket->abort();
            return;
        }
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
};
