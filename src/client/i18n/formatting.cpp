/*
 * Turns dates, times, numbers and relative times into en-US or tr-TR text through ICU. Each public
 * entry resolves the language (the one passed, else currentLanguage()) and fetches a formatter
 * from a function-local FormatterCache keyed by language and options. On a miss, one of the
 * create* factories builds the formatter, translating Intl-style JSON options into ICU skeletons
 * or styles. Date inputs go through parseDateValue first. Every path falls back to plain text (ISO
 * date, the raw value, or Qt's shortest number) when parsing, building or formatting fails.
 */
#include "client/i18n/formatting.h"

#include "client/i18n/formatter_cache.h"
#include "client/i18n/icu_strings.h"
#include "client/i18n/translate.h"

#include <QLoggingCategory>
#include <cmath>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>

namespace mirvane::i18n {

// Only declares the category; every warning below logs to it.
Q_DECLARE_LOGGING_CATEGORY(lcI18n)

namespace {

// Selects which default options formatDateKind applies when the caller gives none.
enum class DateKind { Date, Time, DateTime };

// ICU skeleton letters for one Intl-style member.
QString skeletonPart(const QJsonObject &options, const char *member, const QString &hourLetter = {})
{
    // A missing or non-string member reads as empty text, so it adds no letters to the skeleton.
    const QString value = options.value(QLatin1String(member)).toString();
    if (value.isEmpty())
        return {};
    const QLatin1String name(member);
    // Each branch maps one Intl width to a letter run, and an unrecognised width falls to the
    // branch's last choice: weekday "short" or anything unknown gives "EEE", and month "numeric"
    // gives "M".
    if (name == QLatin1String("weekday"))
        return value == QLatin1String("long") ? QStringLiteral("EEEE") : value == QLatin1String("narrow") ? QStringLiteral("EEEEE") : QStringLiteral("EEE");
    if (name == QLatin1String("year"))
        return value == QLatin1String("2-digit") ? QStringLiteral("yy") : QStringLiteral("y");
    if (name == QLatin1String("month")) {
        if (value == QLatin1String("2-digit")) return QStringLiteral("MM");
        if (value == QLatin1String("short")) return QStringLiteral("MMM");
        if (value == QLatin1String("long")) return QStringLiteral("MMMM");
        if (value == QLatin1String("narrow")) return QStringLiteral("MMMMM");
        return QStringLiteral("M");
    }
    // For day, hour, minute and second only "2-digit" doubles the letter, so "numeric" and
    // anything else give one letter. The hour letter comes from the caller, so with the default
    // empty hourLetter an hour member adds nothing.
    const bool twoDigit = value == QLatin1String("2-digit");
    if (name == QLatin1String("day")) return twoDigit ? QStringLiteral("dd") : QStringLiteral("d");
    if (name == QLatin1String("hour")) return twoDigit ? hourLetter + hourLetter : hourLetter;
    if (name == QLatin1String("minute")) return twoDigit ? QStringLiteral("mm") : QStringLiteral("m");
    if (name == QLatin1String("second")) return twoDigit ? QStringLiteral("ss") : QStringLiteral("s");
    // timeZoneName "long" gives the long zone name; any other value gives the short form.
    if (name == QLatin1String("timeZoneName")) return value == QLatin1String("long") ? QStringLiteral("zzzz") : QStringLiteral("z");
    // Members this function does not know contribute nothing.
    return {};
}

// Unknown or absent styles map to kNone, which leaves that half out. When both halves are kNone,
// createDateFormat builds from a skeleton instead.
icu::DateFormat::EStyle dateStyle(const QJsonValue &value)
{
    const QString style = value.toString();
    if (style == QLatin1String("full")) return icu::DateFormat::kFull;
    if (style == QLatin1String("long")) return icu::DateFormat::kLong;
    if (style == QLatin1String("medium")) return icu::DateFormat::kMedium;
    if (style == QLatin1String("short")) return icu::DateFormat::kShort;
    return icu::DateFormat::kNone;
}

std::unique_ptr<icu::DateFormat> createDateFormat(Language language, const QJsonObject &options)
{
    const icu::Locale locale = icuLocale(language);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format;
    const auto dateStyleValue = dateStyle(options.value(QLatin1String("dateStyle")));
    const auto timeStyleValue = dateStyle(options.value(QLatin1String("timeStyle")));
    // Either style wins over all component members: with "dateStyle":"medium" and "hour":"2-digit"
    // together, the hour member is ignored.
    if (dateStyleValue != icu::DateFormat::kNone || timeStyleValue != icu::DateFormat::kNone) {
        format.reset(icu::DateFormat::createDateTimeInstance(dateStyleValue, timeStyleValue, locale));
    } else {
        const QJsonValue hour12 = options.value(QLatin1String("hour12"));
        // hour12 true forces the 12-hour letter h and false the 24-hour H. When it is absent, the
        // skeleton letter j lets the locale pick its usual hour cycle.
        const QString hourLetter = hour12.isBool() ? (hour12.toBool() ? QStringLiteral("h") : QStringLiteral("H")) : QStringLiteral("j");
        QString skeleton;
        // Letters are appended in this fixed order whatever the JSON order. The default date
        // options give "yMMMMdd" and the default time options "jjmm", and the generator rearranges
        // them into the locale's own pattern.
        for (const char *member : {"weekday", "year", "month", "day", "hour", "minute", "second", "timeZoneName"})
            skeleton += skeletonPart(options, member, hourLetter);
        // Field widths as asked: a two-digit hour stays two digits ("09:07 AM").
        std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
        // status carries through each step, so a failure at any stage leaves format null or status
        // failed, and both cases are caught below.
        if (U_SUCCESS(status)) {
            const icu::UnicodeString pattern = generator->getBestPattern(icuView(skeleton), UDATPG_MATCH_ALL_FIELDS_LENGTH, status);
            if (U_SUCCESS(status))
                format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        }
    }
    // This also catches a SimpleDateFormat whose construction reported an error. Returning null
    // makes the cache keep a null entry for these options.
    if (!format || U_FAILURE(status)) {
        qCWarning(lcI18n) << "[i18n] date format unavailable:" << u_errorName(status);
        return nullptr;
    }
    const QString zone = options.value(QLatin1String("timeZone")).toString();
    // adoptTimeZone takes ownership of the created zone; without timeZone the formatter keeps
    // ICU's default zone.
    if (!zone.isEmpty())
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icuView(zone)));
    return format;
}

// The statics are built once and returned by reference, so repeated calls hand the cache the same
// objects.
const QJsonObject &defaultDateOptions(DateKind kind)
{
    static const QJsonObject date{{QStringLiteral("day"), QStringLiteral("2-digit")},
                                  {QStringLiteral("month"), QStringLiteral("long")},
                                  {QStringLiteral("year"), QStringLiteral("numeric")}};
    static const QJsonObject time{{QStringLiteral("hour"), QStringLiteral("2-digit")}, {QStringLiteral("minute"), QStringLiteral("2-digit")}};
    static const QJsonObject dateTime{{QStringLiteral("dateStyle"), QStringLiteral("medium")},
                                      {QStringLiteral("timeStyle"), QStringLiteral("short")}};
    return kind == DateKind::Date ? date : kind == DateKind::Time ? time : dateTime;
}

// Used for relative times a week or more away: a two-digit day with an abbreviated month.
const QJsonObject &shortDateOptions()
{
    static const QJsonObject options{{QStringLiteral("day"), QStringLiteral("2-digit")}, {QStringLiteral("month"), QStringLiteral("short")}};
    return options;
}

QString formatDateValue(const QDateTime &date, const QJsonObject &options, Language language)
{
    // One cache serves dates, times and date-times, and only the options tell them apart. So
    // formatTime with empty options and formatDate with {"hour":"2-digit","minute":"2-digit"}
    // share one formatter.
    static FormatterCache<icu::DateFormat> cache;
    icu::DateFormat *format = cache.get(language, options, createDateFormat);
    // No formatter for these options, so the date falls back to ISO 8601 text.
    if (!format)
        return date.toString(Qt::ISODate);
    icu::UnicodeString out;
    // ICU takes milliseconds since the epoch as a double, and the output uses the formatter's time
    // zone, not the QDateTime's.
    format->format(UDate(date.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

QString formatDateKind(DateKind kind, const QVariant &value, const QJsonObject &options, std::optional<Language> language)
{
    const std::optional<QDateTime> date = parseDateValue(value);
    // Text that is not a date comes back as the value's own string form: "soon" stays "soon".
    if (!date)
        return value.toString();
    // Any non-empty options replace the defaults entirely rather than merging with them.
    return formatDateValue(*date, options.isEmpty() ? defaultDateOptions(kind) : options, language.value_or(currentLanguage()));
}

// Intl-style number options as an ICU number skeleton.
QString numberSkeleton(const QJsonObject &options)
{
    // Parts join with spaces into one ICU skeleton: empty options give ".###", and
    // {"style":"percent"} gives "percent scale/100 precision-integer".
    QStringList parts;
    const bool percent = options.value(QLatin1String("style")).toString() == QLatin1String("percent");
    const bool compact = options.value(QLatin1String("notation")).toString() == QLatin1String("compact");
    // scale/100 multiplies before formatting, so an input of 0.25 prints as 25 with the locale's
    // percent sign.
    if (percent)
        parts << QStringLiteral("percent") << QStringLiteral("scale/100");
    if (compact)
        parts << (options.value(QLatin1String("compactDisplay")).toString() == QLatin1String("long") ? QStringLiteral("compact-long")
                                                                                                      : QStringLiteral("compact-short"));
    const QJsonValue minValue = options.value(QLatin1String("minimumFractionDigits"));
    const QJsonValue maxValue = options.value(QLatin1String("maximumFractionDigits"));
    // Compact notation keeps ICU's own rounding unless the caller names fraction digits.
    if (!compact || minValue.isDouble() || maxValue.isDouble()) {
        // Without maximumFractionDigits the maximum is 3 (0 for percent), but never below the
        // minimum. {"minimumFractionDigits":2} gives ".00#", and with a percent style it gives
        // ".00".
        const int defaultMax = percent ? 0 : 3;
        int minDigits = std::clamp(minValue.toInt(0), 0, 20);
        int maxDigits = maxValue.isDouble() ? std::clamp(maxValue.toInt(), 0, 20) : std::max(defaultMax, minDigits);
        // An explicit maximum below the minimum lowers the minimum: min 4 with max 1 gives ".0".
        minDigits = std::min(minDigits, maxDigits);
        // Zero fraction digits use precision-integer; otherwise zeros mark required digits and
        // hashes mark optional ones.
        parts << (maxDigits == 0 ? QStringLiteral("precision-integer")
                                 : QStringLiteral(".") + QString(minDigits, u'0') + QString(maxDigits - minDigits, u'#'));
    }
    const int minInteger = std::clamp(options.value(QLatin1String("minimumIntegerDigits")).toInt(1), 1, 21);
    if (minInteger > 1)
        parts << QStringLiteral("integer-width/*") + QString(minInteger, u'0');
    // Only an explicit false turns grouping off; absent or true keeps the locale's separators.
    if (options.value(QLatin1String("useGrouping")) == QJsonValue(false))
        parts << QStringLiteral("group-off");
    return parts.join(u' ');
}

std::unique_ptr<icu::number::LocalizedNumberFormatter> createNumberFormat(Language language, const QJsonObject &options)
{
    UErrorCode status = U_ZERO_ERROR;
    const QString skeleton = numberSkeleton(options);
    auto formatter = std::make_unique<icu::number::LocalizedNumberFormatter>(
        icu::number::NumberFormatter::forSkeleton(icuView(skeleton), status).locale(icuLocale(language)));
    // forSkeleton reports a bad skeleton through status, which is checked only after the formatter
    // object exists. Returning null makes the cache remember the failure for these options.
    if (U_FAILURE(status)) {
        qCWarning(lcI18n) << "[i18n] number format unavailable:" << skeleton << u_errorName(status);
        return nullptr;
    }
    return formatter;
}

// The options are unused, and formatRelative always passes an empty object, so there is one
// formatter per language.
std::unique_ptr<icu::RelativeDateTimeFormatter> createRelativeFormat(Language language, const QJsonObject &)
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale(language), status);
    if (U_FAILURE(status)) {
        qCWarning(lcI18n) << "[i18n] relative time format unavailable:" << u_errorName(status);
        return nullptr;
    }
    return formatter;
}

// "auto" numeric style: one day back reads as the word for yesterday.
QString formatRelative(double offset, URelativeDateTimeUnit unit, Language language)
{
    static FormatterCache<icu::RelativeDateTimeFormatter> cache;
    icu::RelativeDateTimeFormatter *format = cache.get(language, QJsonObject(), createRelativeFormat);
    // Without a formatter the bare number is shown, e.g. "-5".
    if (!format)
        return QString::number(offset);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    format->format(offset, unit, out, status);
    // A failed format also falls back to the bare number.
    return U_SUCCESS(status) ? fromIcu(out) : QString::number(offset);
}

} // namespace

// Accepts a QDateTime, ISO text with optional fraction digits, or integer or floating milliseconds
// since the epoch. Every other type yields nothing.
std::optional<QDateTime> parseDateValue(const QVariant &value)
{
    QDateTime date;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        date = value.toDateTime();
        break;
    case QMetaType::QString: {
        // The service sends up to seven fraction digits; keep milliseconds, as JavaScript
        // does, rather than let Qt round 59.9999999 s up into the next minute.
        QString text = value.toString().trimmed();
        // Only the first dot is considered, and only its following digits are trimmed:
        // "10:59:59.9999999Z" becomes "10:59:59.999Z", while three or fewer digits stay as they
        // are.
        const qsizetype dot = text.indexOf(u'.');
        if (dot >= 0) {
            qsizetype end = dot + 1;
            while (end < text.size() && text.at(end).isDigit())
                ++end;
            if (end - dot > 4)
                text.remove(dot + 4, end - dot - 4);
        }
        date = QDateTime::fromString(text, Qt::ISODateWithMs);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // NaN and infinities give no date. Finite values are converted to whole milliseconds and
        // read as UTC.
        if (std::isfinite(value.toDouble()))
            date = QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
        break;
    default:
        break;
    }
    // Covers text Qt cannot parse and unsupported types alike.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString formatDate(const QVariant &value, const QJsonObject &options, std::optional<Language> language)
{
    return formatDateKind(DateKind::Date, value, options, language);
}

QString formatTime(const QVariant &value, const QJsonObject &options, std::optional<Language> language)
{
    return formatDateKind(DateKind::Time, value, options, language);
}

QString formatDateTime(const QVariant &value, const QJsonObject &options, std::optional<Language> language)
{
    return formatDateKind(DateKind::DateTime, value, options, language);
}

// The key uses the resolved language, so an absent language and the same language passed
// explicitly share one formatter.
QString formatNumber(double value, const QJsonObject &options, std::optional<Language> language)
{
    static FormatterCache<icu::number::LocalizedNumberFormatter> cache;
    auto *format = cache.get(language.value_or(currentLanguage()), options, createNumberFormat);
    if (!format)
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    UErrorCode status = U_ZERO_ERROR;
    // formatDouble and toString share status, so a failure in either gives the shortest round-trip
    // number instead.
    const icu::UnicodeString out = format->formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? fromIcu(out) : QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString formatRelativeTime(const QVariant &value, std::optional<Language> language)
{
    // Measured against the present UTC time, in the language in effect at the moment of the call.
    return formatRelativeTime(value, QDateTime::currentDateTimeUtc(), language.value_or(currentLanguage()));
}

QString formatRelativeTime(const QVariant &value, const QDateTime &now, Language language)
{
    // Unparsable input reads as "Just now" rather than as raw text.
    const std::optional<QDateTime> date = parseDateValue(value);
    const QString justNow = QStringLiteral("notifications.time.justNow");
    if (!date)
        return translateIn(language, justNow);
    // Anything under a whole minute away reads "Just now" (45 s ago too, which rounding
    // alone would call "1 minute ago").
    const double exactMinutes = double(now.msecsTo(*date)) / 60000.0;
    if (std::abs(exactMinutes) < 1)
        return translateIn(language, justNow);
    // The offset is positive for future dates and negative for past ones, and ICU turns the sign
    // into "in …" or "… ago". Each unit is rounded from the rounded value of the one before: 89.6
    // minutes rounds to 90, and 90 / 60 = 1.5 rounds to 2 hours.
    const double minutes = std::round(exactMinutes);
    if (std::abs(minutes) < 60)
        return formatRelative(minutes, UDAT_REL_UNIT_MINUTE, language);
    const double hours = std::round(minutes / 60);
    if (std::abs(hours) < 24)
        return formatRelative(hours, UDAT_REL_UNIT_HOUR, language);
    // Likewise 23.5 hours rounds to 24 and then to 1 day, while 6.5 days rounds to 7 and already
    // shows a date.
    const double days = std::round(hours / 24);
    if (std::abs(days) < 7)
        return formatRelative(days, UDAT_REL_UNIT_DAY, language);
    // From a week on, the calendar date replaces relative wording, using the short day-and-month
    // options.
    return formatDateValue(*date, shortDateOptions(), language);
}

} // namespace mirvane::i18n
