#include "host/host_log.h"

namespace mirvane::host {

// Default severity fatal: warnings, criticals and debug output are all off by default.
Q_LOGGING_CATEGORY(lcAppLib, "app_lib", QtFatalMsg)

} // namespace mirvane::host
