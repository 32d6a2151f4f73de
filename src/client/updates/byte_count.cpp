/*
 * Turns a byte count into a short size text with a unit.
 */
#include "client/updates/byte_count.h"

#include <array>
#include <cmath>

namespace mirvane {

QString formatByteCount(double bytes)
{
    if (!std::isfinite(bytes) || bytes <= 0)
        return QStringLiteral("0 B");
    static constexpr std::array<const char *, 4> units{"B", "KB", "MB", "GB"};
    std::size_t unit = 0;
    // GB is the largest unit, so 3 TB in bytes ends as "3072.0 GB".
    while (bytes >= 1024 && unit + 1 < units.size()) {
        bytes /= 1024;
        ++unit;
    }
    // Bytes are shown whole and the larger units with one decimal: 2048 gives "2.0 KB".
    return QString::number(bytes, 'f', unit == 0 ? 0 : 1) + u' ' + QLatin1String(units[unit]);
}

} // namespace mirvane
