/*
 * Builds and tears down the desktop host. start creates the window and then the services. Those
 * are the event bus, the command bridge with its task handlers, deep links held until the client
 * subscribes, the link receiver, notifications, host services, shortcuts and the updater. After
 * that come the tray and the client layer, and the window is shown last. The client layer can be
 * rebuilt on its own through a queued reloadClientUi. restartInto stops listening for later
 * launches while the restart is attempted. The destructor releases everything in a fixed order,
 * client layer first and window last.
 */
#include "host/host.h"

#include "client/client_layer.h"
#include "client/host/host_protocol.h"
#include "host/bridge/command_arguments.h"
#include "host/bridge/command_bridge.h"
#include "host/bridge/host_event_bus.h"
#include "host/content_network.h"
#include "host/content_url_interceptor.h"
#include "host/desktop_host_services.h"
#include "host/hidden_argument.h"
#include "host/links/deep_link_service.h"
#include "host/links/external_url_command.h"
#include "host/links/link_forwarding.h"
#include "host/notifications/freedesktop_notification_service.h"
#include "host/shortcuts/global_shortcut_service.h"
#include "host/startup_trace.h"
#include "host/transfers/attachment_downloader.h"
#include "host/tray.h"
#include "host/updater/app_updater.h"
#include "host/updater/self_restart.h"
#include "host/window_controls.h"
#include "host/window_operations.h"

#include <QCoreApplication>
#include <QIcon>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QSystemTrayIcon>

Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

namespace mirvane::host {

namespace {

QIcon applicationIcon()
{
    return QIcon(QStringLiteral(":/Mirvane/Views/assets/icon.svg"));
}

} // namespace

// Empty options fall back to the platform tray check, the default socket name, the default storage
// path and self-restart. The network factory and URL interceptor are built once from the context's
// policy, and every client layer borrows them.
Host::Host(AppContext context, Options options)
    : m_context(std::move(context)),
      m_trayAvailable(options.trayAvailable ? std::move(options.trayAvailable)
                                            : MainWindow::TrayAvailable(&QSystemTrayIcon::isSystemTrayAvailable)),
      m_linkSocketName(options.linkSocketName.isEmpty() ? linkSocketName() : options.linkSocketName),
      m_quit(std::move(options.quit)),
      m_restart(options.restart ? std::move(options.restart)
                                : std::function<bool(const QString &, const QStringList &)>(&host::restartInto)),
      m_persistentStorage(options.storagePath.isEmpty() ? FileKeyValueStorage::defaultPath() : options.storagePath),
      m_networkFactory(std::make_unique<ContentNetworkFactory>(m_context.contentPolicy)),
      m_urlInterceptor(std::make_unique<ContentUrlInterceptor>(m_context.contentPolicy))
{
}

Host::~Host()
{
    // The client UI goes first: its root item lives in the window.
    m_client.reset();
    // The tray sink captures a raw Tray pointer, so it is cleared before the tray is reset.
    // Otherwise the bridge could call into a deleted tray.
    if (m_commands)
        m_commands->setTrayMenuStateSink({});
    m_tray.reset();
    // The host services hold references to the shortcut, notification and deep-link services, so
    // they are destroyed before those services.
    m_services.reset();
    m_shortcuts.reset();
    m_notifications.reset();
    m_linkReceiver.reset();
    m_deepLinks.reset();
    // The command bridge goes before the downloader and the updater, whose raw pointers are
    // captured in its task handlers.
    m_commands.reset();
    m_updater.reset();
    m_downloads.reset();
    m_events.reset();
    // The window controls and the host services were built on the window pointer, so the window is
    // released after both.
    m_windowControls.reset();
    m_window.reset();
}

bool Host::start(const QStringList &arguments)
{
    m_window = std::make_unique<MainWindow>(m_context.window, m_trayAvailable);
    m_window->setIcon(applicationIcon());
    m_windowControls = std::make_unique<WindowControls>(m_window.get());
    createServices(arguments);
    m_tray = Tray::setupTray(m_window.get(), applicationIcon(), *m_events, m_quit);
    // When the tray cannot be set up, start fails before any client layer exists; the window has
    // been created but is not shown.
    if (!m_tray)
        return false;
    Tray *tray = m_tray.get();
    m_commands->setTrayMenuStateSink([tray](bool isAuthenticated, const QString &presencePreference) {
        return tray->menuState().syncTrayMenuState(isAuthenticated, presencePreference);
    });
    createClientLayer();
    if (!m_client->rootItem())
        return false;

    traceFirstFrame(m_window.get());
    // A hidden start with a tray leaves the window unshown, and the tray can bring it back.
    // Without a tray the window is minimized instead.
    if (!requestsHiddenStart(arguments))
        m_window->show();
    else if (!m_trayAvailable())
        m_window->showMinimized(); // nothing could bring a hidden window back
    traceStarted();
    return true;
}

void Host::reloadClientUi()
{
    m_client.reset();
    createClientLayer();
}

void Host::createServices(const QStringList &arguments)
{
    // In the order deep links, notifications (shortcuts, autostart and the updater follow).
    m_events = std::make_unique<HostEventBus>();
    m_commands = std::make_unique<CommandBridge>();
    m_downloads = std::make_unique<AttachmentDownloader>(nativeSaveFileChooser(m_window.get()),
                                                         TransferSettings::fromEnvironment());
    AttachmentDownloader *downloads = m_downloads.get();
    // The handler captures a raw downloader pointer. That is valid because the destructor resets
    // m_commands before m_downloads.
    m_commands->setTaskHandler(QString(hostproto::downloadAttachmentToPath), [downloads](QJsonObject args) {
        return downloads->download(stringArgument(args, QStringLiteral("url")),
                                   stringArgument(args, QStringLiteral("fileName")));
    });
    m_commands->setTaskHandler(QString(hostproto::openExternalUrl), [](QJsonObject args) -> QCoro::Task<CommandResult> {
        co_return openExternalUrlCommand(stringArgument(args, QStringLiteral("url")), &openUrlInDefaultBrowser);
    });
    m_deepLinks = std::make_unique<DeepLinkService>(DeepLinkService::linksFromArguments(arguments), *m_events);
    // Holding starts before the receiver listens. Links that later launches forward before the
    // client subscribes are therefore buffered, not sent to nobody.
    m_deepLinks->holdLinksUntilReleased();
    // Without it later launches start on their own; the links still work at their start.
    listenForLaterLaunches();
    m_notifications = std::make_unique<FreedesktopNotificationService>();
    m_services = std::make_unique<DesktopHostServices>(*m_commands, *m_events, *m_deepLinks, *m_notifications,
                                                       m_window.get());
    m_shortcuts = std::make_unique<GlobalShortcutService>(GlobalShortcutService::sessionOptions());
    m_services->setGlobalShortcuts(m_shortcuts.get());
    createUpdater(arguments);
}

void Host::listenForLaterLaunches()
{
    m_linkReceiver = std::make_unique<LinkReceiver>();
    connect(m_linkReceiver.get(), &LinkReceiver::linksReceived, m_deepLinks.get(), &DeepLinkService::linksOpened);
    // A later launch that asks for activation shows the existing window.
    connect(m_linkReceiver.get(), &LinkReceiver::activationRequested, this, [this] {
        if (m_window)
            showWindow(m_window.get());
    });
    m_linkReceiver->listen(m_linkSocketName);
}

void Host::createUpdater(const QStringList &arguments)
{
    AppUpdaterSetup setup;
    setup.config = &updaterConfigFromBuild;
    setup.layout = [] { return InstallLayout::ofExecutable(QCoreApplication::applicationFilePath()); };
    // The restart arguments are computed once, here, and captured by value. Calling the member
    // restartInto, rather than m_restart directly, drops the link listener first.
    setup.restart = [this, restartWith = restartArguments(arguments)](const QString &launcher) {
        return restartInto(launcher, restartWith);
    };
    setup.events = m_events.get();
    m_updater = std::make_unique<AppUpdater>(std::move(setup));
    AppUpdater *updater = m_updater.get();
    m_commands->setTaskHandler(QString(hostproto::checkForAppUpdate), [updater](QJsonObject) { return updater->check(); });
    m_commands->setTaskHandler(QString(hostproto::installAppUpdate), [updater](QJsonObject) { return updater->install(); });
}

bool Host::restartInto(const QString &launcher, const QStringList &arguments)
{
    // The new process must not find this one listening and hand its start over to it.
    m_linkReceiver.reset();
    // If the restart fails, listening resumes on the same socket name so that later launches can
    // hand their links over again.
    if (m_restart(launcher, arguments))
        return true;
    listenForLaterLaunches();
    return false;
}

void Host::createClientLayer()
{
    ClientLayerSetup setup;
    setup.window = m_window.get();
    setup.persistentStorage = &m_persistentStorage;
    setup.runStorage = &m_runStorage;
    setup.rootView = m_context.files.rootView();
    setup.networkFactory = m_networkFactory.get();
    setup.urlInterceptor = m_urlInterceptor.get();
    setup.hostObjects.insert(QStringLiteral("windowControls"), QVariant::fromValue<QObject *>(m_windowControls.get()));
    // Queued: the request comes from inside the client layer that the reload destroys.
    setup.reloadClientUi = [this] { QMetaObject::invokeMethod(this, &Host::reloadClientUi, Qt::QueuedConnection); };
    setup.hostServices = m_services.get();
    setup.startLinks = m_deepLinks->startLinks();
    m_client = std::make_unique<ClientLayer>(std::move(setup));
}

} // namespace mirvane::host
