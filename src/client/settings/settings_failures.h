#pragma once
#include "client/api/rest_transport.h"

#include <QString>
#include <optional>

namespace mirvane::settingsfailure {

// A call the user no longer waits for (the session ended, or it was cancelled): no toast.
inline bool quiet(const std::optional<ApiError> &error) { return error && (error->sessionEnded || error->cancelled); }

// The service's message for a failed call, else the text of fallbackKey.
QString text(const std::optional<ApiError> &error, const QString &fallbackKey);

} // namespace mirvane::settingsfailure
