#pragma once
#include <QObject>

#include <QCoroTask>

namespace mirvane {

class HubService;
class HubStatusStore;

// What the connection banner can do about the hub: reconnect it. The banner reads the
// status from the hub status store; `reconnecting` is its busy flag, cleared whenever
// the status leaves "connecting".
class HubControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectingChanged)
public:
    HubControl(HubService &hub, HubStatusStore &status, QObject *parent = nullptr);

    bool reconnecting() const { return m_reconnecting; }

    // Restarts a connection that exists (failed or reconnecting); starts one when stopped.
    QCoro::Task<void> reconnectNow();
    Q_INVOKABLE void reconnect() { reconnectNow(); }

signals:
    void reconnectingChanged();

private:
    void onStatusChanged();
    void setReconnecting(bool reconnecting);

    HubService &m_hub;
    HubStatusStore &m_status;
    bool m_reconnecting = false;
    bool m_sawConnecting = false;
};

} // namespace mirvane
