#include "client/client_layer.h"

#include "client/i18n/localization_context.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_services.h"
#include "client/state/settings_store.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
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
    exposeToViews();
    loadRootView();
    loadSession();
}

ClientLayer::~ClientLayer()
{
    // The root item goes before the engine that evaluates its bindings.
    delete m_root;
    m_root = nullptr;
    m_engine.reset();
    m_session.reset();
    m_localization.reset();
    m_settings.reset();
}

void ClientLayer::createServices()
{
    if (!m_setup.persistentStorage) {
        m_ownPersistent = std::make_unique<MemoryKeyValueStorage>();
        m_setup.persistentStorage = m_ownPersistent.get();
    }
    if (!m_setup.runStorage) {
        m_ownRun = std::make_unique<MemoryKeyValueStorage>();
        m_setup.runStorage = m_ownRun.get();
    }
    // Settings come first: the language of every text depends on them, and they are read
    // from storage before the first view is drawn.
    m_settings = std::make_unique<SettingsStore>(m_setup.persistentStorage);
    m_localization = std::make_unique<i18n::LocalizationContext>(m_settings.get());
    m_session = std::make_unique<SessionServices>(*m_setup.persistentStorage, *m_setup.runStorage);

    SessionHooks hooks;
    hooks.reloadClientUi = m_setup.reloadClientUi;
    m_session->tokens().setHooks(std::move(hooks));
}

void ClientLayer::exposeToViews()
{
    i18n::exposeLocalizationContext(*m_engine, *m_localization);
    QQmlContext *context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("Settings"), m_settings.get());
    context->setContextProperty(QStringLiteral("ClientLayer"), this);
}

// Reading the secret store can take a while (the service may have to start), so the first
// frame does not wait for it; views that need the session wait for sessionReady.
void ClientLayer::loadSession()
{
    auto load = [](QPointer<ClientLayer> self, SessionServices *session) -> QCoro::Task<void> {
        co_await session->load();
        if (self) {
            self->m_sessionReady = true;
            emit self->sessionReadyChanged();
        }
    };
    load(QPointer<ClientLayer>(this), m_session.get());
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
