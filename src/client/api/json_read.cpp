/*
 * Reads members of received JSON records with type checks, turning a wrong or missing type into a
 * fallback, an empty value or an absent optional. Keyed overloads fetch the member and delegate to
 * the value overload, so each rule lives in one place: text checks in optionalText and asText,
 * number checks in optionalNumber, on which number and integer build. None of these functions
 * throw on bad input.
 */
#include "client/api/json_read.h"

#include <cmath>
#include <limits>

namespace mirvane::json {

QString asText(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

QString text(const QJsonObject &record, QStringView key, const QString &fallback)
{
    return asText(record.value(key), fallback);
}

std::optional<QString> optionalText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &record, QStringView key)
{
    return optionalText(record.value(key));
}

std::optional<QString> nonBlankText(const QJsonObject &record, QStringView key)
{
    std::optional<QString> value = optionalText(record, key);
    // Blank means empty after trimming whitespace, so "  " reads as absent while " a " is returned
    // untrimmed.
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return value;
}

std::optional<double> optionalNumber(const QJsonValue &value)
{
    // Only JSON numbers count; a numeric string such as "5" reads as absent.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

double number(const QJsonObject &record, QStringView key, double fallback)
{
    return optionalNumber(record.value(key)).value_or(fallback);
}

int integer(const QJsonValue &value, int fallback)
{
    const std::optional<double> n = optionalNumber(value);
    if (!n)
        return fallback;
    // Both int bounds are exactly representable as doubles, so the comparisons below are exact.
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Clamping before the cast keeps out-of-range doubles away from static_cast: 3e10 gives
    // INT_MAX, while -2.7 reaches the cast and truncates to -2.
    if (*n <= lowest)
        return std::numeric_limits<int>::min();
    if (*n >= highest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(*n);
}

int integer(const QJsonObject &record, QStringView key, int fallback)
{
    return integer(record.value(key), fallback);
}

bool boolean(const QJsonObject &record, QStringView key, bool fallback)
{
    return optionalBoolean(record, key).value_or(fallback);
}

std::optional<bool> optionalBoolean(const QJsonObject &record, QStringView key)
{
    const QJsonValue value = record.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

QJsonObject object(const QJsonObject &record, QStringView key)
{
    // toObject on a non-object gives an empty object, so a missing member and a wrong type read
    // the same.
    return record.value(key).toObject();
}

std::optional<QJsonObject> optionalObject(const QJsonObject &record, QStringView key)
{
    const QJsonValue value = record.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

QJsonArray array(const QJsonObject &record, QStringView key)
{
    return record.value(key).toArray();
}

QList<QJsonObject> objects(const QJsonValue &list)
{
    QList<QJsonObject> out;
    // A value that is not an array converts to an empty array, so the result is an empty list.
    const QJsonArray entries = list.toArray();
    out.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        if (entry.isObject())
            out.append(entry.toObject());
    }
    return out;
}

QList<QJsonObject> objects(const QJsonObject &record, QStringView key)
{
    return objects(record.value(key));
}

QStringList texts(const QJsonObject &record, QStringView key)
{
    QStringList out;
    const QJsonArray entries = array(record, key);
    for (const QJsonValue &entry : entries) {
        if (entry.isString())
            out.append(entry.toString());
    }
    return out;
}

QDateTime time(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    // Text without a zone parses as local time; relabelling it UTC keeps the same clock reading
    // instead of shifting it by the local offset. Text with Z or an offset keeps its own time
    // spec.
    QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (parsed.isValid() && parsed.timeSpec() == Qt::LocalTime)
        parsed.setTimeSpec(Qt::UTC);
    return parsed;
}

QDateTime time(const QJsonObject &record, QStringView key)
{
    return time(record.value(key));
}

QJsonValue textOrNull(const QJsonObject &record, QStringView key)
{
    const QJsonValue value = record.value(key);
    // Null, missing and non-text members all become JSON null.
    return value.isString() ? value : QJsonValue(QJsonValue::Null);
}

QString presence(const QJsonValue &value)
{
    const QString name = asText(value);
    // The comparison is exact and case-sensitive, so "Online", "away" or a missing member all read
    // as offline.
    if (name == u"online" || name == u"idle" || name == u"dnd")
        return name;
    return QStringLiteral("offline");
}

QString presence(const QJsonObject &record, QStringView key)
{
    return presence(record.value(key));
}

} // namespace mirvane::json
