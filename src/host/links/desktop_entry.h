#pragma once
#include <QString>

namespace mirvane {

// A path as one argument of a desktop entry's Exec key, quoted and escaped.
QString quotedExecArgument(const QString &path);

// The per-user desktop entry that registers the `mirvane` link scheme.
QString desktopEntryText(const QString &programPath);

// Writes <dataHome>/applications/mirvane.desktop when its text differs and, when the
// tools exist, refreshes the desktop database and makes the entry the scheme's default.
// Never fails start-up: problems are only logged. dataHome empty: the XDG data home.
// Returns whether the entry is in place.
bool installDesktopEntry(const QString &programPath, QString dataHome = {});

} // namespace mirvane
