#include "client/client_layer.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace mirvane {

ClientLayer::ClientLayer(ClientLayerSetup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_engine(std::make_unique<QQmlEngine>())
{
    m_engine->addImportPath(QStringLiteral(":/"));
    if (m_setup.networkFactory)
        m_engine->setNetworkAccessManagerFactory(m_setup.networkFactory);
    createServices();
    loadRootView();
}

ClientLayer::~ClientLayer()
{
    // The root item goes before the engine that evaluates its bindings.
    delete m_root;
    m_root = nullptr;
    m_engine.reset();
}

void ClientLayer::createServices()
{
    // Stores and services of the client UI are created here, from m_setup's storages,
    // before the root view that reads them.
}

void ClientLayer::loadRootView()
{
    QQmlComponent component(m_engine.get(), m_setup.rootView);
    if (component.isError()) {
        qWarning().noquote() << "[app] client UI failed to load:" << component.errorString();
        return;
    }
    QObject *object = component.beginCreate(m_engine->rootContext());
    m_root = qobject_cast<QQuickItem *>(object);
    if (!m_root) {
        qWarning().noquote() << "[app] the client UI root is not an item:" << component.errorString();
        delete object;
        return;
    }
    component.setInitialProperties(m_root, m_setup.hostObjects);
    if (m_setup.window)
        m_root->setParentItem(m_setup.window->contentItem());
    component.completeCreate();
}

} // namespace mirvane
