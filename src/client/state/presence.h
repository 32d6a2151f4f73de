#pragma once
#include <QString>

// Presence values (online, idle, dnd, offline) and how they are shown.
namespace mirvane::presence {

inline const QString online = QStringLiteral("online");
inline const QString idle = QStringLiteral("idle");
inline const QString dnd = QStringLiteral("dnd");
inline const QString offline = QStringLiteral("offline");

bool isPresenceValue(const QString &value);
// A status read from the service: one of the four values, anything else is offline.
QString normalise(const QString &value);
// The translation key of the label and the sRGB colour a value is shown with.
QString labelKey(const QString &value);
QString colour(const QString &value);
// The tray ticks online for a value it does not know (a stored preference may be stale).
QString trayValue(const QString &value);
// The own presence views show: offline while the hub connection is down.
QString effective(const QString &preference, const QString &hubStatus);

} // namespace mirvane::presence
