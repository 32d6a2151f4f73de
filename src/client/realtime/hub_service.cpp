/*
 * Keeps one HubConnection for the session and keeps the hub's group memberships in line with what
 * the client wants. startSignalR and runStart tear down any old connection and start a new one,
 * retrying once after a session refresh when the token is refused. afterConnected then sets the
 * status, starts latency probing, publishes presence and resyncs groups. For servers, and for the
 * one followed channel and conversation, a desired set and a joined set are compared; resync runs
 * passes that leave stale groups and join wanted ones, and merges overlapping requests into one
 * running chain. The counters m_groupEpoch and m_pingCycle, together with QPointer checks after
 * every await, let work that belongs to a replaced connection or a destroyed service give up.
 */
#include "client/realtime/hub_service.h"

#include "client/api/rest_client.h"
#include "client/api/service_addresses.h"
#include "client/realtime/hub_waiter.h"
#include "client/session/session_tokens.h"
#include "client/state/hub_status_store.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <utility>

namespace mirvane {

namespace {

using State = HubConnection::State;

// Minimum seconds of validity a token must have for a connect. restartSignalR checks only 30
// seconds before deciding whether to stop, but the start it then runs asks again with 60.
constexpr double ConnectionTokenValidity = 60;
constexpr double RestartTokenValidity = 30;

// Turns a missing token into empty text, which the connection options treat as having no token.
QCoro::Task<std::optional<QString>> hubAccessToken(SessionTokens *tokens)
{
    TokenOptions options;
    options.minValiditySeconds = ConnectionTokenValidity;
    const std::optional<QString> token = co_await tokens->getValidAccessToken(options);
    co_return token.value_or(QString());
}

// An already finished task, returned by the session hooks once the service is gone.
QCoro::Task<void> nothing()
{
    co_return;
}

HubError superseded()
{
    return HubError{HubError::Kind::Stopped, QStringLiteral("The hub connection was replaced or stopped.")};
}

// The only accepted presence values. presencePreference maps anything else to "online".
bool isPresence(const QString &value)
{
    return value == QLatin1String("online") || value == QLatin1String("idle") || value == QLatin1String("dnd") ||
           value == QLatin1String("offline");
}

} // namespace

HubService::HubService(SessionTokens &tokens, RestClient &rest, HubStatusStore &store, HubServiceOptions options,
                       QObject *parent)
    : QObject(parent)
    , m_tokens(tokens)
    , m_rest(rest)
    , m_store(store)
    , m_options(std::move(options))
{
    // Without a configured address, the hub address of the current service addresses is used.
    if (m_options.connection.url.isEmpty())
        m_options.connection.url = QUrl(ServiceAddresses::current().hubUrl());
    // Single shot: probeCycle restarts the timer only after each probe ends, so probes never
    // overlap.
    m_pingTimer.setSingleShot(true);
    connect(&m_pingTimer, &QTimer::timeout, this, [this] { probeAndSchedule(false); });
}

HubService::~HubService()
{
    // Wakes anyone waiting on a pending start. Bumping both counters makes group calls and probes
    // still in flight see a mismatch, and failing the resync chain gives its waiters a Stopped
    // error.
    abandonStart();
    ++m_groupEpoch;
    ++m_pingCycle;
    if (auto chain = std::exchange(m_resync, nullptr))
        chain->fail(superseded());
}

void HubService::connectSessionHooks()
{
    SessionHooks hooks = m_tokens.hooks();
    // The hooks may outlive the service. Through the QPointer, a call after destruction returns a
    // finished task instead of touching the deleted object.
    QPointer<HubService> self(this);
    hooks.restartRealtime = [self]() { return self ? self->restartSignalR() : nothing(); };
    hooks.stopRealtime = [self]() { return self ? self->stopSignalR() : nothing(); };
    m_tokens.setHooks(std::move(hooks));
}

// ---- start, stop, restart ----

QCoro::Task<void> HubService::startSignalR()
{
    QPointer<HubService> self(this);
    TokenOptions options;
    options.minValiditySeconds = ConnectionTokenValidity;
    const std::optional<QString> token = co_await m_tokens.getValidAccessToken(options);
    // The service may have been destroyed while the token was awaited.
    if (!self)
        co_return;
    // Without a valid token no connection is tried, and the status shows disconnected.
    if (!token) {
        setStatus(hub_status::disconnected);
        clearLatency();
        co_return;
    }
    // An already connected service only needs its groups brought up to date.
    if (isLive()) {
        if (const auto failure = co_await resync())
            qCWarning(lcSignalr) << "[signalr] group resync failed:" << failure->message;
        co_return;
    }
    // A second caller waits for the pending start instead of making another connection. The local
    // copy keeps the Waiter alive after m_start is reset.
    if (m_start) {
        const auto start = m_start;
        co_await hub::waitFor(start);
        co_return;
    }
    auto start = std::make_shared<hub::Waiter>();
    m_start = start;
    co_await runStart(start);
}

QCoro::Task<void> HubService::runStart(std::shared_ptr<hub::Waiter> start)
{
    QPointer<HubService> self(this);
    // Tears down any previous connection but keeps the desired groups, so the new connection's
    // resync joins them again.
    co_await stopConnection(detachConnection(Desired::Keep));
    if (!self)
        co_return;
    // A stop or restart during that await replaced m_start. This start still finishes its own
    // Waiter so that its waiters wake.
    if (m_start != start) {
        start->finish();
        co_return;
    }

    QPointer<HubConnection> connection = createConnection();
    m_connection = connection;
    // A stop or restart during an await replaces the start or the connection; the
    // outcome of this start then belongs to nobody.
    const auto current = [&] { return self && m_start == start && connection && m_connection == connection; };
    // m_start is reset only while it is still this start. The Waiter is finished on every exit
    // path, or callers waiting in startSignalR would never resume.
    const auto end = [&] {
        if (self && m_start == start)
            m_start.reset();
        start->finish();
    };

    setStatus(hub_status::connecting);
    std::optional<HubError> failure = co_await connection->start();
    if (!current()) {
        end();
        co_return;
    }
    // On a refused token, the session is refreshed and the start is tried once more. A failed
    // refresh or a second 401 ends as disconnected rather than error. A different failure on the
    // retry, such as a transport failure, falls through to the error branch below.
    if (failure && failure->isUnauthorized()) {
        qCWarning(lcSignalr) << "[signalr] the token was refused, refreshing the session";
        const std::optional<QJsonObject> renewed = co_await m_tokens.refreshSession(RefreshOptions{});
        if (!current()) {
            end();
            co_return;
        }
        if (renewed) {
            failure = co_await connection->start();
            if (!current()) {
                end();
                co_return;
            }
        }
        if (!renewed || (failure && failure->isUnauthorized())) {
            setStatus(hub_status::disconnected);
            clearLatency();
            end();
            co_return;
        }
    }
    if (failure) {
        qCWarning(lcSignalr) << "[signalr] start failed:" << failure->message;
        setStatus(hub_status::error);
        clearLatency();
        end();
        co_return;
    }

    // Passing false means a failed first probe after a start does not turn the status into error.
    failure = co_await afterConnected(connection, false);
    // Reconnecting or closing in the meantime reports its own status.
    if (failure && current() && connection->state() == State::Connected) {
        qCWarning(lcSignalr) << "[signalr] group resync after start failed:" << failure->message;
        setStatus(hub_status::error);
        clearLatency();
    }
    end();
}

// Status comes first. Probing and presence are started without being awaited, so they run
// alongside the resync. If the connection was replaced in the meantime, no resync is tried and the
// caller gets a Stopped error.
QCoro::Task<std::optional<HubError>> HubService::afterConnected(QPointer<HubConnection> connection,
                                                                bool probeFailureIsError)
{
    setStatus(hub_status::connected);
    probeAndSchedule(probeFailureIsError);
    publishPresence();
    if (!connection || connection != m_connection)
        co_return superseded();
    co_return co_await resync();
}

QCoro::Task<void> HubService::stopSignalR()
{
    abandonStart();
    // Forget also clears every wish, so later joins start from nothing. Status and the own offline
    // presence are published before the await, so observers see the stop at once.
    QPointer<HubConnection> old = detachConnection(Desired::Forget);
    setStatus(hub_status::disconnected);
    clearLatency();
    emit ownMemberStatusChanged(QStringLiteral("offline"));
    co_await stopConnection(old);
}

QCoro::Task<void> HubService::restartSignalR()
{
    QPointer<HubService> self(this);
    TokenOptions options;
    options.minValiditySeconds = RestartTokenValidity;
    const std::optional<QString> token = co_await m_tokens.getValidAccessToken(options);
    if (!self)
        co_return;
    // Without a token good for 30 more seconds, a restart becomes a full stop.
    if (!token) {
        co_await stopSignalR();
        co_return;
    }
    abandonStart();
    // Drops the current connection but keeps the wishes; the start that follows rejoins them in
    // its resync.
    co_await stopConnection(detachConnection(Desired::Keep));
    if (!self)
        co_return;
    co_await startSignalR();
}

void HubService::abandonStart()
{
    // Finishing wakes waiters in startSignalR. The running runStart then sees that m_start no
    // longer matches and gives up.
    if (auto start = std::exchange(m_start, nullptr))
        start->finish();
}

QPointer<HubConnection> HubService::detachConnection(Desired desired)
{
    // Joined groups belong to the old connection, so they are forgotten, along with its ping cycle
    // and latency.
    forgetJoinedGroups();
    stopPing();
    clearLatency();
    if (desired == Desired::Forget) {
        m_desiredServers.clear();
        m_channel.desired.clear();
        m_conversation.desired.clear();
    }
    return std::exchange(m_connection, nullptr);
}

QCoro::Task<void> HubService::stopConnection(QPointer<HubConnection> connection)
{
    if (!connection)
        co_return;
    // A connection already disconnected needs no stop, only deletion.
    if (connection->state() != State::Disconnected)
        co_await connection->stop();
    // The connection may have been deleted during stop(), so the QPointer is checked again.
    if (connection)
        connection->deleteLater();
}

HubConnection *HubService::createConnection()
{
    HubConnectionOptions options = m_options.connection;
    SessionTokens *tokens = &m_tokens;
    // The factory asks the session for a fresh token on each connect and reconnect, not once at
    // creation.
    options.accessTokenFactory = [tokens]() { return hubAccessToken(tokens); };
    auto *connection = new HubConnection(std::move(options), this);
    // Each lambda captures its connection, so the handlers can ignore signals from a connection
    // that was already replaced.
    connect(connection, &HubConnection::reconnecting, this, [this, connection] { onReconnecting(connection); });
    connect(connection, &HubConnection::reconnected, this, [this, connection] { onReconnected(connection); });
    connect(connection, &HubConnection::closed, this, [this, connection] { onClosed(connection); });
    // Event handlers are attached here, before start() is ever called.
    if (m_attachHandlers)
        m_attachHandlers(*connection);
    return connection;
}

void HubService::onReconnecting(HubConnection *connection)
{
    if (connection != m_connection)
        return;
    stopPing();
    setStatus(hub_status::connecting);
    clearLatency();
    // While reconnecting, the own status keeps showing the preference rather than offline.
    emit ownMemberStatusChanged(presencePreference());
}

QCoro::Task<void> HubService::onReconnected(QPointer<HubConnection> connection)
{
    if (!connection || connection != m_connection)
        co_return;
    QPointer<HubService> self(this);
    // The joined sets are cleared, so the resync joins every desired group again over the new
    // transport. Unlike a first start, a failed probe here sets the error status.
    forgetJoinedGroups();
    const std::optional<HubError> failure = co_await afterConnected(connection, true);
    if (failure && self && connection && connection == m_connection && connection->state() == State::Connected) {
        qCWarning(lcSignalr) << "[signalr] group resync after reconnect failed:" << failure->message;
        setStatus(hub_status::error);
        clearLatency();
    }
}

void HubService::onClosed(HubConnection *connection)
{
    // Signals from a replaced connection are ignored.
    if (connection != m_connection)
        return;
    forgetJoinedGroups();
    stopPing();
    setStatus(hub_status::disconnected);
    clearLatency();
    emit ownMemberStatusChanged(QStringLiteral("offline"));
}

// ---- groups ----

void HubService::joinServer(const QString &serverId)
{
    m_desiredServers.insert(serverId);
    joinOrStart();
}

void HubService::leaveServer(const QString &serverId)
{
    m_desiredServers.remove(serverId);
    // Without a transport there is nothing to tell the hub, so only the bookkeeping changes.
    // Otherwise a resync sends the leave.
    if (!m_connection || m_connection->state() == State::Disconnected)
        m_joinedServers.remove(serverId);
    else
        resyncInBackground();
}

void HubService::joinChannel(const QString &channelId)
{
    follow(m_channel, channelId);
}

void HubService::leaveChannel(const QString &channelId)
{
    unfollow(m_channel, channelId);
}

void HubService::joinConversation(const QString &conversationId)
{
    follow(m_conversation, conversationId);
}

void HubService::leaveConversation(const QString &conversationId)
{
    unfollow(m_conversation, conversationId);
}

void HubService::follow(FollowedGroup &group, const QString &id)
{
    // Only one channel and one conversation are followed at a time. A new id replaces the wish,
    // and the next pass leaves the old group before it joins.
    group.desired = id;
    joinOrStart();
}

void HubService::unfollow(FollowedGroup &group, const QString &id)
{
    // Only the current wish is cleared. Following A and then leaving B keeps A wanted.
    if (group.desired == id)
        group.desired.clear();
    // A pass in flight may be joining it right now: it must look again once it is done.
    if (!id.isEmpty() && (group.joined == id || m_resync))
        resyncInBackground();
}

void HubService::joinOrStart()
{
    // Without a stored token nothing happens now. The wish stays and is applied by a later start.
    if (!m_tokens.readAccessToken())
        return;
    // A start ends with a resync, which picks up this wish.
    if (!m_connection || m_connection->state() == State::Disconnected)
        startSignalR();
    else
        resyncInBackground();
}

// Runs a resync without awaiting it. Stopped failures are expected when the connection is
// replaced, so they are not logged.
void HubService::resyncInBackground()
{
    [](QPointer<HubService> self) -> QCoro::Task<void> {
        const std::optional<HubError> failure = co_await self->resync();
        if (failure && failure->kind != HubError::Kind::Stopped)
            qCWarning(lcSignalr) << "[signalr] group resync failed:" << failure->message;
    }(this);
}

bool HubService::isLive() const
{
    return m_connection && m_connection->state() == State::Connected;
}

void HubService::forgetJoinedGroups()
{
    m_joinedServers.clear();
    m_channel.joined.clear();
    m_conversation.joined.clear();
    // The epoch bump makes every invokeGroupCall of an older pass return a Stopped error and not
    // record its answer.
    ++m_groupEpoch;
    // A pass still running belongs to the forgotten groups: its answers must not be
    // recorded, and whoever waits on it learns it was cut short.
    m_resyncAgain = false;
    if (auto chain = std::exchange(m_resync, nullptr))
        chain->fail(superseded());
}

QCoro::Task<std::optional<HubError>> HubService::resync()
{
    // Without a live connection there is nothing to sync, and this counts as success.
    if (!isLive())
        co_return std::nullopt;
    // A pass is already running. Setting m_resyncAgain makes it run once more, so it picks up the
    // newest wishes, and this caller shares that chain's outcome. For example, a join of A during
    // a pass that joins B makes the loop run a second pass, which joins A.
    if (m_resync) {
        m_resyncAgain = true;
        const auto chain = m_resync;
        co_await hub::waitFor(chain);
        co_return chain->error;
    }
    QPointer<HubService> self(this);
    const auto chain = std::make_shared<hub::Waiter>();
    m_resync = chain;
    const QPointer<HubConnection> connection = m_connection;
    const quint64 epoch = m_groupEpoch;
    std::optional<HubError> failure;
    do {
        m_resyncAgain = false;
        failure = co_await resyncPass(connection, epoch);
        if (!self)
            co_return failure;
    } while (!failure && m_resyncAgain && m_resync == chain);
    if (m_resync == chain)
        m_resync.reset();
    if (failure)
        chain->fail(*failure);
    else
        chain->finish();
    co_return failure;
}

QCoro::Task<std::optional<HubError>> HubService::invokeGroupCall(QPointer<HubConnection> connection, quint64 epoch,
                                                                 QString method, QString id)
{
    // The connection and epoch are checked before the call and again after it, so an answer for a
    // replaced connection or forgotten groups is never recorded.
    if (!connection || connection != m_connection || epoch != m_groupEpoch)
        co_return superseded();
    QPointer<HubService> self(this);
    QJsonArray arguments;
    arguments.append(id);
    const HubCallResult result = co_await connection->invoke(method, arguments);
    if (!self || !connection || connection != m_connection || epoch != m_groupEpoch)
        co_return superseded();
    co_return result.error;
}

QCoro::Task<std::optional<HubError>> HubService::leaveStale(QPointer<HubConnection> connection, quint64 epoch,
                                                            FollowedGroup *group)
{
    // Nothing to leave when no group is joined or the joined group is still wanted.
    if (group->joined.isEmpty() || group->joined == group->desired)
        co_return std::nullopt;
    if (auto failure = co_await invokeGroupCall(connection, epoch, group->leaveMethod, group->joined))
        co_return failure;
    // joined is cleared only after the leave succeeded, so a failed leave is tried again by the
    // next pass.
    group->joined.clear();
    co_return std::nullopt;
}

QCoro::Task<std::optional<HubError>> HubService::joinDesired(QPointer<HubConnection> connection, quint64 epoch,
                                                             FollowedGroup *group)
{
    // The wish may have moved on since the pass began: leave first so that the hub never
    // keeps two channels (or conversations) for this client.
    if (auto failure = co_await leaveStale(connection, epoch, group))
        co_return failure;
    if (group->desired.isEmpty() || group->desired == group->joined)
        co_return std::nullopt;
    // The id is copied before the await because desired may change during the call; joined records
    // what the hub actually joined.
    const QString id = group->desired;
    if (auto failure = co_await invokeGroupCall(connection, epoch, group->joinMethod, id))
        co_return failure;
    group->joined = id;
    co_return std::nullopt;
}

QCoro::Task<std::optional<HubError>> HubService::resyncPass(QPointer<HubConnection> connection, quint64 epoch)
{
    // Leaves come before joins: first the stale channel and conversation, then servers no longer
    // wanted. The first failure ends the pass, and whatever remains waits for the next resync.
    if (auto failure = co_await leaveStale(connection, epoch, &m_channel))
        co_return failure;
    if (auto failure = co_await leaveStale(connection, epoch, &m_conversation))
        co_return failure;

    // The sets may change during each call: every id is checked again just before it goes.
    const QSet<QString> joined = m_joinedServers;
    for (const QString &id : joined) {
        if (m_desiredServers.contains(id) || !m_joinedServers.contains(id))
            continue;
        if (auto failure = co_await invokeGroupCall(connection, epoch, QStringLiteral("LeaveServer"), id))
            co_return failure;
        m_joinedServers.remove(id);
    }
    const QSet<QString> desired = m_desiredServers;
    for (const QString &id : desired) {
        if (!m_desiredServers.contains(id) || m_joinedServers.contains(id))
            continue;
        if (auto failure = co_await invokeGroupCall(connection, epoch, QStringLiteral("JoinServer"), id))
            co_return failure;
        m_joinedServers.insert(id);
    }

    if (auto failure = co_await joinDesired(connection, epoch, &m_channel))
        co_return failure;
    co_return co_await joinDesired(connection, epoch, &m_conversation);
}

// ---- presence ----

QString HubService::presencePreference() const
{
    // The preference callback may be unset; an empty or unknown value becomes "online".
    const QString value = m_presencePreference ? m_presencePreference() : QString();
    return isPresence(value) ? value : QStringLiteral("online");
}

QCoro::Task<void> HubService::publishPresence()
{
    QPointer<HubService> self(this);
    const QString preference = presencePreference();
    ApiRequest target;
    // Sends PATCH /users/me with a body like {"status":"idle"}. The preference is emitted after
    // the request whatever its outcome.
    target.method = QByteArrayLiteral("PATCH");
    target.path = QStringLiteral("/users/me");
    FetchRequest request;
    request.method = target.method;
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    QJsonObject body;
    body.insert(QLatin1String("status"), preference);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Failures are ignored: the member lists show the preference either way.
    co_await m_rest.authorizedFetch(m_rest.urlFor(target), request, FetchOptions{});
    if (!self)
        co_return;
    emit ownMemberStatusChanged(preference);
}

// ---- latency ----

void HubService::stopPing()
{
    m_pingTimer.stop();
    // Bumping the cycle makes a probe in flight drop its result and not schedule the next one.
    ++m_pingCycle;
}

void HubService::probeAndSchedule(bool failureIsError)
{
    // The previous cycle is cancelled first, so only one probe chain runs at a time.
    stopPing();
    probeCycle(m_connection, m_pingCycle, failureIsError);
}

QCoro::Task<void> HubService::probeCycle(QPointer<HubConnection> connection, quint64 cycle, bool failureIsError)
{
    QPointer<HubService> self(this);
    const bool measured = co_await measureLatency(connection);
    // The result is dropped if the service died, a newer cycle began, or the connection was
    // replaced.
    if (!self || cycle != m_pingCycle || !connection || connection != m_connection)
        co_return;
    if (!measured && failureIsError && connection->state() == State::Connected) {
        setStatus(hub_status::error);
        clearLatency();
    }
    // The next probe counts from the end of this one.
    if (connection->state() == State::Connected)
        m_pingTimer.start(m_options.latencyProbePeriod);
}

QCoro::Task<void> HubService::probeLatency()
{
    co_await measureLatency(m_connection);
}

// Measures the round trip of the hub's Ping invocation in milliseconds. A result is returned only
// when the call succeeded on the current connection.
QCoro::Task<bool> HubService::measureLatency(QPointer<HubConnection> connection)
{
    if (!connection || connection->state() != State::Connected) {
        clearLatency();
        co_return false;
    }
    QPointer<HubService> self(this);
    QElapsedTimer elapsed;
    elapsed.start();
    const HubCallResult result = co_await connection->invoke(QStringLiteral("Ping"));
    // A replaced connection returns false without touching the stored latency, which belongs to
    // its successor.
    if (!self || !connection || connection != m_connection)
        co_return false;
    if (!result.ok()) {
        clearLatency();
        co_return false;
    }
    // Nanoseconds are converted to rounded milliseconds; for example, 12 600 000 ns is stored as
    // 13.
    const double ms = double(elapsed.nsecsElapsed()) / 1e6;
    m_store.setLatency(int(std::max(0.0, std::round(ms))));
    co_return true;
}

// ---- typing ----

void HubService::sendTyping(const QString &channelId)
{
    // Typing is sent only on a connected hub. The result of send() is ignored, because the
    // indicator is best effort.
    if (!isLive())
        return;
    QJsonArray arguments;
    arguments.append(channelId);
    m_connection->send(QStringLiteral("StartTyping"), arguments);
}

void HubService::sendConversationTyping(const QString &conversationId)
{
    if (!isLive())
        return;
    QJsonArray arguments;
    arguments.append(conversationId);
    m_connection->send(QStringLiteral("StartConversationTyping"), arguments);
}

void HubService::showTyping(const QString &scopeId, const QJsonObject &entry)
{
    const QString userId = entry.value(QLatin1String("userId")).toString();
    m_store.setTyping(scopeId, entry);
    const QString key = scopeId + QLatin1Char(':') + userId;
    // Timers are kept per scope and user. The reference into the hash creates a null slot on first
    // use, and a repeated entry only restarts the existing timer, which extends the indicator.
    QTimer *&timer = m_typingTimers[key];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        // A coarse timer may fire up to 5 % early; the entry must last the whole lifetime.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, key, scopeId, userId] {
            m_store.clearTyping(scopeId, userId);
            // The timer is removed from the hash and deleted later, because this runs inside its
            // own timeout signal.
            if (QTimer *done = m_typingTimers.take(key))
                done->deleteLater();
        });
    }
    timer->start(m_options.typingLifetime);
}

// ---- store ----

void HubService::setStatus(const char *status)
{
    // Status constants are Latin-1 C strings and are stored as text.
    m_store.setStatus(QString::fromLatin1(status));
}

void HubService::clearLatency()
{
    // An empty value means there is no current measurement.
    m_store.setLatency(std::nullopt);
}

} // namespace mirvane
