#pragma once
#include "client/realtime/hub_error.h"
#include "client/realtime/hub_handlers.h"
#include "client/realtime/hub_protocol.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

class QNetworkAccessManager;
class QWebSocket;

namespace mirvane {

Q_DECLARE_LOGGING_CATEGORY(lcSignalr)

namespace hub {
class Waiter;
}

struct HubConnectionOptions {
    QUrl url;  // http(s) address of the hub
    // Asked before every connect and reconnect; nullopt or empty text means no token.
    std::function<QCoro::Task<std::optional<QString>>()> accessTokenFactory;
    bool skipNegotiation = false;
    // When negotiate answers 404 or offers no WebSockets, connect to the hub address directly.
    bool directFallback = true;
    QList<std::chrono::milliseconds> reconnectDelays{
        std::chrono::milliseconds(0), std::chrono::milliseconds(1000), std::chrono::milliseconds(3000),
        std::chrono::milliseconds(5000), std::chrono::milliseconds(10000)};
    std::chrono::milliseconds handshakeTimeout{15000};  // negotiate, socket and handshake together
    std::chrono::milliseconds keepAliveInterval{15000}; // a ping after this long without sending
    std::chrono::milliseconds serverTimeout{30000};     // lost after this long without receiving
};

// A client of a hub speaking the JSON hub protocol over a WebSocket: negotiate, handshake,
// invocations and their completions, pings both ways, the server's close message and
// automatic reconnect. Handlers are registered by event name before start().
class HubConnection : public QObject {
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Connected, Reconnecting };
    Q_ENUM(State)

    using Handler = hub::HandlerTable::Handler;

    explicit HubConnection(HubConnectionOptions options, QObject *parent = nullptr);
    ~HubConnection() override;

    State state() const { return m_state; }
    void on(const QString &eventName, Handler handler);
    void off(const QString &eventName);

    // Connects once (no automatic retry for the first connection). Nullopt on success.
    QCoro::Task<std::optional<HubError>> start();
    // Ends the connection or a pending start or reconnect; `closed` follows when it was up.
    QCoro::Task<> stop();

    // Calls a hub method and waits for its completion.
    QCoro::Task<HubCallResult> invoke(const QString &method, const QJsonArray &arguments = {});
    // Calls a hub method without waiting for anything; false when not connected.
    bool send(const QString &method, const QJsonArray &arguments = {});

signals:
    void stateChanged(mirvane::HubConnection::State state);
    void reconnecting(const QString &error);
    void reconnected();
    // After stop() (empty error), a close the server did not allow to retry, or when the
    // reconnect attempts ran out.
    void closed(const QString &error);

private:
    QCoro::Task<std::optional<HubError>> connectOnce(quint64 run);
    QCoro::Task<std::optional<HubError>> negotiate(quint64 run, QUrl *url, QString *accessToken,
                                                   QString *connectionToken, bool *direct);
    QCoro::Task<> reconnectLoop(quint64 run, QString error);

    void onTextMessage(const QString &text);
    void onBinaryMessage(const QByteArray &bytes);
    void onSocketGone();
    void processBytes(const QByteArray &bytes);
    void dispatch(const hub::Message &message);
    void completeCall(const QJsonObject &message);
    bool sendRecord(const QJsonObject &message);

    void connectionLost(const QString &error, bool mayReconnect);
    void closeWith(const QString &error);
    void dropSocket(bool graceful);
    void failCalls(const HubError &error);
    void setState(State state);

    HubConnectionOptions m_options;
    State m_state = State::Disconnected;
    quint64 m_run = 0;  // changes on stop(): coroutines of an older run give up
    hub::HandlerTable m_handlers;

    QNetworkAccessManager *m_network = nullptr;
    QWebSocket *m_socket = nullptr;
    hub::RecordReader m_reader;
    bool m_handshakeDone = false;
    std::shared_ptr<hub::Waiter> m_attempt;    // the handshake of the connect in progress
    std::shared_ptr<hub::Waiter> m_negotiate;  // the negotiate request in progress
    QHash<QString, std::shared_ptr<hub::Waiter>> m_calls;
    quint64 m_nextInvocationId = 0;

    QTimer m_keepAlive;
    QTimer m_serverTimeout;
};

} // namespace mirvane
