#pragma once
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class QQmlEngine;
class QQmlNetworkAccessManagerFactory;
class QQuickItem;
class QQuickWindow;

namespace mirvane {

class KeyValueStorage;

// What the host hands to the client layer. Everything here outlives the layer.
struct ClientLayerSetup {
    QQuickWindow *window = nullptr;
    KeyValueStorage *persistentStorage = nullptr; // survives restarts
    KeyValueStorage *runStorage = nullptr;        // survives a reload of the client UI
    QUrl rootView;
    QQmlNetworkAccessManagerFactory *networkFactory = nullptr;
    // Host objects the root view receives as properties (for example "windowControls").
    QVariantMap hostObjects;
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

private:
    void createServices();
    void loadRootView();

    ClientLayerSetup m_setup;
    std::unique_ptr<QQmlEngine> m_engine;
    QQuickItem *m_root = nullptr;
};

} // namespace mirvane
