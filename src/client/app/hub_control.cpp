#include "client/app/hub_control.h"

#include "client/realtime/hub_service.h"
#include "client/state/hub_status_store.h"

#include <QPointer>

namespace mirvane {

HubControl::HubControl(HubService &hub, HubStatusStore &status, QObject *parent)
    : QObject(parent), m_hub(hub), m_status(status)
{
    connect(&m_status, &HubStatusStore::statusChanged, this, &HubControl::onStatusChanged);
}

QCoro::Task<void> HubControl::reconnectNow()
{
    if (m_reconnecting)
        co_return;
    QPointer<HubControl> self(this);
    setReconnecting(true);
    m_sawConnecting = false;
    // Without a connection there is nothing to restart: a failed first start (or a page
    // that never reached the hub) leaves none behind.
    if (m_hub.connection() || m_hub.isStarting())
        co_await m_hub.restartSignalR();
    else
        co_await m_hub.startSignalR();
    if (self)
        self->setReconnecting(false);
}

void HubControl::onStatusChanged()
{
    if (m_status.status() == QLatin1String("connecting")) {
        m_sawConnecting = true;
        return;
    }
    if (m_sawConnecting)
        setReconnecting(false);
}

void HubControl::setReconnecting(bool reconnecting)
{
    if (m_reconnecting == reconnecting)
        return;
    m_reconnecting = reconnecting;
    emit reconnectingChanged();
}

} // namespace mirvane
