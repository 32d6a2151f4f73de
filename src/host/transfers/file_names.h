#pragma once
#include <QByteArray>
#include <QString>

namespace mirvane::host {

// The name offered in the save dialog when nothing usable is left of the given one.
inline constexpr QLatin1String fallbackFileName{"mirvane-ek"};

// A file name that is safe to offer on every platform: no surrounding white space, no
// control characters, `"*/:<>?\|` replaced by "_", no leading dots, hyphens or spaces and
// no trailing dots or spaces, and "_" before a reserved device stem (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9 in any letter case). Nothing left gives "mirvane-ek".
QString sanitizeFileName(const QString &name);

// A path's bytes as text: UTF-8, each invalid sequence as U+FFFD.
QString targetPathToString(const QByteArray &pathBytes);

} // namespace mirvane::host
