#pragma once
#include <QString>
#include <QStringList>

// Which tabs of the control centre exist and which one is shown.
namespace mirvane::controlcentre {

inline const QString profileTab = QStringLiteral("profile");
inline const QString serverTab = QStringLiteral("server");
inline const QString audioTab = QStringLiteral("audio");
inline const QString appTab = QStringLiteral("app");

// In navigation order; the server tab only while a server is active.
QStringList visibleTabs(bool hasActiveServer);
// The tab shown when `wanted` is asked for: an unknown name gives the audio tab, the
// server tab without an active server gives the profile tab.
QString shownTab(const QString &wanted, bool hasActiveServer);

} // namespace mirvane::controlcentre
