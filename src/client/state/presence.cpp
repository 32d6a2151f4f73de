/*
 * Maps presence values to translation keys, colours and tray states, and works out the presence
 * other people should see.
 */
#include "client/state/presence.h"

#include "client/api/json_read.h"

namespace mirvane::presence {

bool isPresenceValue(const QString &value)
{
    // Only an exact match with one of the four constants counts; case and whitespace are not
    // forgiven.
    return value == online || value == idle || value == dnd || value == offline;
}

QString normalise(const QString &value)
{
    return json::presence(QJsonValue(value));
}

QString labelKey(const QString &value)
{
    // The value is normalised first, so the key is formed from the normalised value rather than
    // the raw one.
    return QStringLiteral("presence.") + normalise(value);
}

QString colour(const QString &value)
{
    if (value == online)
        return QStringLiteral("#7bd3ff");
    if (value == idle)
        return QStringLiteral("#f6c760");
    if (value == dnd)
        return QStringLiteral("#ff8f8f");
    // Offline and any unknown value share the last colour.
    return QStringLiteral("#8e97ab");
}

QString trayValue(const QString &value)
{
    // An unknown value is shown as online in the tray.
    return isPresenceValue(value) ? value : online;
}

QString effective(const QString &preference, const QString &hubStatus)
{
    // A disconnected or failed hub shows offline whatever the user picked; any other hub status
    // passes the preference through unchanged and unnormalised.
    if (hubStatus == u"disconnected" || hubStatus == u"error")
        return offline;
    return preference;
}

} // namespace mirvane::presence
