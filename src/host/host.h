#pragma once
#include "client/session/key_value_storage.h"
#include "host/app_context.h"
#include "host/main_window.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace mirvane {
class ClientLayer;
class CommandBridge;
class DeepLinkService;
class DesktopHostServices;
class FreedesktopNotificationService;
class HostEventBus;
class LinkReceiver;
}

namespace mirvane::host {

class AppUpdater;
class AttachmentDownloader;
class ContentNetworkFactory;
class ContentUrlInterceptor;
class GlobalShortcutService;
class Tray;
class WindowControls;

// The desktop host: owns the main window, the tray, the storages, the host services
// (bridge, deep links, notifications) and the client layer shown in the window. The
// client layer can be rebuilt while everything else stays.
class Host final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Decides between hiding and minimising on close; the platform's answer by default.
        MainWindow::TrayAvailable trayAvailable;
        // Persistent storage file; the default location when empty.
        QString storagePath;
        // Where later launches hand over their links; the per-user default when empty.
        QString linkSocketName;
        // What the tray's quit item does; ends the event loop with status 0 by default.
        std::function<void()> quit;
        // Starts the installed program after an update and ends this one; false when it
        // could not be started. By default the process restarts itself (self_restart.h).
        std::function<bool(const QString &launcher, const QStringList &arguments)> restart;
    };

    explicit Host(AppContext context, Options options = {});
    ~Host() override;

    // The start-up hook: creates the host services, the tray, the window with the client
    // UI, and shows the window unless the arguments ask for a hidden start. Deep links
    // among the arguments are the start links. False when the host cannot start.
    bool start(const QStringList &arguments);

    // Destroys the client layer and builds a new one; window, tray and storages stay.
    // It deletes the QML engine, so a request from QML must reach it through a queued call.
    void reloadClientUi();

    MainWindow *window() const { return m_window.get(); }
    Tray *tray() const { return m_tray.get(); }
    ClientLayer *clientLayer() const { return m_client.get(); }
    DesktopHostServices *services() const { return m_services.get(); }
    HostEventBus *events() const { return m_events.get(); }
    CommandBridge *commands() const { return m_commands.get(); }
    AttachmentDownloader *downloads() const { return m_downloads.get(); }
    KeyValueStorage &runStorage() { return m_runStorage; }
    KeyValueStorage &persistentStorage() { return m_persistentStorage; }

private:
    void createServices(const QStringList &arguments);
    void createClientLayer();
    void createUpdater(const QStringList &arguments);
    void listenForLaterLaunches();
    bool restartInto(const QString &launcher, const QStringList &arguments);

    AppContext m_context;
    MainWindow::TrayAvailable m_trayAvailable;
    QString m_linkSocketName;
    std::function<void()> m_quit;
    std::function<bool(const QString &, const QStringList &)> m_restart;
    MemoryKeyValueStorage m_runStorage;
    FileKeyValueStorage m_persistentStorage;
    std::unique_ptr<ContentNetworkFactory> m_networkFactory;
    std::unique_ptr<ContentUrlInterceptor> m_urlInterceptor;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowControls> m_windowControls;
    std::unique_ptr<HostEventBus> m_events;
    std::unique_ptr<CommandBridge> m_commands;
    std::unique_ptr<AttachmentDownloader> m_downloads;
    std::unique_ptr<AppUpdater> m_updater;
    std::unique_ptr<DeepLinkService> m_deepLinks;
    std::unique_ptr<LinkReceiver> m_linkReceiver;
    std::unique_ptr<FreedesktopNotificationService> m_notifications;
    std::unique_ptr<GlobalShortcutService> m_shortcuts;
    std::unique_ptr<DesktopHostServices> m_services;
    std::unique_ptr<Tray> m_tray;
    std::unique_ptr<ClientLayer> m_client;
};

} // namespace mirvane::host
