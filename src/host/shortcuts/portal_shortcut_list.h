#pragma once
#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace mirvane::host {

// One entry of the desktop portal's shortcut lists, D-Bus type (sa{sv}): an id of ours and
// its properties ("description", "preferred_trigger"; the portal answers with
// "trigger_description").
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcutList = QList<PortalShortcut>;

// Registers the D-Bus marshalling of PortalShortcut and PortalShortcutList (once).
void registerPortalShortcutTypes();

// The list held by a reply value (a QDBusArgument of a(sa{sv})); empty for anything else.
PortalShortcutList portalShortcutsFrom(const QVariant &value);

} // namespace mirvane::host

QDBusArgument &operator<<(QDBusArgument &argument, const mirvane::host::PortalShortcut &shortcut);
const QDBusArgument &operator>>(const QDBusArgument &argument, mirvane::host::PortalShortcut &shortcut);

Q_DECLARE_METATYPE(mirvane::host::PortalShortcut)
Q_DECLARE_METATYPE(mirvane::host::PortalShortcutList)
