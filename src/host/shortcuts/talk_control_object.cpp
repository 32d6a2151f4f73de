/*
 * Exports the object's slots on the given bus and asks for the well-known name that callers reach
 * it by.
 */
#include "host/shortcuts/talk_control_object.h"

namespace mirvane::host {

bool TalkControlObject::publish(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots |
                                                                         QDBusConnection::ExportNonScriptableSlots))
        return false;
    // The result of the name request is ignored, so publish returns true even when another
    // instance owns the name.
    bus.registerService(QString::fromLatin1(serviceName));
    return true;
}

} // namespace mirvane::host
