#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cmath>
#include <limits>

// Reads of the few record members the permission rules look at. Records come from
// the network: a member that is missing or of the wrong type reads as empty, 0 or false.
namespace mirvane::rules {

inline QString text(const QJsonObject &record, QStringView key)
{
    return record.value(key).toString();
}

// The text entries of a list member; other entries are skipped.
inline QStringList texts(const QJsonObject &record, QStringView key)
{
    QStringList result;
    const QJsonArray list = record.value(key).toArray();
    for (const QJsonValue &value : list) {
        if (value.isString())
            result.append(value.toString());
    }
    return result;
}

// A role's position, truncated to a whole number and kept within int.
inline int position(const QJsonObject &role)
{
    const double value = role.value(u"position").toDouble(0);
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(std::trunc(value));
}

inline bool flag(const QJsonObject &record, QStringView key)
{
    return record.value(key).toBool(false);
}

} // namespace mirvane::rules
