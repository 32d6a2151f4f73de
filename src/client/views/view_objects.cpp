/*
 * Keeps one registry per QQmlEngine as a direct QObject child of that engine, so attach and find
 * locate it with findChild instead of a global, and it is destroyed with the engine. attach
 * creates the registry on first use and marks each handed object as C++-owned. find returns null,
 * with a warning, when the engine, the registry or the name is missing.
 */
#include "client/views/view_objects.h"

#include <QDebug>
#include <QQmlEngine>

namespace mirvane {

ViewObjects::ViewObjects(QQmlEngine &engine) : QObject(&engine) {}

void ViewObjects::attach(QQmlEngine &engine, std::initializer_list<std::pair<const char *, QObject *>> objects)
{
    auto *registry = engine.findChild<ViewObjects *>(QString(), Qt::FindDirectChildrenOnly);
    if (!registry)
        registry = new ViewObjects(engine);
    for (const auto &[name, object] : objects) {
        // Owned by C++, never by the engine's garbage collector.
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        // Inserting a name already present replaces the earlier object; the QPointer turns null if
        // the object is deleted, and find then warns as if nothing was handed over.
        registry->m_objects.insert(QByteArray(name), object);
    }
}

QObject *ViewObjects::find(QQmlEngine *engine, const char *name)
{
    auto *registry = engine ? engine->findChild<ViewObjects *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    QObject *object = registry ? registry->m_objects.value(QByteArray(name)) : nullptr;
    if (!object)
        qWarning().noquote() << "[app] no object was handed to the views as" << name;
    return object;
}

} // namespace mirvane
