#pragma once

#include "core/events.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

class QWebSocket;

namespace mirvane::devservice {

class HttpServer;
class Service;

// Who called a hub method: the connection and its signed-in user.
struct HubCaller
{
    QString connectionId;
    QString userId;
};

// The realtime hub at /hubs/chat: negotiation, WebSocket connections speaking the SignalR
// JSON protocol, groups, client methods and server-to-client events.
class Hub : public QObject, public Events
{
    Q_OBJECT
public:
    // A method answers with an error text (sent as the completion's error) or nothing.
    using Method = std::function<QString(const HubCaller &, const QJsonArray &)>;

    explicit Hub(Service &service);
    ~Hub() override;

    void registerRoutes();
    void attach(HttpServer &server);
    void addMethod(const QString &name, Method method);

    bool isConnected(const QString &userId) const { return m_userConnections.contains(userId); }
    int connectionCount() const { return int(m_connections.size()); }
    void addToGroup(const QString &connectionId, const QString &group);
    void removeFromGroup(const QString &connectionId, const QString &group);
    void toGroupExcept(const QString &group, const QString &exceptConnectionId, const QString &event,
                       const QJsonValue &payload);

    void toGroup(const QString &group, const QString &event, const QJsonValue &payload) override;
    void toUsers(const QStringList &userIds, const QString &event, const QJsonValue &payload) override;
    void toGroupAndUsers(const QString &group, const QStringList &userIds, const QString &event,
                         const QJsonValue &payload) override;
    void removeUserFromGroup(const QString &userId, const QString &group) override;
    void toGroupEach(const QString &group, const QString &event, const PayloadFor &payloadFor) override;
    void toUsersEach(const QStringList &userIds, const QString &event, const PayloadFor &payloadFor) override;

    // Development tools (the admin surface): a user's connections with their groups and the
    // methods they called; closing a user's connections with a close message, or cutting
    // them off without one as a broken network would.
    QJsonArray describeConnections(const QString &userId) const;
    void closeUser(const QString &userId, const QString &error, bool allowReconnect);
    void abortUser(const QString &userId);

    // Keep-alive timings; tests shorten them.
    void setIntervals(int keepAliveMs, int clientTimeoutMs, int handshakeTimeoutMs);

signals:
    // The user's first connection opened or their last one closed.
    void userConnectionChanged(const QString &userId, bool connected);

private:
    struct Connection;

    void accept(std::unique_ptr<QWebSocket> socket);
    void receive(Connection &connection, const QByteArray &data);
    bool handleRecord(Connection &connection, const QByteArray &record);
    void invoke(Connection &connection, const QJsonObject &message);
    void send(Connection &connection, const QByteArray &encoded);
    void closeWithError(Connection &connection, const QString &error, bool allowReconnect = false);
    void drop(const QString &connectionId);
    void tick();
    void sendEach(const QList<std::shared_ptr<Connection>> &connections, const QString &event, const PayloadFor &payloadFor);

    Service &m_service;
    QHash<QString, Method> m_methods;
    QHash<QString, std::shared_ptr<Connection>> m_connections;
    QHash<QString, QSet<QString>> m_groups;          // group → connection ids
    QHash<QString, QSet<QString>> m_userConnections; // user → connection ids
    struct Negotiation { QString userId; QString connectionId; qint64 expiresAt; };
    QHash<QString, Negotiation> m_negotiations;      // connection token → negotiation
    QTimer m_ticker;
    int m_keepAliveMs = 15000;
    int m_clientTimeoutMs = 30000;
    int m_handshakeTimeoutMs = 15000;
};

} // namespace mirvane::devservice
