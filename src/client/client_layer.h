#pragma once
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

class QQmlAbstractUrlInterceptor;
class QQmlEngine;
class QQmlNetworkAccessManagerFactory;
class QQuickItem;
class QQuickWindow;

namespace mirvane {

class ClientLayerState;
class ClientServices;
class HostServices;
class KeyValueStorage;
class VoiceSessionView;
class ScreenSourcePicker;
class SessionServices;
class SettingsStore;
namespace i18n {
class LocalizationContext;
}

// What the host hands to the client layer. Everything here outlives the layer.
struct ClientLayerSetup {
    QQuickWindow *window = nullptr;
    KeyValueStorage *persistentStorage = nullptr; // survives restarts
    KeyValueStorage *runStorage = nullptr;        // survives a reload of the client UI
    QUrl rootView;
    QQmlNetworkAccessManagerFactory *networkFactory = nullptr;
    // Sees every address the engine resolves (content policy for non-network schemes too).
    QQmlAbstractUrlInterceptor *urlInterceptor = nullptr;
    // Host objects the root view receives as properties (for example "windowControls").
    QVariantMap hostObjects;
    // Asks the host to rebuild the client layer; the host runs it later from the event loop.
    std::function<void()> reloadClientUi;
    // The desktop host's services (bridge, deep links, notifications, window); null when the
    // client runs without the host, and the client then takes its fallbacks.
    HostServices *hostServices = nullptr;
    // Links the process was started with, for the handoff and invite flows.
    QStringList startLinks;
};

// The client UI: its QML engine, the root item shown in the window and the client-side
// state (stores, services). Destroying it and building a new one reloads the client UI.
class ClientLayer final : public QObject {
    Q_OBJECT
public:
    explicit ClientLayer(ClientLayerSetup setup, QObject *parent = nullptr);
    ~ClientLayer() override;

    QQmlEngine *engine() const { return m_engine.get(); }
    // Null when the root view failed to load (the errors went to the diagnostic console).
    QQuickItem *rootItem() const { return m_root; }

    SettingsStore &settings() const { return *m_settings; }
    SessionServices &session() const { return *m_session; }
    i18n::LocalizationContext &localization() const { return *m_localization; }
    ClientServices &services() const { return *m_services; }
    // True once the stored session (tokens in the secret store) has been read.
    bool sessionReady() const;

signals:
    // The way in, one step at a time: "session-loaded", then the services' stages.
    void stageReached(const QString &stage);

private:
    void createServices();
    void exposeToViews();
    VoiceSessionView *voiceSessionView();
    ScreenSourcePicker *screenSourcePicker();
    void loadRootView();
    void loadSession();
    void traceStages();

    ClientLayerSetup m_setup;
    // Used when the host gives no storage (tests of the window alone).
    std::unique_ptr<KeyValueStorage> m_ownPersistent;
    std::unique_ptr<KeyValueStorage> m_ownRun;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<i18n::LocalizationContext> m_localization;
    std::unique_ptr<SessionServices> m_session;
    std::unique_ptr<ClientServices> m_services;
    std::unique_ptr<ClientLayerState> m_state;
    QQuickItem *m_root = nullptr;
};

} // namespace mirvane
