#pragma once
#include "client/state/presence.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace mirvane::qml {

// The presence display rule for views ("Presence"): the value a status counts as, its
// label's translation key and its colour, all from the one rule in client/state/presence.h.
class PresenceDisplay : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Presence)
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE QString value(const QString &status) const { return presence::normalise(status); }
    Q_INVOKABLE QString labelKey(const QString &status) const { return presence::labelKey(status); }
    Q_INVOKABLE QColor colour(const QString &status) const { return QColor(presence::colour(status)); }
};

} // namespace mirvane::qml
