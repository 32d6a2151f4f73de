#pragma once
#include "client/api/json_read.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <type_traits>

// The shapes stores keep records in. Records stay as received; ids that may be
// null are kept as text, empty meaning null.
namespace mirvane {

using RecordList = QList<QJsonObject>;
using RecordMap = QHash<QString, QJsonObject>;
using RecordListMap = QHash<QString, RecordList>;
using FlagMap = QHash<QString, bool>;
using TextMap = QHash<QString, QString>;
using CountMap = QHash<QString, int>;

// The text `id` (or other id member) of a record; empty when missing or not text.
inline QString recordId(const QJsonObject &record, QStringView key = u"id")
{
    return json::text(record, key);
}

} // namespace mirvane

namespace mirvane {

// Sets a store field and announces it, unless it already holds the value.
template <typename Owner, typename T>
bool assignField(Owner *owner, T &field, const std::type_identity_t<T> &value, void (Owner::*changed)())
{
    if (field == value)
        return false;
    field = value;
    emit(owner->*changed)();
    return true;
}

} // namespace mirvane
