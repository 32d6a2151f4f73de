#include "host/host.h"

#include "client/client_layer.h"
#include "host/content_network.h"
#include "host/hidden_argument.h"
#include "host/startup_trace.h"
#include "host/tray.h"
#include "host/window_controls.h"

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

Host::Host(AppContext context, Options options)
    : m_context(std::move(context)),
      m_trayAvailable(options.trayAvailable ? std::move(options.trayAvailable)
                                            : MainWindow::TrayAvailable(&QSystemTrayIcon::isSystemTrayAvailable)),
      m_persistentStorage(options.storagePath.isEmpty() ? FileKeyValueStorage::defaultPath() : options.storagePath),
      m_networkFactory(std::make_unique<ContentNetworkFactory>(m_context.contentPolicy))
{
}

Host::~Host()
{
    // The client UI goes first: its root item lives in the window.
    m_client.reset();
    m_tray.reset();
    m_windowControls.reset();
    m_window.reset();
}

bool Host::start(const QStringList &arguments)
{
    m_window = std::make_unique<MainWindow>(m_context.window, m_trayAvailable);
    m_window->setIcon(applicationIcon());
    m_windowControls = std::make_unique<WindowControls>(m_window.get());
    m_tray = std::make_unique<Tray>(m_window.get(), applicationIcon(), m_context.productName);
    createClientLayer();
    if (!m_client->rootItem())
        return false;

    traceFirstFrame(m_window.get());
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

void Host::createClientLayer()
{
    ClientLayerSetup setup;
    setup.window = m_window.get();
    setup.persistentStorage = &m_persistentStorage;
    setup.runStorage = &m_runStorage;
    setup.rootView = m_context.files.rootView();
    setup.networkFactory = m_networkFactory.get();
    setup.hostObjects.insert(QStringLiteral("windowControls"), QVariant::fromValue<QObject *>(m_windowControls.get()));
    // Queued: the request comes from inside the client layer that the reload destroys.
    setup.reloadClientUi = [this] { QMetaObject::invokeMethod(this, &Host::reloadClientUi, Qt::QueuedConnection); };
    m_client = std::make_unique<ClientLayer>(std::move(setup));
}

} // namespace mirvane::host
