#pragma once
#include "client/session/key_value_storage.h"
#include "host/app_context.h"
#include "host/main_window.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace mirvane {
class ClientLayer;
}

namespace mirvane::host {

class ContentNetworkFactory;
class Tray;
class WindowControls;

// The desktop host: owns the main window, the tray, the storages and the client layer
// shown in the window. The client layer can be rebuilt while everything else stays.
class Host final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Decides between hiding and minimising on close; the platform's answer by default.
        MainWindow::TrayAvailable trayAvailable;
        // Persistent storage file; the default location when empty.
        QString storagePath;
    };

    explicit Host(AppContext context, Options options = {});
    ~Host() override;

    // The start-up hook: creates the tray, the window with the client UI, and shows the
    // window unless the arguments ask for a hidden start. False when the host cannot start.
    bool start(const QStringList &arguments);

    // Destroys the client layer and builds a new one; window, tray and storages stay.
    // It deletes the QML engine, so a request from QML must reach it through a queued call.
    void reloadClientUi();

    MainWindow *window() const { return m_window.get(); }
    Tray *tray() const { return m_tray.get(); }
    ClientLayer *clientLayer() const { return m_client.get(); }
    KeyValueStorage &runStorage() { return m_runStorage; }
    KeyValueStorage &persistentStorage() { return m_persistentStorage; }

private:
    void createClientLayer();

    AppContext m_context;
    MainWindow::TrayAvailable m_trayAvailable;
    MemoryKeyValueStorage m_runStorage;
    FileKeyValueStorage m_persistentStorage;
    std::unique_ptr<ContentNetworkFactory> m_networkFactory;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowControls> m_windowControls;
    std::unique_ptr<Tray> m_tray;
    std::unique_ptr<ClientLayer> m_client;
};

} // namespace mirvane::host
