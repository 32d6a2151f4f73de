#pragma once
#include "client/i18n/language.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace mirvane::i18n {

// Dates, times and numbers for en-US / tr-TR through ICU (client thread only: the caches are not locked). Options are a JSON object of
// Intl-style members (listed in README.md), e.g. {"day":"2-digit","month":"short"} or
// {"maximumFractionDigits":1}; empty options mean each function's defaults.
// language defaults to the language in effect now.
//
// A date value is ISO 8601 text, a QDateTime or milliseconds since the epoch; a value
// that does not parse as a date is returned unchanged as text.

// Default: two-digit day, long month name, numeric year.
QString formatDate(const QVariant &value, const QJsonObject &options = {}, std::optional<Language> language = {});
// Default: two-digit hour and minute.
QString formatTime(const QVariant &value, const QJsonObject &options = {}, std::optional<Language> language = {});
// Default: medium date style and short time style.
QString formatDateTime(const QVariant &value, const QJsonObject &options = {}, std::optional<Language> language = {});
QString formatNumber(double value, const QJsonObject &options = {}, std::optional<Language> language = {});

// "Just now", "5 minutes ago", "in 2 hours", "yesterday", then a short date after a week.
QString formatRelativeTime(const QVariant &value, std::optional<Language> language = {});
QString formatRelativeTime(const QVariant &value, const QDateTime &now, Language language);

// A date value as a QDateTime, or nothing when it does not parse.
std::optional<QDateTime> parseDateValue(const QVariant &value);

} // namespace mirvane::i18n
