#pragma once
#include <QStringList>

namespace mirvane::host {

// True when an argument (the program path included) is exactly "--hidden", as the
// autostart entry passes it. Letter case and "=value" forms do not count.
bool requestsHiddenStart(const QStringList &arguments);

} // namespace mirvane::host
