/*
 * Marshals PortalShortcut to and from the D-Bus structure (sa{sv}) and reads shortcut lists out of
 * reply values. Registration runs its body once per process, and decoding checks the signature, so
 * a value of another type gives an empty list.
 */
#include "host/shortcuts/portal_shortcut_list.h"

#include <QDBusMetaType>

QDBusArgument &operator<<(QDBusArgument &argument, const mirvane::host::PortalShortcut &shortcut)
{
    // The id goes before the properties, and operator>> reads them in that same order.
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, mirvane::host::PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace mirvane::host {

void registerPortalShortcutTypes()
{
    // A function-local static runs its initializer once, so calls from every PortalGlobalShortcuts
    // constructor register the types only once.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcutList>();
        return true;
    }();
    (void)registered;
}

PortalShortcutList portalShortcutsFrom(const QVariant &value)
{
    PortalShortcutList shortcuts;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // Only an exact a(sa{sv}) signature is read, so any other reply type is not misread as a
        // list.
        if (argument.currentSignature() == QLatin1String("a(sa{sv})"))
            argument >> shortcuts;
    } else if (value.canConvert<PortalShortcutList>()) {
        // A list that reached the variant without passing through the bus is taken as it is.
        shortcuts = value.value<PortalShortcutList>();
    }
    return shortcuts;
}

} // namespace mirvane::host
