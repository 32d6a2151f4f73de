// Grouping a large server's member list, which the members panel redoes on every member change.
#include "client/i18n/language.h"
#include "client/state/member_list_groups.h"
#include "client/state/role_hierarchy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <cstdio>

using namespace mirvane;

namespace {

QList<QJsonObject> makeRoles(int count)
{
    // The default role sits at position 0 and is always listed first, ahead of the 40 generated
    // ones.
    QList<QJsonObject> roles{{{"id", "r-default"}, {"name", "everyone"}, {"position", 0}, {"isSystemDefault", true}}};
    for (int i = 1; i <= count; ++i) {
        // Positions are i % 10, so i = 10, 20, 30 and 40 share position 0 with the default role.
        // Every third role (i = 3, 6, …) has a null colour, and every fourth shows separately,
        // which makes 10 separate roles.
        roles.append({{"id", QStringLiteral("r-%1").arg(i)},
                      {"name", QStringLiteral("Role %1").arg(i)},
                      {"position", i % 10}, // many equal positions, so names decide too
                      {"colorHex", i % 3 ? QJsonValue(QStringLiteral("#12AB%1").arg(i % 100, 2, 10, QLatin1Char('0')))
                                         : QJsonValue()},
                      {"displaySeparately", i % 4 == 0},
                      {"isSystemDefault", false}});
    }
    return roles;
}

QList<QJsonObject> makeMembers(int count, int roleCount)
{
    // Offline appears twice in the cycle of five, so 40% of the members are offline.
    static const char *statuses[] = {"online", "idle", "dnd", "offline", "offline"};
    QList<QJsonObject> members;
    for (int i = 0; i < count; ++i) {
        // Display names are scrambled with (i * 7919) % count, so id order is not name order: with
        // count 1000, i = 1 gives "Member 919". Every fifth member has a nickname. Member 0 gets
        // r-1 twice, since 1 + 0 % 40 and 1 + 0 % 40 are equal.
        members.append({{"userId", QStringLiteral("u-%1").arg(i)},
                        {"displayName", QStringLiteral("Member %1").arg((i * 7919) % count)},
                        {"nickname", i % 5 ? QJsonValue() : QJsonValue(QStringLiteral("nick %1").arg(i))},
                        {"status", QLatin1String(statuses[i % 5])},
                        {"roleIds", QJsonArray{"r-default", QStringLiteral("r-%1").arg(1 + i % roleCount),
                                               QStringLiteral("r-%1").arg(1 + (i * 3) % roleCount)}}});
    }
    return members;
}

// Runs body repeatedly for about half a second and prints the milliseconds per run.
template <typename Body>
void measure(const char *name, Body body)
{
    int runs = 0;
    qsizetype sink = 0;
    QElapsedTimer timer;
    timer.start();
    // At least three runs are made even if one run alone takes over 500 ms.
    while (timer.elapsed() < 500 || runs < 3) {
        sink += body();
        ++runs;
    }
    // Total elapsed time divided by runs gives the mean milliseconds per call of body.
    std::printf("%s: %.2f ms\n", name, double(timer.nsecsElapsed()) / 1e6 / runs);
    if (sink == -1)
        std::puts("");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The system language tag is pinned to en-US, so the grouping's name ordering does not follow
    // the machine's locale.
    i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US")));
    const QList<QJsonObject> roles = makeRoles(40);
    // The same 40 roles are grouped against 1000 and then 5000 members.
    for (int count : {1000, 5000}) {
        const QList<QJsonObject> members = makeMembers(count, 40);
        const QByteArray name = "member_list_groups_" + QByteArray::number(count);
        measure(name.constData(), [&] { return groupMembersForList(members, roles).size(); });
    }
    // This times role ordering alone, the part that the 40 roles with tied positions exercise.
    measure("sort_roles_by_hierarchy_40", [&] { return sortRolesByHierarchy(roles).size(); });
    return 0;
}
