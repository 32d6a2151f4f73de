/*
 * Exact, case-sensitive match over every argument, the first one included.
 */
#include "host/hidden_argument.h"

namespace mirvane::host {

bool requestsHiddenStart(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--hidden"), Qt::CaseSensitive);
}

} // namespace mirvane::host
