#pragma once
#include "client/realtime/hub_connection.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class HubStatusStore;
class RestClient;
class SessionTokens;

namespace hub {
class Waiter;
}

struct HubServiceOptions {
    // Address, reconnect delays and timeouts of every connection; the token factory is set
    // by the service. An empty url means the configured hub address.
    HubConnectionOptions connection;
    std::chrono::milliseconds latencyProbePeriod{20000};
    std::chrono::milliseconds typingLifetime{3000};
};

// Owns the one hub connection: starting (sharing a start in progress, one refresh when the
// token is refused), stopping and restarting it, the groups the client wants and those the
// hub confirmed on this connection, the latency probe, presence publishing after every
// (re)connect and the typing indicators. Status, latency and typing go to the store.
class HubService : public QObject {
    Q_OBJECT
public:
    HubService(SessionTokens &tokens, RestClient &rest, HubStatusStore &store, HubServiceOptions options = {},
               QObject *parent = nullptr);
    ~HubService() override;

    // The presence preference to publish ("online", "idle", "dnd", "offline"); anything
    // else, or no getter, counts as "online".
    void setPresencePreference(std::function<QString()> getter) { m_presencePreference = std::move(getter); }
    // Attaches the event handlers to every new connection before it starts.
    void setEventHandlers(std::function<void(HubConnection &)> attach) { m_attachHandlers = std::move(attach); }
    // Makes token refreshes restart the hub and session ends stop it.
    void connectSessionHooks();

    QCoro::Task<void> startSignalR();
    QCoro::Task<void> stopSignalR();
    QCoro::Task<void> restartSignalR();

    // Group wishes; each (re)connect ends by bringing the hub in line with them.
    void joinServer(const QString &serverId);
    void leaveServer(const QString &serverId);
    void joinChannel(const QString &channelId);
    void leaveChannel(const QString &channelId);
    void joinConversation(const QString &conversationId);
    void leaveConversation(const QString &conversationId);

    // Sent only while connected, never queued.
    void sendTyping(const QString &channelId);
    void sendConversationTyping(const QString &conversationId);

    // A typing event: shows the entry in its scope until typingLifetime after the last one.
    void showTyping(const QString &scopeId, const QJsonObject &entry);

    // Measures the round trip of one Ping now (latency null when not connected).
    QCoro::Task<void> probeLatency();

    HubConnection *connection() const { return m_connection; }
    bool isStarting() const { return m_start != nullptr; }

signals:
    // The signed-in user's own status to show in every member list.
    void ownMemberStatusChanged(const QString &status);

private:
    enum class Desired { Keep, Forget };

    // The one channel, or the one conversation, the client follows.
    struct FollowedGroup {
        QString desired;
        QString joined;
        QString joinMethod;
        QString leaveMethod;
    };

    QCoro::Task<void> runStart(std::shared_ptr<hub::Waiter> start);
    // Status connected, latency probe, presence, then the resync, whose failure it returns.
    QCoro::Task<std::optional<HubError>> afterConnected(QPointer<HubConnection> connection, bool probeFailureIsError);
    void abandonStart();
    // Tear down: forgets the joined groups (and the desired ones when asked), drops the
    // connection and hands it back for stopConnection().
    QPointer<HubConnection> detachConnection(Desired desired);
    static QCoro::Task<void> stopConnection(QPointer<HubConnection> connection);
    HubConnection *createConnection();
    void onReconnecting(HubConnection *connection);
    QCoro::Task<void> onReconnected(QPointer<HubConnection> connection);
    void onClosed(HubConnection *connection);

    // Group resync: one pass at a time; a request during a pass runs exactly one more.
    QCoro::Task<std::optional<HubError>> resync();
    QCoro::Task<std::optional<HubError>> resyncPass(QPointer<HubConnection> connection, quint64 epoch);
    QCoro::Task<std::optional<HubError>> invokeGroupCall(QPointer<HubConnection> connection, quint64 epoch,
                                                         QString method, QString id);
    QCoro::Task<std::optional<HubError>> leaveStale(QPointer<HubConnection> connection, quint64 epoch,
                                                    FollowedGroup *group);
    QCoro::Task<std::optional<HubError>> joinDesired(QPointer<HubConnection> connection, quint64 epoch,
                                                     FollowedGroup *group);
    void follow(FollowedGroup &group, const QString &id);
    void unfollow(FollowedGroup &group, const QString &id);
    void resyncInBackground();
    void joinOrStart();
    void forgetJoinedGroups();
    bool isLive() const;

    QCoro::Task<void> publishPresence();
    QString presencePreference() const;

    void probeAndSchedule(bool failureIsError);
    QCoro::Task<void> probeCycle(QPointer<HubConnection> connection, quint64 cycle, bool failureIsError);
    // Sets the latency from one Ping on `connection`; false when it could not be measured.
    QCoro::Task<bool> measureLatency(QPointer<HubConnection> connection);
    void stopPing();

    void setStatus(const char *status);
    void clearLatency();

    SessionTokens &m_tokens;
    RestClient &m_rest;
    HubStatusStore &m_store;
    HubServiceOptions m_options;
    std::function<QString()> m_presencePreference;
    std::function<void(HubConnection &)> m_attachHandlers;

    QPointer<HubConnection> m_connection;
    std::shared_ptr<hub::Waiter> m_start;
    QTimer m_pingTimer;
    quint64 m_pingCycle = 0;  // a new cycle abandons the probe of the previous one
    QHash<QString, QTimer *> m_typingTimers;

    QSet<QString> m_desiredServers;
    QSet<QString> m_joinedServers;
    FollowedGroup m_channel{{}, {}, QStringLiteral("JoinChannel"), QStringLiteral("LeaveChannel")};
    FollowedGroup m_conversation{{}, {}, QStringLiteral("JoinConversation"), QStringLiteral("LeaveConversation")};

    quint64 m_groupEpoch = 0;  // changes whenever the joined groups are forgotten
    std::shared_ptr<hub::Waiter> m_resync;  // the resync chain running, if any
    bool m_resyncAgain = false;
};

} // namespace mirvane
