/*
 * Runs the chat hub over WebSockets. A POST to negotiate hands out a connection id and a one-use
 * token, and accept matches the upgraded socket to that token and to the caller's bearer token.
 * Each accepted socket becomes a Connection, kept in m_connections by id. Incoming frames are
 * split into records; the first record must be a JSON protocol handshake, after which invocations
 * go to registered methods. m_groups and m_userConnections index connection ids for the fan-out
 * calls, and drop removes a connection from both. A ticker enforces handshake and client timeouts,
 * token expiry and keep-alive pings.
 */
#include "hub/hub.h"

#include "core/clock.h"
#include "core/http_server.h"
#include "auth/jwt.h"
#include "core/service.h"
#include "hub/hub_protocol.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebSocket>

namespace mirvane::devservice {

namespace proto = hubprotocol;

// One accepted socket. closing is set once a close has begun, after which receive ignores further
// data. drop erases the entry when the socket reports disconnected.
struct Hub::Connection
{
    QString id;
    QString userId;
    std::unique_ptr<QWebSocket> socket;
    // Bytes of an unfinished record, carried over between frames.
    QByteArray buffer;
    bool handshaken = false;
    bool closing = false;
    QSet<QString> groups;
    qint64 openedAt = 0;
    // These ms timestamps drive the client timeout and the keep-alive ping in tick.
    qint64 lastReceived = 0;
    qint64 lastSent = 0;
    qint64 tokenExpiresAt = 0; // ms; the connection is closed once its access token expires
    QStringList calls;         // "Method(first argument)", oldest first, for the admin surface
};

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

constexpr qint64 kNegotiationLifetimeMs = 60 * 1000;
// Largest unfinished record kept in buffer before the connection is closed.
constexpr qsizetype kMaxBufferedBytes = 1024 * 1024;
constexpr qsizetype kMaxRememberedCalls = 200;

// The `exp` of the access token the socket was opened with, in ms (0 when it has none).
qint64 tokenExpiry(const Jwt &jwt, const QString &token)
{
    const auto claims = jwt.verify(token, nowSeconds());
    // exp is in seconds and is scaled to ms here. A rejected token, or one without exp, gives 0,
    // which tick treats as never expiring.
    return claims ? qint64(claims->value(QStringLiteral("exp")).toDouble()) * 1000 : 0;
}

} // namespace

Hub::Hub(Service &service) : m_service(service)
{
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &Hub::tick);
    m_ticker.start();
}

Hub::~Hub()
{
    for (const auto &connection : std::as_const(m_connections))
        connection->socket->disconnect(this);
}

void Hub::setIntervals(int keepAliveMs, int clientTimeoutMs, int handshakeTimeoutMs)
{
    m_keepAliveMs = keepAliveMs;
    m_clientTimeoutMs = clientTimeoutMs;
    m_handshakeTimeoutMs = handshakeTimeoutMs;
    // The ticker runs at a quarter of the shorter interval, but no faster than every 50 ms:
    // intervals of 15000 and 30000 give 3750 ms.
    m_ticker.setInterval(qMax(50, qMin(keepAliveMs, clientTimeoutMs) / 4));
}

void Hub::addMethod(const QString &name, Method method)
{
    m_methods.insert(name, std::move(method));
}

void Hub::registerRoutes()
{
    m_service.router().add("POST", "/hubs/chat/negotiate", [this](RequestContext &context) {
        const QString userId = m_service.authenticate(context);
        if (userId.isEmpty())
            return Reply::bytes("Unauthorized", "text/plain", 401);
        const QString connectionId = randomToken(16);
        const QString connectionToken = randomToken(16);
        const qint64 now = nowMs();
        // Forget stale negotiations so that abandoned ones cannot pile up.
        for (auto it = m_negotiations.begin(); it != m_negotiations.end();)
            it = it->expiresAt < now ? m_negotiations.erase(it) : std::next(it);
        // Keyed by the token, which the client sends back as the id query item; the entry lasts 60
        // seconds.
        m_negotiations.insert(connectionToken, {userId, connectionId, now + kNegotiationLifetimeMs});
        return Reply::json(QJsonObject{
            {"negotiateVersion", 1},
            {"connectionId", connectionId},
            {"connectionToken", connectionToken},
            {"availableTransports", QJsonArray{QJsonObject{
                {"transport", "WebSockets"}, {"transferFormats", QJsonArray{"Text", "Binary"}}}}},
        });
    }, Access::Public);
    // A plain GET on the hub path has not been upgraded, so it is answered as a request without a
    // connection id.
    m_service.router().add("GET", "/hubs/chat", [](RequestContext &) {
        return Reply::bytes("Connection ID required", "text/plain", 400);
    }, Access::Public);
}

void Hub::attach(HttpServer &server)
{
    // Each signal drains every pending socket, since one signal may stand for several connections.
    connect(&server, &HttpServer::newWebSocketConnection, this, [this, &server] {
        while (server.hasPendingWebSocketConnections())
            accept(server.nextPendingWebSocketConnection());
    });
}

void Hub::accept(std::unique_ptr<QWebSocket> socket)
{
    // A RequestContext is built from the upgrade request's query and Authorization header, so the
    // same authenticate used for HTTP requests applies here.
    const QUrlQuery query(socket->requestUrl());
    RequestContext context;
    context.query = query;
    const QByteArray authorization = socket->request().rawHeader("Authorization");
    if (!authorization.isEmpty())
        context.headers.insert("authorization", authorization);
    const QString userId = m_service.authenticate(context);

    QString connectionId;
    const QString token = query.queryItemValue(QStringLiteral("id"));
    if (!token.isEmpty()) {
        // take removes the token at once, so each negotiation can be used only once, even when the
        // check below fails.
        const auto negotiation = m_negotiations.take(token);
        // The socket must belong to the user who negotiated and arrive within 60 seconds;
        // otherwise connectionId stays empty and the socket is refused.
        if (negotiation.userId == userId && negotiation.expiresAt >= nowMs())
            connectionId = negotiation.connectionId;
    } else if (!userId.isEmpty()) {
        connectionId = randomToken(16); // connected without negotiating
    }
    if (userId.isEmpty() || connectionId.isEmpty()) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unauthorized"));
        // The socket is handed to the event loop for deletion instead of being destroyed inside
        // this call.
        socket.release()->deleteLater();
        return;
    }

    auto connection = std::make_shared<Connection>();
    connection->id = connectionId;
    connection->userId = userId;
    connection->socket = std::move(socket);
    connection->openedAt = connection->lastReceived = connection->lastSent = nowMs();
    connection->tokenExpiresAt = tokenExpiry(m_service.jwt(), m_service.accessTokenOf(context));
    QWebSocket *raw = connection->socket.get();
    m_connections.insert(connectionId, connection);
    // The handlers look the connection up by id instead of capturing it, so once drop has run they
    // do nothing.
    connect(raw, &QWebSocket::textMessageReceived, this, [this, connectionId](const QString &text) {
        if (auto it = m_connections.find(connectionId); it != m_connections.end())
            receive(**it, text.toUtf8());
    });
    connect(raw, &QWebSocket::binaryMessageReceived, this, [this, connectionId](const QByteArray &data) {
        if (auto it = m_connections.find(connectionId); it != m_connections.end())
            receive(**it, data);
    });
    // Queued, so drop, which releases the socket, runs only after the disconnected signal has
    // returned.
    connect(raw, &QWebSocket::disconnected, this, [this, connectionId] { drop(connectionId); },
            Qt::QueuedConnection);
}

void Hub::receive(Connection &connection, const QByteArray &data)
{
    if (connection.closing)
        return;
    connection.lastReceived = nowMs();
    const QList<QByteArray> records = proto::takeRecords(connection.buffer, data);
    // Checked after complete records have been taken out, so only an unfinished record of more
    // than 1 MiB closes the connection.
    if (connection.buffer.size() > kMaxBufferedBytes) {
        closeWithError(connection, QStringLiteral("Connection closed with an error. The message is too large."));
        return;
    }
    for (const QByteArray &record : records)
        if (!handleRecord(connection, record))
            return;
}

bool Hub::handleRecord(Connection &connection, const QByteArray &record)
{
    const auto message = proto::parseRecord(record);
    if (!connection.handshaken) {
        // The handshake must be {protocol: "json", version: 1}; toInt(-1) makes a missing version
        // fail.
        if (!message || message->value("protocol").toString() != QLatin1String("json")
            || message->value("version").toInt(-1) != 1) {
            const QString error = message ? QStringLiteral("The protocol is not supported.")
                                          : QStringLiteral("The handshake request is not valid JSON.");
            send(connection, proto::encode(QJsonObject{{"error", error}}));
            connection.closing = true;
            connection.socket->close();
            return false;
        }
        connection.handshaken = true;
        // An empty JSON object acknowledges a successful handshake.
        send(connection, proto::encode(QJsonObject{}));
        // A connection joins the per-user index only after its handshake. The first such
        // connection of a user emits the online change.
        m_userConnections[connection.userId].insert(connection.id);
        if (m_userConnections.value(connection.userId).size() == 1)
            emit userConnectionChanged(connection.userId, true);
        return true;
    }
    // After the handshake, every record needs a numeric type.
    if (!message || !message->value("type").isDouble()) {
        closeWithError(connection, QStringLiteral("Connection closed with an error. InvalidDataException: the message is not a valid hub message."));
        return false;
    }
    switch (message->value("type").toInt()) {
    case proto::Invocation:
        invoke(connection, *message);
        return true;
    // A ping only refreshes lastReceived, which receive has already done; a cancellation is
    // accepted without effect.
    case proto::Ping:
    case proto::CancelInvocation:
        return true;
    case proto::Close:
        connection.closing = true;
        connection.socket->close();
        return false;
    default:
        closeWithError(connection, QStringLiteral("Connection closed with an error. InvalidDataException: unsupported message type."));
        return false;
    }
}

void Hub::invoke(Connection &connection, const QJsonObject &message)
{
    const QJsonValue idValue = message.value("invocationId");
    const QString invocationId = idValue.isString() ? idValue.toString() : QString();
    const QString target = message.value("target").toString();
    const QJsonValue arguments = message.value("arguments");
    // The call log keeps the newest 200 entries. A call to Join with arguments ["x"] is logged as
    // Join(x), and a non-string first argument shows as Join().
    if (connection.calls.size() >= kMaxRememberedCalls)
        connection.calls.removeFirst();
    connection.calls << target + u'(' + arguments.toArray().at(0).toString() + u')';

    QString error;
    const auto method = m_methods.constFind(target);
    if (method == m_methods.constEnd())
        error = QStringLiteral("Failed to invoke '%1' due to an error on the server. HubException: Method does not exist.").arg(target);
    else if (!arguments.isArray() && !arguments.isUndefined())
        error = QStringLiteral("Failed to invoke '%1': the arguments are not a list.").arg(target);
    else
        error = (*method)(HubCaller{connection.id, connection.userId}, arguments.toArray());

    // An invocation without an id gets no completion. None is sent either when the method has
    // started closing the connection.
    if (invocationId.isEmpty() || connection.closing)
        return;
    send(connection, proto::encode(error.isEmpty() ? proto::completion(invocationId, QJsonValue::Null)
                                                   : proto::completionError(invocationId, error)));
}

void Hub::send(Connection &connection, const QByteArray &encoded)
{
    connection.lastSent = nowMs();
    // Every message is sent as a text frame, whatever frame type the client uses.
    connection.socket->sendTextMessage(QString::fromUtf8(encoded));
}

void Hub::closeWithError(Connection &connection, const QString &error, bool allowReconnect)
{
    // The close message is sent before the socket closes; allowReconnect travels inside that
    // message to the client.
    send(connection, proto::encode(proto::close(error, allowReconnect)));
    connection.closing = true;
    connection.socket->close();
}

void Hub::drop(const QString &connectionId)
{
    // take makes the cleanup run at most once for each connection.
    const auto connection = m_connections.take(connectionId);
    if (!connection)
        return;
    for (const QString &group : std::as_const(connection->groups)) {
        auto it = m_groups.find(group);
        if (it != m_groups.end()) {
            it->remove(connectionId);
            if (it->isEmpty())
                m_groups.erase(it);
        }
    }
    auto user = m_userConnections.find(connection->userId);
    // Only the removal of a user's last connection emits the offline change, matching the online
    // emit in handleRecord.
    if (user != m_userConnections.end() && user->remove(connectionId) && user->isEmpty()) {
        m_userConnections.erase(user);
        emit userConnectionChanged(connection->userId, false);
    }
    connection->socket.release()->deleteLater();
}

void Hub::tick()
{
    const qint64 now = nowMs();
    // The loop walks a copy of the values, so it does not rely on m_connections staying unchanged
    // while sockets are written to or closed.
    const auto connections = m_connections.values();
    for (const auto &connection : connections) {
        if (connection->closing)
            continue;
        // The checks are tried in order and at most one applies per tick: handshake timeout, token
        // expiry, client silence, then keep-alive.
        if (!connection->handshaken && now - connection->openedAt > m_handshakeTimeoutMs) {
            connection->closing = true;
            connection->socket->close();
        } else if (connection->handshaken && connection->tokenExpiresAt > 0 && now >= connection->tokenExpiresAt) {
            // As the hosted hub does once a connection's authentication expires: the client may
            // come back at once with a fresh token.
            closeWithError(*connection, QStringLiteral("Connection closed with an error. The access token has expired."), true);
        } else if (now - connection->lastReceived > m_clientTimeoutMs) {
            // This can also close a connection still in its handshake window, if it has been
            // silent for longer than the client timeout.
            closeWithError(*connection, QStringLiteral("Server timeout elapsed without receiving a message from the client."));
        } else if (connection->handshaken && now - connection->lastSent >= m_keepAliveMs) {
            // A ping goes out only after a full keep-alive interval with nothing sent, because
            // every send resets lastSent.
            send(*connection, proto::encode(proto::ping()));
        }
    }
}

void Hub::addToGroup(const QString &connectionId, const QString &group)
{
    auto connection = m_connections.value(connectionId);
    if (!connection)
        return;
    connection->groups.insert(group);
    // The connection's group set and m_groups are updated together; an unknown connection id
    // changes nothing.
    m_groups[group].insert(connectionId);
}

void Hub::removeFromGroup(const QString &connectionId, const QString &group)
{
    if (auto connection = m_connections.value(connectionId))
        connection->groups.remove(group);
    auto it = m_groups.find(group);
    if (it != m_groups.end()) {
        it->remove(connectionId);
        // Empty groups are erased, so m_groups holds only groups that have members.
        if (it->isEmpty())
            m_groups.erase(it);
    }
}

void Hub::toGroupExcept(const QString &group, const QString &exceptConnectionId, const QString &event,
                        const QJsonValue &payload)
{
    const auto members = m_groups.value(group);
    if (members.isEmpty())
        return;
    const QByteArray encoded = proto::encode(proto::invocation(event, QJsonArray{payload}));
    for (const QString &id : members) {
        auto connection = m_connections.value(id);
        // Connections still in their handshake, or already closing, are skipped.
        if (connection && id != exceptConnectionId && connection->handshaken && !connection->closing)
            send(*connection, encoded);
    }
}

void Hub::toGroup(const QString &group, const QString &event, const QJsonValue &payload)
{
    toGroupExcept(group, QString(), event, payload);
}

void Hub::toUsers(const QStringList &userIds, const QString &event, const QJsonValue &payload)
{
    QByteArray encoded;
    // Duplicate user ids are merged, so no connection gets the event twice. m_userConnections
    // holds only handshaken connections, and the payload is encoded only once a receiver is found.
    for (const QString &userId : QSet<QString>(userIds.begin(), userIds.end())) {
        for (const QString &id : m_userConnections.value(userId)) {
            auto connection = m_connections.value(id);
            if (!connection || connection->closing)
                continue;
            if (encoded.isEmpty())
                encoded = proto::encode(proto::invocation(event, QJsonArray{payload}));
            send(*connection, encoded);
        }
    }
}

void Hub::toGroupAndUsers(const QString &group, const QStringList &userIds, const QString &event,
                          const QJsonValue &payload)
{
    // A connection that is in the group and also belongs to a listed user is in the set once, so
    // it gets one copy.
    QSet<QString> connectionIds = m_groups.value(group);
    for (const QString &userId : userIds)
        connectionIds.unite(m_userConnections.value(userId));
    QList<std::shared_ptr<Connection>> connections;
    for (const QString &id : std::as_const(connectionIds))
        if (auto connection = m_connections.value(id))
            connections << connection;
    sendEach(connections, event, [&payload](const QString &) { return payload; });
}

void Hub::sendEach(const QList<std::shared_ptr<Connection>> &connections, const QString &event,
                   const PayloadFor &payloadFor)
{
    QHash<QString, QByteArray> encodedFor;
    for (const auto &connection : connections) {
        if (!connection->handshaken || connection->closing)
            continue;
        // The payload is computed and encoded once per user id and shared by all of that user's
        // connections. An undefined payload stores an empty encoding, which skips that user.
        auto it = encodedFor.find(connection->userId);
        if (it == encodedFor.end()) {
            const QJsonValue payload = payloadFor(connection->userId);
            it = encodedFor.insert(connection->userId, payload.isUndefined()
                ? QByteArray() : proto::encode(proto::invocation(event, QJsonArray{payload})));
        }
        if (!it->isEmpty())
            send(*connection, *it);
    }
}

void Hub::toGroupEach(const QString &group, const QString &event, const PayloadFor &payloadFor)
{
    QList<std::shared_ptr<Connection>> connections;
    for (const QString &id : m_groups.value(group))
        if (auto connection = m_connections.value(id))
            connections << connection;
    sendEach(connections, event, payloadFor);
}

void Hub::toUsersEach(const QStringList &userIds, const QString &event, const PayloadFor &payloadFor)
{
    QList<std::shared_ptr<Connection>> connections;
    for (const QString &userId : QSet<QString>(userIds.begin(), userIds.end()))
        for (const QString &id : m_userConnections.value(userId))
            if (auto connection = m_connections.value(id))
                connections << connection;
    sendEach(connections, event, payloadFor);
}

QJsonArray Hub::describeConnections(const QString &userId) const
{
    QJsonArray out;
    for (const auto &connection : std::as_const(m_connections)) {
        if (!userId.isEmpty() && connection->userId != userId)
            continue;
        // Sorted because QSet iteration order is arbitrary.
        QStringList groups(connection->groups.begin(), connection->groups.end());
        groups.sort();
        out.append(QJsonObject{{"connectionId", connection->id}, {"userId", connection->userId},
                               {"handshaken", connection->handshaken}, {"groups", QJsonArray::fromStringList(groups)},
                               {"calls", QJsonArray::fromStringList(connection->calls)}});
    }
    return out;
}

void Hub::closeUser(const QString &userId, const QString &error, bool allowReconnect)
{
    // Handshaken connections are found through the user index and get a close message.
    for (const QString &id : m_userConnections.value(userId))
        if (auto connection = m_connections.value(id); connection && !connection->closing)
            closeWithError(*connection, error, allowReconnect);
    // Sockets that never finished the handshake are not in m_userConnections.
    for (const auto &connection : std::as_const(m_connections))
        if (connection->userId == userId && !connection->handshaken && !connection->closing) {
            connection->closing = true;
            connection->socket->close();
        }
}

void Hub::abortUser(const QString &userId)
{
    const auto connections = m_connections.values();
    for (const auto &connection : connections)
        if (connection->userId == userId)
            connection->socket->abort();
}

void Hub::removeUserFromGroup(const QString &userId, const QString &group)
{
    // Goes through removeFromGroup for each connection, so both indexes stay in step.
    for (const QString &id : m_userConnections.value(userId))
        removeFromGroup(id, group);
}

} // namespace mirvane::devservice
