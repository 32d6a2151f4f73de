/*
 * Runs one hub connection over a QWebSocket: start optionally fetches an access token, negotiates
 * (following redirects), opens the socket and waits for the handshake record. After that
 * processBytes splits incoming data into records and dispatches them to registered handlers or to
 * pending invoke calls. Every start and stop bumps m_run; each coroutine holds a QPointer to the
 * object and, after every await, returns when the object is gone or the run changed, so stale
 * attempts end without touching state. m_attempt, m_negotiate and m_calls hold the waiters a stop
 * or a socket failure must wake. A connection lost after the handshake enters Reconnecting and
 * retries with the configured delays before closing.
 */
#include "client/realtime/hub_connection.h"

#include "client/realtime/hub_waiter.h"
#include "client/realtime/negotiation.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>
#include <utility>

#include <QCoroTimer>

namespace mirvane {

namespace {

// QCoro::sleepFor uses a coarse timer, which may end up to 5 % early: a reconnect delay is
// a lower bound.
QCoro::Task<> sleepPrecisely(std::chrono::milliseconds delay)
{
    // Qt::PreciseTimer keeps millisecond accuracy, so a retry never starts before its delay.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

} // namespace

Q_LOGGING_CATEGORY(lcSignalr, "mirvane.signalr", QtWarningMsg)

namespace {

using Kind = HubError::Kind;

// The loop below makes at most MaxNegotiateRedirects + 1 requests, 11, before giving up.
constexpr int MaxNegotiateRedirects = 10;
// How long a graceful close waits for the server's disconnect before the socket is deleted anyway.
constexpr std::chrono::milliseconds GracefulCloseWait{2000};

HubError stoppedError()
{
    return HubError{Kind::Stopped, QStringLiteral("The connection was stopped.")};
}

HubError unauthorizedError(const QString &step)
{
    return HubError{Kind::Unauthorized, QStringLiteral("%1 refused: Unauthorized: Status code '401'").arg(step)};
}

} // namespace

HubConnection::HubConnection(HubConnectionOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Both timers are single-shot and restarted by traffic: keepAlive by every sent record (the
    // ping itself goes through sendRecord, so pings repeat while idle), serverTimeout by every
    // message received after the handshake.
    m_keepAlive.setSingleShot(true);
    m_keepAlive.setInterval(m_options.keepAliveInterval);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        if (m_handshakeDone)
            sendRecord(hub::makePing());
    });
    m_serverTimeout.setSingleShot(true);
    m_serverTimeout.setInterval(m_options.serverTimeout);
    connect(&m_serverTimeout, &QTimer::timeout, this, [this] {
        // Silence for the whole serverTimeout is treated as a lost connection that may reconnect.
        connectionLost(QStringLiteral("Server timeout elapsed without receiving a message from the server."), true);
    });
}

HubConnection::~HubConnection()
{
    // The pending attempt, negotiation and calls are failed with Stopped so their awaiters resume;
    // the socket is aborted, not closed gracefully.
    ++m_run;
    // Waiting coroutines wake up later, see that this object is gone and return.
    const HubError error = stoppedError();
    if (m_attempt)
        m_attempt->fail(error);
    if (m_negotiate)
        m_negotiate->fail(error);
    failCalls(error);
    dropSocket(false);
}

void HubConnection::on(const QString &eventName, Handler handler)
{
    m_handlers.add(eventName, std::move(handler));
}

void HubConnection::off(const QString &eventName)
{
    m_handlers.remove(eventName);
}

QCoro::Task<std::optional<HubError>> HubConnection::start()
{
    // A second start while Connecting, Connected or Reconnecting is refused without changing
    // state.
    if (m_state != State::Disconnected)
        co_return HubError{Kind::Transport, QStringLiteral("The connection is already started.")};
    QPointer<HubConnection> self(this);
    const quint64 run = ++m_run;
    setState(State::Connecting);
    std::optional<HubError> failure = co_await connectOnce(run);
    // A stop during connectOnce already set Disconnected, so this call only reports Stopped.
    if (!self || run != m_run)
        co_return stoppedError();
    if (failure) {
        setState(State::Disconnected);
        co_return failure;
    }
    setState(State::Connected);
    co_return std::nullopt;
}

QCoro::Task<> HubConnection::stop()
{
    if (m_state == State::Disconnected)
        co_return;
    // previous decides whether closed is emitted: a stop while still Connecting emits none.
    const State previous = m_state;
    ++m_run;
    const HubError error = stoppedError();
    // The members are cleared before failing, so a resumed waiter finds them already empty.
    if (auto attempt = std::exchange(m_attempt, nullptr))
        attempt->fail(error);
    if (auto negotiate = std::exchange(m_negotiate, nullptr))
        negotiate->fail(error);
    failCalls(error);
    // Kept before dropSocket clears m_socket, so its destruction can be awaited below.
    QPointer<QWebSocket> closing = m_socket;
    dropSocket(true);
    setState(State::Disconnected);
    if (previous == State::Connected || previous == State::Reconnecting)
        emit closed(QString());
    if (closing) {
        auto gone = std::make_shared<hub::Waiter>();
        connect(closing.data(), &QObject::destroyed, gone.get(), &hub::Waiter::finish);
        // The socket is deleted by dropSocket's deleteLater, after the server disconnects or at
        // the latest after GracefulCloseWait; the extra 500 ms is a margin over that.
        co_await hub::waitFor(gone, GracefulCloseWait + std::chrono::milliseconds(500));
    }
}

QCoro::Task<HubCallResult> HubConnection::invoke(const QString &method, const QJsonArray &arguments)
{
    if (m_state != State::Connected)
        co_return HubCallResult{{}, HubError{Kind::NotConnected, QStringLiteral("The hub connection is not connected.")}};
    // Ids are decimal strings of a counter starting at 1; the waiter is registered before sending
    // so the completion always finds it.
    const QString id = QString::number(++m_nextInvocationId);
    auto waiter = std::make_shared<hub::Waiter>();
    m_calls.insert(id, waiter);
    if (!sendRecord(hub::makeInvocation(method, arguments, id))) {
        m_calls.remove(id);
        co_return HubCallResult{{}, HubError{Kind::Transport, QStringLiteral("The invocation could not be sent.")}};
    }
    // Resumes on completion, on a server error, or when failCalls runs on stop, loss or
    // destruction.
    co_await hub::waitFor(waiter);
    co_return HubCallResult{waiter->value, waiter->error};
}

bool HubConnection::send(const QString &method, const QJsonArray &arguments)
{
    // The invocation carries no id, so the hub sends no completion and nothing is awaited.
    return m_state == State::Connected && sendRecord(hub::makeInvocation(method, arguments));
}

QCoro::Task<std::optional<HubError>> HubConnection::connectOnce(quint64 run)
{
    QPointer<HubConnection> self(this);
    QString token;
    // A factory returning nullopt is not fatal: the connection proceeds with an empty token.
    if (m_options.accessTokenFactory) {
        // A copy: the factory's captures must outlive its coroutine even if we are deleted.
        const auto factory = m_options.accessTokenFactory;
        const std::optional<QString> fresh = co_await factory();
        if (!self || run != m_run)
            co_return stoppedError();
        token = fresh.value_or(QString());
    }

    QUrl url = m_options.url;
    QString connectionToken;
    if (!m_options.skipNegotiation) {
        bool direct = false;
        std::optional<HubError> failure = co_await negotiate(run, &url, &token, &connectionToken, &direct);
        if (!self || run != m_run)
            co_return stoppedError();
        if (failure)
            co_return failure;
        // With direct, the url stays as given or as last redirected, and no connection token is
        // sent.
        if (direct)
            connectionToken.clear();
    }

    // An earlier socket is dropped first, which also resets the handshake flag and the record
    // reader.
    dropSocket(false);
    auto attempt = std::make_shared<hub::Waiter>();
    m_attempt = attempt;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QWebSocket *socket = m_socket;
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        // Only the current socket sends the handshake request, so a superseded socket that
        // connects late stays silent.
        if (socket == m_socket)
            socket->sendTextMessage(QString::fromLatin1(hub::handshakeRequest()));
    });
    connect(socket, &QWebSocket::textMessageReceived, this, &HubConnection::onTextMessage);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &HubConnection::onBinaryMessage);
    connect(socket, &QWebSocket::disconnected, this, &HubConnection::onSocketGone);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &HubConnection::onSocketGone);
    socket->open(QNetworkRequest(hub::webSocketUrl(url, connectionToken, token)));

    // Woken by processBytes on the handshake record, by onSocketGone, by a handshake failure or
    // overflow, or by stop; false is taken as the handshake not coming in time.
    const bool answered = co_await hub::waitFor(attempt, m_options.handshakeTimeout);
    if (!self || run != m_run)
        co_return stoppedError();
    // Cleared only if no newer attempt has replaced it.
    if (m_attempt == attempt)
        m_attempt.reset();
    if (!answered) {
        dropSocket(false);
        qCWarning(lcSignalr) << "no handshake from" << hub::redactedUrl(url) << "in time";
        co_return HubError{Kind::Handshake, QStringLiteral("The hub did not complete the handshake in time.")};
    }
    if (attempt->error) {
        dropSocket(false);
        qCWarning(lcSignalr) << "connecting to" << hub::redactedUrl(url) << "failed:" << attempt->error->message;
        co_return attempt->error;
    }
    // The attempt finished without error, yet the socket or handshake flag is gone: the socket
    // closed between the handshake and this resumption.
    if (!m_socket || !m_handshakeDone)
        co_return HubError{Kind::Transport, QStringLiteral("The connection was lost right after the handshake.")};
    co_return std::nullopt;
}

QCoro::Task<std::optional<HubError>> HubConnection::negotiate(quint64 run, QUrl *url, QString *accessToken,
                                                              QString *connectionToken, bool *direct)
{
    QPointer<HubConnection> self(this);
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    for (int redirects = 0; redirects <= MaxNegotiateRedirects; ++redirects) {
        QNetworkRequest request(hub::negotiateUrl(*url));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain;charset=UTF-8"));
        if (!accessToken->isEmpty())
            request.setRawHeader("Authorization", "Bearer " + accessToken->toUtf8());
        request.setTransferTimeout(int(m_options.handshakeTimeout.count()));
        QNetworkReply *reply = m_network->post(request, QByteArray());
        auto waiter = std::make_shared<hub::Waiter>();
        m_negotiate = waiter;
        // Status 0 means no HTTP answer at all, which becomes a transport error with Qt's message;
        // any HTTP status is judged below.
        connect(reply, &QNetworkReply::finished, waiter.get(), [reply, w = waiter.get()] {
            w->httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            w->body = reply->readAll();
            if (w->httpStatus == 0)
                w->error = HubError{Kind::Transport, reply->errorString()};
            w->finish();
        });
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);

        co_await hub::waitFor(waiter);
        if (!self || run != m_run)
            co_return stoppedError();
        if (m_negotiate == waiter)
            m_negotiate.reset();
        if (waiter->error) {
            // A Stopped failure passes through unchanged, so start reports Stopped rather than a
            // negotiation failure.
            if (waiter->error->kind == Kind::Stopped)
                co_return waiter->error;
            co_return HubError{Kind::Transport, QStringLiteral("Negotiation failed: %1").arg(waiter->error->message)};
        }

        const int status = waiter->httpStatus;
        if (status == 401)
            co_return unauthorizedError(QStringLiteral("Negotiation"));
        // A 404 means no negotiate endpoint; with directFallback the socket is opened on the
        // current url without a connection token.
        if (status == 404 && m_options.directFallback) {
            qCWarning(lcSignalr) << "no negotiate endpoint at" << hub::redactedUrl(*url) << "- connecting directly";
            *direct = true;
            co_return std::nullopt;
        }
        if (status < 200 || status > 299)
            co_return HubError{Kind::Transport, QStringLiteral("Negotiation failed: Status code '%1'").arg(status)};

        const std::optional<hub::NegotiateReply> reply2 = hub::parseNegotiateReply(waiter->body);
        if (!reply2)
            co_return HubError{Kind::Transport, QStringLiteral("Negotiation failed: the reply is not valid.")};
        if (reply2->error)
            co_return HubError{Kind::Transport, QStringLiteral("The server refused the connection: %1").arg(*reply2->error)};
        if (reply2->redirectUrl) {
            // Each redirect is checked against the current url before it is followed; it may also
            // replace the access token for the following requests.
            if (const auto refusal = hub::redirectRefusal(*url, *reply2)) {
                qCWarning(lcSignalr) << "negotiate redirect to" << hub::redactedUrl(*reply2->redirectUrl)
                                     << "refused:" << *refusal;
                co_return HubError{Kind::Transport, QStringLiteral("Negotiation failed: %1.").arg(*refusal)};
            }
            *url = *reply2->redirectUrl;
            if (reply2->redirectAccessToken)
                *accessToken = *reply2->redirectAccessToken;
            continue;
        }
        if (!reply2->webSockets) {
            if (!m_options.directFallback)
                co_return HubError{Kind::Transport, QStringLiteral("The server offers no WebSocket transport.")};
            qCWarning(lcSignalr) << "negotiate at" << hub::redactedUrl(*url) << "offers no WebSockets - connecting directly";
            *direct = true;
            co_return std::nullopt;
        }
        *connectionToken = reply2->connectionToken;
        co_return std::nullopt;
    }
    co_return HubError{Kind::Transport, QStringLiteral("Negotiation failed: too many redirects.")};
}

QCoro::Task<> HubConnection::reconnectLoop(quint64 run, QString error)
{
    QPointer<HubConnection> self(this);
    // A copy fixes the attempts for this loop: one try per delay, so three delays mean three tries
    // and then closed.
    const QList<std::chrono::milliseconds> delays = m_options.reconnectDelays;
    for (qsizetype attempt = 0; attempt < delays.size(); ++attempt) {
        co_await sleepPrecisely(delays.at(attempt));
        // A stop, destruction or state change during the sleep ends the loop silently, without
        // emitting closed.
        if (!self || run != m_run || m_state != State::Reconnecting)
            co_return;
        const std::optional<HubError> failure = co_await connectOnce(run);
        if (!self || run != m_run || m_state != State::Reconnecting)
            co_return;
        if (!failure) {
            setState(State::Connected);
            emit reconnected();
            co_return;
        }
        // The last failure's message is what the final closed error reports.
        error = failure->message;
        qCWarning(lcSignalr) << "reconnect attempt" << attempt + 1 << "of" << delays.size() << "failed:" << error;
    }
    error = QStringLiteral("Reconnecting failed after %1 attempts: %2").arg(delays.size()).arg(error);
    qCWarning(lcSignalr) << error.toUtf8().constData();
    closeWith(error);
}

void HubConnection::onTextMessage(const QString &text)
{
    processBytes(text.toUtf8());
}

void HubConnection::onBinaryMessage(const QByteArray &bytes)
{
    processBytes(bytes);
}

void HubConnection::onSocketGone()
{
    // Signals from any socket but the current one are ignored.
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket || socket != m_socket)
        return;
    // Qt reports a refused upgrade ("status code: 401") only through the error text.
    QString reason = socket->closeReason();
    if (reason.isEmpty())
        reason = socket->errorString();
    // After the handshake the socket going away is a lost connection that may reconnect; before it
    // only the pending attempt is failed.
    if (m_handshakeDone) {
        connectionLost(QStringLiteral("The connection was lost: %1").arg(reason), true);
        return;
    }
    auto attempt = m_attempt;
    dropSocket(false);
    if (!attempt)
        return;
    // The upgrade answered 401: the token was refused.
    if (reason.contains(QLatin1String("401")))
        attempt->fail(unauthorizedError(QStringLiteral("The WebSocket connection")));
    else
        attempt->fail(HubError{Kind::Transport, QStringLiteral("The WebSocket failed: %1").arg(reason)});
}

void HubConnection::processBytes(const QByteArray &bytes)
{
    QWebSocket *const socket = m_socket;
    if (!socket)
        return;
    // Any incoming data after the handshake counts as a sign of life from the server.
    if (m_handshakeDone)
        m_serverTimeout.start();
    m_reader.append(bytes);
    QPointer<HubConnection> self(this);
    const quint64 run = m_run;
    // A handler may stop or delete this connection: re-check before every record.
    while (self && m_socket == socket && m_run == run) {
        const std::optional<QByteArrayView> record = m_reader.next();
        if (!record)
            break;
        // The first record is the handshake answer: a failure text ends the attempt, otherwise the
        // timers start and the waiting connectOnce is woken.
        if (!m_handshakeDone) {
            if (const std::optional<QString> failure = hub::handshakeFailure(*record)) {
                auto attempt = m_attempt;
                dropSocket(false);
                if (attempt)
                    attempt->fail(HubError{Kind::Handshake, *failure});
                return;
            }
            m_handshakeDone = true;
            m_serverTimeout.start();
            m_keepAlive.start();
            if (m_attempt)
                m_attempt->finish();
            // Records after the handshake in the same chunk are handled in this same loop.
            continue;
        }
        const std::optional<hub::Message> message = hub::parseMessage(*record);
        if (!message) {
            qCWarning(lcSignalr) << "ignored a record that is not a hub message," << record->size() << "bytes";
            continue;
        }
        dispatch(*message);
    }
    // A reader that overflowed ends the connection: as a loss after the handshake, as a handshake
    // failure before it.
    if (!self || m_socket != socket || !m_reader.overflowed())
        return;
    const QString overflow = QStringLiteral("The server sent a record larger than %1 bytes.").arg(hub::RecordReader::DefaultLimit);
    if (m_handshakeDone) {
        connectionLost(overflow, true);
    } else if (auto attempt = m_attempt) {
        dropSocket(false);
        attempt->fail(HubError{Kind::Handshake, overflow});
    }
}

void HubConnection::dispatch(const hub::Message &message)
{
    switch (message.type) {
    case hub::InvocationMessage: {
        const QString target = hub::target(message.record);
        const QString id = hub::invocationId(message.record);
        // An unknown target is only logged; an invocation with an id is still answered below.
        if (const QList<Handler> *handlers = m_handlers.find(target); !handlers) {
            qCInfo(lcSignalr) << "no handler for" << target;
        } else {
            // A copy: a handler may register or remove handlers.
            const QList<Handler> list = *handlers;
            const QJsonArray arguments = hub::arguments(message.record);
            QPointer<HubConnection> self(this);
            for (const Handler &handler : list)
                handler(arguments);
            // A handler deleted this connection, so nothing more may be sent.
            if (!self)
                return;
        }
        // The hub waits for an answer to an invocation with an id; handlers give none.
        if (!id.isEmpty())
            sendRecord(hub::makeCompletionError(id, QStringLiteral("The client does not return results.")));
        return;
    }
    case hub::CompletionMessage:
        completeCall(message.record);
        return;
    case hub::PingMessage:
        return;
    case hub::CloseMessage: {
        const std::optional<QString> error = hub::error(message.record);
        const QString text = error ? QStringLiteral("The server closed the connection with an error: %1").arg(*error)
                                   : QString();
        // The server decides through allowReconnect whether a close may lead to Reconnecting;
        // without an error text the calls get the default message.
        connectionLost(text, hub::allowReconnect(message.record));
        return;
    }
    case hub::StreamItemMessage:
    case hub::StreamInvocationMessage:
    case hub::CancelInvocationMessage:
        qCWarning(lcSignalr) << "ignored a streaming message of type" << message.type;
        return;
    default:
        qCWarning(lcSignalr) << "ignored a message of unknown type" << message.type;
        return;
    }
}

void HubConnection::completeCall(const QJsonObject &message)
{
    // take removes the entry, so a second completion for the same id is logged and ignored.
    const std::shared_ptr<hub::Waiter> call = m_calls.take(hub::invocationId(message));
    if (!call) {
        qCWarning(lcSignalr) << "ignored a completion for an unknown invocation";
        return;
    }
    if (const std::optional<QString> error = hub::error(message)) {
        call->fail(HubError{Kind::Server, *error});
        return;
    }
    // A completion without an error resolves with its result field.
    call->value = message.value(QLatin1String("result"));
    call->finish();
}

bool HubConnection::sendRecord(const QJsonObject &message)
{
    // Nothing is sent before the handshake completes; callers get false.
    if (!m_socket || !m_handshakeDone)
        return false;
    // Every sent record postpones the next ping.
    m_keepAlive.start();
    return m_socket->sendTextMessage(QString::fromUtf8(hub::encode(message))) >= 0;
}

void HubConnection::connectionLost(const QString &error, bool mayReconnect)
{
    dropSocket(false);
    // Calls are failed on every loss, even during a connect, where the state check below returns
    // early.
    failCalls(HubError{Kind::Transport, error.isEmpty() ? QStringLiteral("The connection closed before the hub answered.")
                                                        : error});
    // A connect in progress notices the missing socket itself.
    if (m_state != State::Connected)
        return;
    if (!error.isEmpty())
        qCWarning(lcSignalr) << error.toUtf8().constData();
    if (!mayReconnect || m_options.reconnectDelays.isEmpty()) {
        closeWith(error);
        return;
    }
    setState(State::Reconnecting);
    const quint64 run = m_run;
    QPointer<HubConnection> self(this);
    // A handler of reconnecting may stop or delete the connection; the checks after the emit skip
    // the loop then.
    emit reconnecting(error);
    if (!self || run != m_run || m_state != State::Reconnecting)
        return;
    // The loop's task is not awaited here; it goes on through its own awaits.
    reconnectLoop(run, error);
}

void HubConnection::closeWith(const QString &error)
{
    setState(State::Disconnected);
    emit closed(error);
}

void HubConnection::dropSocket(bool graceful)
{
    m_keepAlive.stop();
    m_serverTimeout.stop();
    m_reader.clear();
    // The flag is reset for the next socket, but its old value decides whether a close record may
    // be sent.
    const bool handshakeDone = std::exchange(m_handshakeDone, false);
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    // Disconnecting first keeps onSocketGone and the message slots from running for a socket being
    // dropped.
    socket->disconnect(this);
    // Graceful only after a completed handshake on a connected socket: a close record is sent and
    // deletion waits for disconnected or GracefulCloseWait, whichever comes first.
    if (graceful && handshakeDone && socket->state() == QAbstractSocket::ConnectedState) {
        socket->sendTextMessage(QString::fromLatin1(hub::encode(hub::makeClose())));
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(GracefulCloseWait, socket, &QObject::deleteLater);
        socket->close();
        return;
    }
    // Otherwise the socket is cut at once and deleted from the event loop.
    socket->abort();
    socket->deleteLater();
}

void HubConnection::failCalls(const HubError &error)
{
    // The map is emptied before failing, so a call cannot be failed twice from here.
    const auto calls = std::exchange(m_calls, {});
    for (const auto &call : calls)
        call->fail(error);
}

void HubConnection::setState(State state)
{
    // stateChanged fires only on real transitions.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

} // namespace mirvane
