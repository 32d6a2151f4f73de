#pragma once
#include "client/state/store_types.h"

#include <initializer_list>

// Partial updates of records held in stores. Each returns true when anything changed,
// so that stores announce only real changes.
namespace mirvane {

// Every member of `patch` into `target`.
bool mergeMembers(QJsonObject &target, const QJsonObject &patch);
// The listed members that `source` has, into `target`.
bool copyMembers(QJsonObject &target, const QJsonObject &source, std::initializer_list<QStringView> members);
// `patch` into every entry of `list` whose `idMember` is `id`.
bool patchEntries(RecordList &list, QStringView idMember, const QString &id, const QJsonObject &patch);
// Removes every entry whose `idMember` is `id`.
bool removeEntries(RecordList &list, QStringView idMember, const QString &id);

} // namespace mirvane
