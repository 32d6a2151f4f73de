/*
 * Sorts a server's members into the members panel's groups. Online members who have a hoisted role
 * go into one bucket per role, other online members into Online, and everyone not shown online
 * into Offline. Each member's label, and for offline members its highest role position, is
 * computed once in an Entry before any sorting. Role buckets are ordered by roleRanksBefore and
 * their members by the current language's collation. Offline members are ordered by rank, highest
 * first, then by label. Groups come out as role buckets, then Online, then Offline, and Online or
 * Offline is skipped when it has no members.
 */
#include "client/state/member_list_groups.h"

#include "client/i18n/collation.h"
#include "client/state/permission_rules.h"
#include "client/state/role_hierarchy.h"
#include "client/state/rule_record_reads.h"

#include <algorithm>

namespace mirvane {

namespace {

// A member with the values its ordering needs, computed once.
struct Entry {
    QJsonObject member;
    QString label;
    int rank = 0;
};

bool isShownOnline(const QJsonObject &member)
{
    // Any presence the client does not know counts as offline.
    const QString status = rules::text(member, u"status");
    // Idle and do-not-disturb members count as online, so they still appear under their role or
    // Online rather than Offline.
    return status == QLatin1String("online") || status == QLatin1String("idle") || status == QLatin1String("dnd");
}

// The language is looked up once per grouping rather than on every comparison.
auto labelOrder(i18n::Language language)
{
    return [language](const Entry &a, const Entry &b) { return i18n::compareText(a.label, b.label, language) < 0; };
}

QList<QJsonObject> membersOf(const QList<Entry> &entries)
{
    QList<QJsonObject> result;
    result.reserve(entries.size());
    for (const Entry &entry : entries)
        result.append(entry.member);
    return result;
}

} // namespace

QList<MemberListGroup> groupMembersForList(const QList<QJsonObject> &members, const QList<QJsonObject> &roles)
{
    struct RoleBucket {
        QJsonObject role;
        QList<Entry> entries;
    };
    QList<RoleBucket> roleBuckets;
    QList<Entry> online;
    QList<Entry> offline;
    const RoleRanking ranking(roles);
    const auto labelBefore = labelOrder(i18n::currentLanguage());

    for (const QJsonObject &member : members) {
        // Rank stays 0 for online entries because only the offline ordering reads it.
        Entry entry{member, memberLabel(member)};
        if (!isShownOnline(member)) {
            entry.rank = ranking.highestRolePosition(member);
            offline.append(entry);
            continue;
        }
        const std::optional<QJsonObject> hoisted = ranking.hoistedRole(member);
        if (!hoisted) {
            online.append(entry);
            continue;
        }
        const QString roleId = rules::text(*hoisted, u"id");
        // A linear search by role id keeps the buckets in the order their roles were first met,
        // which the stable sort below keeps among roles that rank equal.
        auto bucket = std::find_if(roleBuckets.begin(), roleBuckets.end(), [&](const RoleBucket &candidate) {
            return rules::text(candidate.role, u"id") == roleId;
        });
        if (bucket == roleBuckets.end())
            bucket = roleBuckets.insert(roleBuckets.end(), RoleBucket{*hoisted, {}});
        bucket->entries.append(entry);
    }

    std::stable_sort(roleBuckets.begin(), roleBuckets.end(),
                     [](const RoleBucket &a, const RoleBucket &b) { return roleRanksBefore(a.role, b.role); });

    QList<MemberListGroup> groups;
    for (RoleBucket &bucket : roleBuckets) {
        std::stable_sort(bucket.entries.begin(), bucket.entries.end(), labelBefore);
        // A role with id "r1" gives the key "role:r1", so each role bucket's key is distinct from
        // "online" and "offline" as long as role ids are.
        groups.append({QLatin1String("role:") + rules::text(bucket.role, u"id"), rules::text(bucket.role, u"name"),
                       QString(), bucket.role, membersOf(bucket.entries)});
    }
    if (!online.isEmpty()) {
        std::stable_sort(online.begin(), online.end(), labelBefore);
        groups.append({QStringLiteral("online"), QString(), QStringLiteral("members.group.online"), QJsonObject(),
                       membersOf(online)});
    }
    if (!offline.isEmpty()) {
        std::stable_sort(offline.begin(), offline.end(), [&](const Entry &a, const Entry &b) {
            // Higher role position first: a member at position 5 comes before one at position 2,
            // and equal positions fall back to the label order.
            if (a.rank != b.rank)
                return a.rank > b.rank;
            return labelBefore(a, b);
        });
        groups.append({QStringLiteral("offline"), QString(), QStringLiteral("members.group.offline"), QJsonObject(),
                       membersOf(offline)});
    }
    return groups;
}

} // namespace mirvane
