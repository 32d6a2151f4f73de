#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <utility>

class QQmlEngine;

namespace mirvane {

// The C++ objects one engine's views reach as the singletons of Mirvane.Views (Auth,
// Workspace, ...). The client layer (and a test) hands them over before it loads the first
// view; each singleton's factory then picks its object here. The objects stay owned by
// whoever built them, so a new client UI gets a new engine with new objects.
class ViewObjects final : public QObject {
    Q_OBJECT
public:
    // Registers `objects` (singleton name, object) for engine; replaces earlier ones of the
    // same name.
    static void attach(QQmlEngine &engine, std::initializer_list<std::pair<const char *, QObject *>> objects);

    // The object named for engine, as T; null (with a warning) when none was handed over.
    template <typename T>
    static T *take(QQmlEngine *engine, const char *name)
    {
        return qobject_cast<T *>(find(engine, name));
    }

private:
    explicit ViewObjects(QQmlEngine &engine);
    static QObject *find(QQmlEngine *engine, const char *name);

    QHash<QByteArray, QPointer<QObject>> m_objects;
};

} // namespace mirvane
