/*
 * Applies partial updates to JSON records and lists of records, each function reporting whether
 * anything changed. patchEntries runs mergeMembers on each matching entry.
 */
#include "client/state/record_patch.h"

namespace mirvane {

bool mergeMembers(QJsonObject &target, const QJsonObject &patch)
{
    bool changed = false;
    for (auto it = patch.constBegin(); it != patch.constEnd(); ++it) {
        // A member already present with an equal value is no change; any other member overwrites
        // or is added.
        if (target.value(it.key()) == it.value() && target.contains(it.key()))
            continue;
        target.insert(it.key(), it.value());
        changed = true;
    }
    return changed;
}

bool copyMembers(QJsonObject &target, const QJsonObject &source, std::initializer_list<QStringView> members)
{
    bool changed = false;
    for (QStringView member : members) {
        const auto it = source.constFind(member);
        // Members that source lacks are skipped, not removed, so target keeps its own value for
        // them.
        if (it == source.constEnd() || (target.contains(member) && target.value(member) == it.value()))
            continue;
        target.insert(member, it.value());
        changed = true;
    }
    return changed;
}

bool patchEntries(RecordList &list, QStringView idMember, const QString &id, const QJsonObject &patch)
{
    bool changed = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (recordId(list.at(i), idMember) != id)
            continue;
        // Each match is merged into a copy and written back only if the merge changed it. Every
        // entry with the id is patched, not just the first.
        QJsonObject entry = list.at(i);
        if (mergeMembers(entry, patch)) {
            list[i] = std::move(entry);
            changed = true;
        }
    }
    return changed;
}

bool removeEntries(RecordList &list, QStringView idMember, const QString &id)
{
    // removeIf returns how many entries went, so no match reports no change.
    return list.removeIf([&](const QJsonObject &entry) { return recordId(entry, idMember) == id; }) > 0;
}

} // namespace mirvane
