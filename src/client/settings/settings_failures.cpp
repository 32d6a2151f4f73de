/*
 * Gives the text for a failed settings call: the service's message when an error is present, else
 * the translated fallback key.
 */
#include "client/settings/settings_failures.h"

#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"

namespace mirvane::settingsfailure {

QString text(const std::optional<ApiError> &error, const QString &fallbackKey)
{
    return error ? i18n::apiErrorMessage(*error, fallbackKey) : i18n::translate(fallbackKey);
}

} // namespace mirvane::settingsfailure
