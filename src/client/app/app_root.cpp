/*
 * Runs the client UI start: restore the session, keep the tray menu in step with sign-in changes,
 * follow tray actions, then take up start codes and deep links. start subscribes to tray actions
 * before awaiting the handoff, so tray picks work during it. The two Unsubscribe handles are kept
 * for the destructor. takeStartLinksOnce uses runStorage as a per-run mark, so only the first
 * client UI handles the start codes and asks the host for its current deep links.
 */
#include "client/app/app_root.h"

#include "client/app/arrival_flows.h"
#include "client/app/deep_link.h"
#include "client/host/host_bridge_client.h"
#include "client/i18n/translate.h"
#include "client/session/key_value_storage.h"
#include "client/state/auth_store.h"
#include "client/state/toast_store.h"

#include <QLoggingCategory>

namespace mirvane {

namespace {

Q_LOGGING_CATEGORY(lcRoot, "mirvane.app")

// Per-run mark: the start links were taken up by an earlier client UI of this process.
const QString startLinksTakenKey = QStringLiteral("mirvane.startLinks.taken");

bool isPresence(const QString &value)
{
    return value == QLatin1String("online") || value == QLatin1String("idle") || value == QLatin1String("dnd") ||
           value == QLatin1String("offline");
}

} // namespace

AppRoot::AppRoot(HostServices *host, AuthStore &auth, ToastStore &toasts, ArrivalFlows &arrivals,
                 PresenceHooks presence, KeyValueStorage *runStorage, QObject *parent)
    : QObject(parent), m_host(host), m_auth(auth), m_toasts(toasts), m_arrivals(arrivals),
      m_presence(std::move(presence)), m_runStorage(runStorage)
{
}

bool AppRoot::takeStartLinksOnce()
{
    // Without run storage every start counts as the first, so a rebuilt client UI takes the start
    // links again.
    if (!m_runStorage)
        return true;
    // Once the mark is present the stored value itself is not read; "1" only has to be there.
    if (m_runStorage->get(startLinksTakenKey))
        return false;
    m_runStorage->set(startLinksTakenKey, QStringLiteral("1"));
    return true;
}

AppRoot::~AppRoot()
{
    // Each stored unsubscribe is called, so the host callbacks capturing this are not left
    // registered after the object is gone.
    if (m_deepLinks)
        m_deepLinks();
    if (m_trayActions)
        m_trayActions();
}

QCoro::Task<void> AppRoot::start(LinkCodes startCodes)
{
    // Restored before the first tray sync, so the tray reports the restored sign-in state.
    m_auth.initFromStorage();
    connect(&m_auth, &AuthStore::isAuthenticatedChanged, this, &AppRoot::syncTrayMenu);
    syncTrayMenu();
    // Tray picks count from the start: the start link's handoff, invite and first load
    // below can take a while.
    if (m_host)
        m_trayActions = listenTrayActions(m_host, [this](const QJsonObject &payload) { onTrayAction(payload); });
    const bool takeStartLinks = takeStartLinksOnce();
    // Start codes are handled even without a host; only the deep-link bootstrap below needs one.
    if (takeStartLinks && !startCodes.isEmpty())
        co_await m_arrivals.handleStartCodes(startCodes);
    if (!m_host)
        co_return;
    co_await bootstrapDeepLinks(takeStartLinks);
}

// The slot starts the coroutine without awaiting it; failures only reach the log.
void AppRoot::syncTrayMenu() { syncTrayMenuNow(); }

QCoro::Task<void> AppRoot::syncTrayMenuNow()
{
    // Without a preference hook the tray is told the presence is online.
    const QString presence = m_presence.preference ? m_presence.preference() : QStringLiteral("online");
    const CommandResult result = co_await syncTrayMenuState(m_host, m_auth.isAuthenticated(), presence);
    if (!result.ok())
        qCWarning(lcRoot) << "[app] tray menu sync failed";
}

QCoro::Task<void> AppRoot::bootstrapDeepLinks(bool takeStartLinks)
{
    // Subscribing before the current links are fetched means links opened in between still reach
    // handleLinks; those callbacks are not awaited.
    m_deepLinks = m_host->onDeepLinksOpened([this](const QStringList &links) { m_arrivals.handleLinks(links); });
    // Starts as an empty list, so a later client UI that skips the fetch still passes the check
    // below; nullopt from currentDeepLinks means the fetch failed.
    std::optional<QStringList> current = QStringList();
    if (takeStartLinks)
        current = co_await m_host->currentDeepLinks();
    // An empty subscription handle or a failed fetch both end with a warning and an error toast.
    if (!m_deepLinks || !current) {
        qCWarning(lcRoot) << "[app] deep link bootstrap failed";
        m_toasts.error(i18n::translate(QStringLiteral("app.updater.deepLinkFailed")));
        co_return;
    }
    if (!current->isEmpty())
        co_await m_arrivals.handleLinks(*current);
}

void AppRoot::onTrayAction(const QJsonObject &payload)
{
    // Logout needs nothing else; setPresence is applied only with one of the four presence values
    // and an applyPresence hook, and any other payload is ignored.
    const QString kind = payload.value(QLatin1String("kind")).toString();
    if (kind == QLatin1String("logout")) {
        m_auth.requestLogout();
        return;
    }
    const QString presence = payload.value(QLatin1String("presence")).toString();
    if (kind == QLatin1String("setPresence") && isPresence(presence) && m_presence.applyPresence)
        m_presence.applyPresence(presence);
}

} // namespace mirvane
