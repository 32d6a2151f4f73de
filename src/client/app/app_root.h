#pragma once
#include "client/host/host_services.h"

#include <QObject>
#include <QString>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class ArrivalFlows;
class AuthStore;
class KeyValueStorage;
class ToastStore;
struct LinkCodes;

// What the root needs from the presence preference store.
struct PresenceHooks {
    std::function<QString()> preference;
    // One of online, idle, dnd, offline.
    std::function<void(const QString &presence)> applyPresence;
};

// The start of the client UI once the window exists: restore the session, keep the
// tray in step with it, take up start codes and deep links, follow tray actions.
// `host` is null when running without the desktop host. The links the process started
// with are taken up once per run: `runStorage` (which survives a reload of the client UI)
// remembers it, so a rebuilt client UI does not replay a spent handoff code.
class AppRoot : public QObject {
    Q_OBJECT
public:
    AppRoot(HostServices *host, AuthStore &auth, ToastStore &toasts, ArrivalFlows &arrivals,
            PresenceHooks presence = {}, KeyValueStorage *runStorage = nullptr, QObject *parent = nullptr);
    ~AppRoot() override;

    QCoro::Task<void> start(LinkCodes startCodes);

public slots:
    // Tells the tray who is signed in and which presence is chosen; failures are logged only.
    void syncTrayMenu();

private:
    QCoro::Task<void> syncTrayMenuNow();
    QCoro::Task<void> bootstrapDeepLinks(bool takeStartLinks);
    // True the first time in this run; later client UIs find the start links taken.
    bool takeStartLinksOnce();
    void onTrayAction(const QJsonObject &payload);

    HostServices *m_host;
    AuthStore &m_auth;
    ToastStore &m_toasts;
    ArrivalFlows &m_arrivals;
    PresenceHooks m_presence;
    KeyValueStorage *m_runStorage;
    Unsubscribe m_deepLinks;
    Unsubscribe m_trayActions;
};

} // namespace mirvane
