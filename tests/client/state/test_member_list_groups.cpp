/*
 * Tests groupMembersForList, which splits members into hoisted-role groups, an online group and an
 * offline group, using the roles from role_fixtures. describe flattens the result into one string
 * of group keys and user ids, so each data row states the whole grouping and its order in a single
 * value. initTestCase fixes the system language tag before any row runs, so every row sees the
 * same language. titles checks what each kind of group carries for display.
 */
#include "client/i18n/language.h"
#include "client/state/member_list_groups.h"
#include "role_fixtures.h"

#include <QTest>

using namespace mirvane;
using namespace fixtures;

namespace {

// "key: id id | key: id" of the groups, members by user id.
QString describe(const QList<MemberListGroup> &groups)
{
    QStringList parts;
    for (const MemberListGroup &group : groups) {
        QStringList ids;
        for (const QJsonObject &member : group.members)
            ids.append(member.value(u"userId").toString());
        parts.append(group.key + QLatin1String(": ") + ids.join(QLatin1Char(' ')));
    }
    return parts.join(QLatin1String(" | "));
}

// Extends the fixture member with a displayName and, when given, a nickname.
QJsonObject named(const char *userId, const char *displayName, const QStringList &roleIds, const char *status,
                  const char *nickname = nullptr)
{
    QJsonObject record = member(QLatin1String(userId), roleIds, status);
    record.insert(u"displayName", QLatin1String(displayName));
    if (nickname)
        record.insert(u"nickname", QLatin1String(nickname));
    return record;
}

} // namespace

class TestMemberListGroups : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    void groups_data()
    {
        QTest::addColumn<QList<QJsonObject>>("members");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nobody") << QList<QJsonObject>{} << "";
        // Idle counts as online, and r-beta does not hoist a group of its own.
        QTest::newRow("idle without a hoisted role is online")
            << QList<QJsonObject>{named("a", "A", {"r-beta"}, "idle")} << "online: a";
        // Offline members never get a role group, but inside the offline group higher roles come
        // first: lead, then low, then none, although "Zoe" would sort last by label.
        QTest::newRow("offline with a hoisted role is offline, seniors first")
            << QList<QJsonObject>{named("low", "Aaron", {"r-tag"}, "offline"),
                                  named("none", "Abe", {}, "offline"),
                                  named("lead", "Zoe", {"r-lead"}, "offline")}
            << "offline: lead low none";
        // With roles that do not separate them, offline members fall back to label order.
        QTest::newRow("offline ties by label")
            << QList<QJsonObject>{named("z", "zed", {"r-alpha"}, "offline"),
                                  named("b", "bob", {"r-beta"}, "offline")}
            << "offline: b z";
        // The first member has a hoisted role and still lands in offline; the second has no status
        // and no roles at all.
        QTest::newRow("unknown or missing presence counts as offline")
            << QList<QJsonObject>{named("away", "A", {"r-lead"}, "away"),
                                  QJsonObject{{"userId", "bare"}, {"displayName", "B"}}}
            << "offline: away bare";
        // Roles order as r-lead, r-alpha, r-tag; l1 holds two roles and appears only under r-lead,
        // and its nickname "Ann" is used as its label, so it sorts before l2. A dnd member is
        // grouped by role too, and r-helper does not hoist.
        QTest::newRow("role groups by position, then name; members by label")
            << QList<QJsonObject>{named("t", "T", {"r-tag"}, "online"),
                                  named("d", "D", {"r-alpha"}, "dnd"),
                                  named("l2", "Mia", {"r-lead"}, "online"),
                                  named("l1", "zed", {"r-lead", "r-alpha"}, "idle", "Ann"),
                                  named("o", "O", {"r-helper"}, "online")}
            << "role:r-lead: l1 l2 | role:r-alpha: d | role:r-tag: t | online: o";
        QTest::newRow("default role never hoists")
            << QList<QJsonObject>{named("x", "X", {"r-default"}, "online")} << "online: x";
        QTest::newRow("unknown role id never hoists")
            << QList<QJsonObject>{named("x", "X", {"r-ghost"}, "online")} << "online: x";
        QTest::newRow("labels compare by number and without case")
            << QList<QJsonObject>{named("10", "user10", {}, "online"), named("2", "User2", {}, "online")}
            << "online: 2 10";
    }
    // Group keys are "role:" plus the role id for role groups, and "online" or "offline"
    // otherwise.
    void groups()
    {
        QFETCH(QList<QJsonObject>, members);
        QFETCH(QString, expected);
        QCOMPARE(describe(groupMembersForList(members, roles())), expected);
    }

    // A role group takes its title from the role and has no titleKey; the status groups have
    // titleKeys for translation and an empty role.
    void titles()
    {
        const QList<MemberListGroup> groups = groupMembersForList(
            {named("a", "A", {"r-lead"}, "online"), named("b", "B", {}, "online"), named("c", "C", {}, "offline")},
            roles());
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).title, QStringLiteral("Lead"));
        QVERIFY(groups.at(0).titleKey.isEmpty());
        QCOMPARE(groups.at(0).role.value(u"id").toString(), QStringLiteral("r-lead"));
        QCOMPARE(groups.at(1).titleKey, QStringLiteral("members.group.online"));
        QCOMPARE(groups.at(2).titleKey, QStringLiteral("members.group.offline"));
        QVERIFY(groups.at(2).role.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMemberListGroups)
#include "test_member_list_groups.moc"
