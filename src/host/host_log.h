#pragma once
#include <QLoggingCategory>

namespace mirvane::host {

// Host warnings. Silent unless enabled, e.g. QT_LOGGING_RULES="app_lib.warning=true".
Q_DECLARE_LOGGING_CATEGORY(lcAppLib)

} // namespace mirvane::host
