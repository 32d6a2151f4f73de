/*
 * Tests the role hierarchy rules using the fixtures roles(), role(), member(), server(), ownerId
 * and meId. The ranking tests sort roles by position and then name, and derive a member's highest
 * role, hoisted role and colour, both through free functions and through a RoleRanking built once.
 * The permission tests pass a server record with listed permissions, the acting user's id, their
 * member record or none, the target and the role list. The owner acts without a record or
 * permission; others need the permission and must rank strictly above whatever they act on. The
 * system language is fixed to en-US once before any slot runs.
 */
#include "client/i18n/language.h"
#include "client/state/permission_vocabulary.h"
#include "client/state/role_hierarchy.h"
#include "role_fixtures.h"

#include <QHash>
#include <QTest>

using namespace mirvane;
using namespace fixtures;

// Registered so std::optional<QString> can be a data column for the colour expectations.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Collects ids in order so sorted or filtered role lists compare as plain string lists.
QStringList idsOf(const QList<QJsonObject> &records)
{
    QStringList ids;
    for (const QJsonObject &record : records)
        ids.append(record.value(u"id").toString());
    return ids;
}

// Gives the text none for an absent role, so rows can state "no role" as a string.
QString idOf(const std::optional<QJsonObject> &record)
{
    return record ? record->value(u"id").toString() : QStringLiteral("none");
}

// Columns shared by the tables that ask "may the signed-in user act on this member".
void addActorColumns()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QStringList>("actorRoles"); // "missing" alone: no member record
}

// A row whose actorRoles is just missing gets an empty object, the no-record case. Any other list,
// even an empty one, gets a member record with those role ids.
QJsonObject actorFor(const QString &userId, const QStringList &actorRoles)
{
    if (actorRoles == QStringList{"missing"})
        return {};
    return member(userId, actorRoles);
}

// Permission lists for server(): none grants nothing, so a non-owner given it fails every
// permission check.
const QStringList none;
const QStringList manageRoles{permission::ManageRoles};
const QStringList administrator{permission::Administrator};

} // namespace

class TestRoleHierarchy : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot, so the name ordering rows always compare under the same
    // language.
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    // A higher position comes first. Equal positions are ordered by name, with digit runs read as
    // numbers (Tier 2 before Tier 10), and roles equal on both keep their input order. A position
    // given as the string 9 sorts after 1 and before -2, not as nine.
    void sortsByPositionThenName_data()
    {
        QTest::addColumn<QList<QJsonObject>>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ladder") << roles()
                                << QStringList{"r-lead", "r-helper", "r-alpha", "r-beta", "r-tag", "r-default"};
        QTest::newRow("ties by name, case and accents ignored")
            << QList<QJsonObject>{role("b", "éclair", 2), role("c", "Zed", 2), role("a", "Eagle", 2)}
            << QStringList{"b", "a", "c"};
        QTest::newRow("digit runs as numbers")
            << QList<QJsonObject>{role("ten", "Tier 10", 1), role("two", "Tier 2", 1)} << QStringList{"two", "ten"};
        QTest::newRow("negative and mistyped positions")
            << QList<QJsonObject>{role("neg", "n", -2), {{"id", "text"}, {"name", "t"}, {"position", "9"}},
                                  role("one", "o", 1)}
            << QStringList{"one", "text", "neg"};
        QTest::newRow("equal roles keep their order")
            << QList<QJsonObject>{role("x", "Same", 1), role("y", "same", 1)} << QStringList{"x", "y"};
    }
    void sortsByPositionThenName()
    {
        QFETCH(QList<QJsonObject>, input);
        QFETCH(QStringList, expected);
        QCOMPARE(idsOf(sortRolesByHierarchy(input)), expected);
    }

    // Fixture positions used below: r-lead 5, r-helper 4, r-alpha and r-beta 3, r-tag 1, r-default
    // 0. The default role counts as no role, even for colour and hoist. Unknown and non-text ids
    // are skipped, and a roleIds value that is not an array gives no roles. The colour comes from
    // the highest role that has one, so lead with helper takes helper's #444444.
    void memberRoles_data()
    {
        QTest::addColumn<QJsonObject>("member");
        QTest::addColumn<QString>("highest");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("hoisted");
        QTest::addColumn<std::optional<QString>>("colour");
        const std::optional<QString> noColour;
        QTest::newRow("no roles") << member(meId, {}) << "none" << 0 << "none" << noColour;
        QTest::newRow("default role only, colour and hoist ignored")
            << member(meId, {"r-default"}) << "none" << 0 << "none" << noColour;
        QTest::newRow("unknown role id ignored")
            << member(meId, {"r-ghost", "r-tag"}) << "r-tag" << 1 << "r-tag" << noColour;
        QTest::newRow("only an unknown role id") << member(meId, {"r-ghost"}) << "none" << 0 << "none" << noColour;
        QTest::newRow("equal positions: name decides, colour follows")
            << member(meId, {"r-beta", "r-alpha"}) << "r-alpha" << 3 << "r-alpha" << std::optional<QString>("#AAAAAA");
        QTest::newRow("hoisted role below the highest")
            << member(meId, {"r-beta", "r-tag"}) << "r-beta" << 3 << "r-tag" << std::optional<QString>("#BBBBBB");
        QTest::newRow("colour from the next role when the highest has none")
            << member(meId, {"r-beta", "r-lead", "r-helper"}) << "r-lead" << 5 << "r-lead"
            << std::optional<QString>("#444444");
        QTest::newRow("roleIds not a list") << QJsonObject{{"userId", meId}, {"roleIds", "r-lead"}} << "none" << 0
                                            << "none" << noColour;
        QTest::newRow("non-text role ids skipped")
            << QJsonObject{{"userId", meId}, {"roleIds", QJsonArray{5, QJsonValue(), "r-helper"}}} << "r-helper" << 4
            << "none" << std::optional<QString>("#444444");
        QTest::newRow("no record") << QJsonObject{} << "none" << 0 << "none" << noColour;
    }
    void memberRoles()
    {
        QFETCH(QJsonObject, member);
        QFETCH(QString, highest);
        QFETCH(int, position);
        QFETCH(QString, hoisted);
        QFETCH(std::optional<QString>, colour);
        QCOMPARE(idOf(highestRole(member, roles())), highest);
        QCOMPARE(highestRolePosition(member, roles()), position);
        QCOMPARE(idOf(hoistedRole(member, roles())), hoisted);
        QCOMPARE(memberColor(member, roles()), colour);
        // The ranked form gives the same answers.
        const RoleRanking ranking(roles());
        QCOMPARE(idOf(ranking.highestRole(member)), highest);
        QCOMPARE(ranking.highestRolePosition(member), position);
        QCOMPARE(idOf(ranking.hoistedRole(member)), hoisted);
        QCOMPARE(ranking.memberColor(member), colour);
    }

    // Two roles equal in position and in name apart from case: the one earlier in the role list
    // wins whatever order the member lists them in, and its colour follows.
    void equalRolesFallBackToListOrder()
    {
        const QList<QJsonObject> list{role("x", "Same", 2, "#111111"), role("y", "same", 2, "#222222")};
        QCOMPARE(idOf(highestRole(member(meId, {"y", "x"}), list)), QStringLiteral("x"));
        QCOMPARE(memberColor(member(meId, {"y", "x"}), list), std::optional<QString>("#111111"));
    }

    // An empty colour string on the higher role is passed over like a missing one, so b's colour
    // is used.
    void emptyColourIsNoColour()
    {
        const QList<QJsonObject> list{role("a", "A", 2, ""), role("b", "B", 1, "#123456")};
        QCOMPARE(memberColor(member(meId, {"a", "b"}), list), std::optional<QString>("#123456"));
        QCOMPARE(RoleRanking(list).memberColor(member(meId, {"a", "b"})), std::optional<QString>("#123456"));
    }

    // The owner may manage roles without a permission or a member record. Anyone else needs
    // ManageRoles or Administrator plus a known role above the default, so the default role only,
    // an unknown role only or no record all deny.
    void manageAnyRoles_data()
    {
        addActorColumns();
        QTest::addColumn<bool>("expected");
        QTest::newRow("owner without a member record") << ownerId << none << QStringList{"missing"} << true;
        QTest::newRow("ManageRoles at 4") << meId << manageRoles << QStringList{"r-helper"} << true;
        QTest::newRow("ManageRoles with the default role only")
            << meId << manageRoles << QStringList{"r-default"} << false;
        QTest::newRow("ManageRoles with an unknown role only") << meId << manageRoles << QStringList{"r-ghost"}
                                                               << false;
        QTest::newRow("ManageRoles without a member record") << meId << manageRoles << QStringList{"missing"}
                                                             << false;
        QTest::newRow("Administrator at 5") << meId << administrator << QStringList{"r-lead"} << true;
        QTest::newRow("no permission at 5") << meId << none << QStringList{"r-lead"} << false;
    }
    void manageAnyRoles()
    {
        QFETCH(QString, userId);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, actorRoles);
        QFETCH(bool, expected);
        // server(permissions) gives the actor's listed permissions; actorFor gives their member
        // record or an empty object.
        QCOMPARE(canManageAnyRoles(server(permissions), userId, actorFor(userId, actorRoles), roles()), expected);
    }

    void assignRole_data()
    {
        addActorColumns();
        QTest::addColumn<QJsonObject>("role");
        QTest::addColumn<bool>("expected");
        // The rows depend on this fixture order: 0 default, 3 lead, 4 alpha, 5 helper.
        const QList<QJsonObject> all = roles();
        const QJsonObject defaultRole = all.at(0);
        const QJsonObject lead = all.at(3);
        const QJsonObject helper = all.at(5);
        const QJsonObject alpha = all.at(4);
        const QJsonObject below = role("r-neg", "Below", -1);
        // A role is assignable only strictly below the actor's highest position. Equal is refused:
        // helper at 4 cannot give helper, and Administrator at 5 cannot give lead. The owner may
        // give lead without any record.
        QTest::newRow("owner, highest role") << ownerId << none << QStringList{"missing"} << lead << true;
        QTest::newRow("own position") << meId << manageRoles << QStringList{"r-helper"} << helper << false;
        QTest::newRow("just below") << meId << manageRoles << QStringList{"r-helper"} << alpha << true;
        QTest::newRow("above") << meId << manageRoles << QStringList{"r-helper"} << lead << false;
        QTest::newRow("default role with a role above 0")
            << meId << manageRoles << QStringList{"r-tag"} << defaultRole << true;
        QTest::newRow("default role with the default role only")
            << meId << manageRoles << QStringList{"r-default"} << defaultRole << false;
        // Position 0 can assign nothing, not even a role the service placed below 0.
        QTest::newRow("negative role with the default role only")
            << meId << manageRoles << QStringList{"r-default"} << below << false;
        QTest::newRow("Administrator at 5, equal") << meId << administrator << QStringList{"r-lead"} << lead << false;
        QTest::newRow("Administrator at 5, below") << meId << administrator << QStringList{"r-lead"} << helper
                                                   << true;
        QTest::newRow("no ManageRoles") << meId << QStringList{permission::KickMembers} << QStringList{"r-lead"}
                                        << helper << false;
        QTest::newRow("no member record") << meId << manageRoles << QStringList{"missing"} << alpha << false;
    }
    void assignRole()
    {
        QFETCH(QString, userId);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, actorRoles);
        QFETCH(QJsonObject, role);
        QFETCH(bool, expected);
        QCOMPARE(canAssignRole(server(permissions), userId, actorFor(userId, actorRoles), role, roles()), expected);
    }

    // Results come in hierarchy order and leave out the default role, even for the owner. An actor
    // at 3 gets only r-tag, because r-beta shares position 3.
    void assignable_data()
    {
        addActorColumns();
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("owner: every role but the default")
            << ownerId << none << QStringList{"missing"}
            << QStringList{"r-lead", "r-helper", "r-alpha", "r-beta", "r-tag"};
        QTest::newRow("at 4") << meId << manageRoles << QStringList{"r-helper", "r-tag"}
                              << QStringList{"r-alpha", "r-beta", "r-tag"};
        QTest::newRow("at 3: the other role at 3 stays locked")
            << meId << manageRoles << QStringList{"r-alpha"} << QStringList{"r-tag"};
        QTest::newRow("default role only") << meId << manageRoles << QStringList{"r-default"} << QStringList{};
    }
    void assignable()
    {
        QFETCH(QString, userId);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, actorRoles);
        QFETCH(QStringList, expected);
        QCOMPARE(idsOf(assignableRoles(server(permissions), userId, actorFor(userId, actorRoles), roles())), expected);
    }

    // Managing a member's roles needs ManageRoles and a target strictly below the actor. An actor
    // may manage their own roles, and the owner may manage anyone. Nobody else may manage the
    // owner, even with Administrator. A target's unknown ids count for nothing, so a target with
    // only r-ghost sits at 0, below an actor with r-tag.
    void manageMemberRoles_data()
    {
        addActorColumns();
        QTest::addColumn<QJsonObject>("target");
        QTest::addColumn<bool>("expected");
        // An empty actorRoles list gives the owner a member record with no roles, unlike missing.
        QTest::newRow("owner, own roles") << ownerId << none << QStringList{} << member(ownerId, {}) << true;
        QTest::newRow("owner, member at 5") << ownerId << none << QStringList{} << member("u-x", {"r-lead"}) << true;
        QTest::newRow("manager, own roles") << meId << manageRoles << QStringList{"r-helper"} << member(meId, {"r-helper"})
                                            << true;
        QTest::newRow("manager, the owner") << meId << manageRoles << QStringList{"r-lead"} << member(ownerId, {})
                                            << false;
        QTest::newRow("Administrator, the owner") << meId << administrator << QStringList{"r-lead"}
                                                  << member(ownerId, {}) << false;
        QTest::newRow("equal position") << meId << manageRoles << QStringList{"r-helper"}
                                        << member("u-x", {"r-helper"}) << false;
        QTest::newRow("below") << meId << manageRoles << QStringList{"r-helper"} << member("u-x", {"r-alpha"})
                               << true;
        QTest::newRow("target with default role only")
            << meId << manageRoles << QStringList{"r-tag"} << member("u-x", {"r-default"}) << true;
        QTest::newRow("both with default role only")
            << meId << manageRoles << QStringList{"r-default"} << member("u-x", {"r-default"}) << false;
        QTest::newRow("target's unknown role ignored")
            << meId << manageRoles << QStringList{"r-tag"} << member("u-x", {"r-ghost"}) << true;
        QTest::newRow("no ManageRoles") << meId << none << QStringList{"r-lead"} << member("u-x", {"r-tag"}) << false;
        QTest::newRow("no member record") << meId << manageRoles << QStringList{"missing"} << member("u-x", {})
                                          << false;
        // An empty target is refused even for the owner.
        QTest::newRow("no target") << ownerId << none << QStringList{} << QJsonObject{} << false;
    }
    void manageMemberRoles()
    {
        QFETCH(QString, userId);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, actorRoles);
        QFETCH(QJsonObject, target);
        QFETCH(bool, expected);
        QCOMPARE(canManageMemberRoles(server(permissions), userId, actorFor(userId, actorRoles), target, roles()),
                 expected);
    }

    // Moderation needs the named permission or Administrator and a target strictly below the
    // actor. Nobody may moderate the owner or themself, and the owner may act on anyone else
    // without a record. An actor whose only role is unknown ranks at 0 and cannot act on a target
    // at 0.
    void moderate_data()
    {
        addActorColumns();
        QTest::addColumn<QJsonObject>("target");
        QTest::addColumn<bool>("expected");
        const QStringList kick{permission::KickMembers};
        QTest::newRow("owner, member at 5") << ownerId << none << QStringList{} << member("u-x", {"r-lead"}) << true;
        QTest::newRow("owner without a member record")
            << ownerId << none << QStringList{"missing"} << member("u-x", {}) << true;
        QTest::newRow("owner, themself") << ownerId << none << QStringList{} << member(ownerId, {}) << false;
        QTest::newRow("Administrator at 5, target at 5")
            << meId << administrator << QStringList{"r-lead"} << member("u-x", {"r-lead"}) << false;
        QTest::newRow("Administrator at 5, target at 4")
            << meId << administrator << QStringList{"r-lead"} << member("u-x", {"r-helper"}) << true;
        QTest::newRow("Administrator, the owner")
            << meId << administrator << QStringList{"r-lead"} << member(ownerId, {}) << false;
        QTest::newRow("Administrator, themself")
            << meId << administrator << QStringList{"r-lead"} << member(meId, {"r-lead"}) << false;
        QTest::newRow("two roles at 3 are equal")
            << meId << kick << QStringList{"r-beta"} << member("u-x", {"r-alpha"}) << false;
        QTest::newRow("permission, target below") << meId << kick << QStringList{"r-helper", "r-tag"}
                                                  << member("u-x", {"r-alpha"}) << true;
        QTest::newRow("another permission only")
            << meId << QStringList{permission::BanMembers} << QStringList{"r-lead"} << member("u-x", {}) << false;
        QTest::newRow("default role only acts on nobody")
            << meId << administrator << QStringList{"r-default"} << member("u-x", {"r-default"}) << false;
        QTest::newRow("target's unknown role ignored")
            << meId << kick << QStringList{"r-tag"} << member("u-x", {"r-ghost"}) << true;
        QTest::newRow("actor's unknown role ignored")
            << meId << kick << QStringList{"r-ghost"} << member("u-x", {}) << false;
        QTest::newRow("no member record") << meId << kick << QStringList{"missing"} << member("u-x", {}) << false;
        QTest::newRow("no target") << ownerId << none << QStringList{} << QJsonObject{} << false;
    }
    void moderate()
    {
        QFETCH(QString, userId);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, actorRoles);
        QFETCH(QJsonObject, target);
        QFETCH(bool, expected);
        QCOMPARE(canModerateMember(server(permissions), userId, actorFor(userId, actorRoles), target, roles(),
                                   permission::KickMembers),
                 expected);
        // The same row with an empty server record is denied, the owner's rows included.
        QCOMPARE(canModerateMember({}, userId, actorFor(userId, actorRoles), target, roles(), permission::KickMembers),
                 false);
    }

    // Each shorthand asks for its own permission and nothing else.
    void moderationShorthands_data()
    {
        QTest::addColumn<QString>("granted");
        for (const char *name : {"KickMembers", "MuteMembers", "BanMembers", "TimeoutMembers", "MoveMembers"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void moderationShorthands()
    {
        QFETCH(QString, granted);
        // The actor at 5 acts on a target at 4, so rank never blocks and only the granted
        // permission decides which shorthand passes.
        const QJsonObject srv = server({granted});
        const QJsonObject actor = member(meId, {"r-lead"});
        const QJsonObject target = member("u-x", {"r-helper"});
        const QList<QJsonObject> list = roles();
        QCOMPARE(canKickMember(srv, meId, actor, target, list), granted == permission::KickMembers);
        QCOMPARE(canMuteMember(srv, meId, actor, target, list), granted == permission::MuteMembers);
        QCOMPARE(canBanMember(srv, meId, actor, target, list), granted == permission::BanMembers);
        QCOMPARE(canTimeoutMember(srv, meId, actor, target, list), granted == permission::TimeoutMembers);
        QCOMPARE(canMoveMember(srv, meId, actor, target, list), granted == permission::MoveMembers);
    }

    // The owner needs no permission or role for any moderation shorthand, but is never
    // their own target, except for moving themself.
    void ownerModeratesEveryoneButThemself_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QJsonObject>("target");
        QTest::addColumn<bool>("expected");
        // Three targets: one holding the two highest roles, one with only the default role, and
        // the owner's own record, which only move accepts.
        const QJsonObject senior = member("u-x", {"r-lead", "r-helper"});
        const QJsonObject plain = member("u-y", {"r-default"});
        const QJsonObject self = member(ownerId, {});
        for (const char *action : {"kick", "mute", "ban", "timeout", "move"}) {
            // addRow puts the action into the row name, giving each action its own three rows.
            QTest::addRow("%s the most senior member", action) << QString::fromLatin1(action) << senior << true;
            QTest::addRow("%s a member with the default role", action) << QString::fromLatin1(action) << plain << true;
            QTest::addRow("%s themself", action) << QString::fromLatin1(action) << self
                                                 << (QLatin1String(action) == QLatin1String("move"));
        }
    }
    void ownerModeratesEveryoneButThemself()
    {
        QFETCH(QString, action);
        QFETCH(QJsonObject, target);
        QFETCH(bool, expected);
        using Check = bool (*)(const QJsonObject &, const QString &, const QJsonObject &, const QJsonObject &,
                               const QList<QJsonObject> &);
        // All five shorthands share the Check signature, so one row table drives them by action
        // name.
        const QHash<QString, Check> checks{{"kick", &canKickMember}, {"mute", &canMuteMember}, {"ban", &canBanMember},
                                           {"timeout", &canTimeoutMember}, {"move", &canMoveMember}};
        const Check check = checks.value(action);
        // With no permissions listed and no member record of their own.
        QCOMPARE(check(server({}), ownerId, QJsonObject{}, target, roles()), expected);
        // Giving the owner a record with only the default role must not lower their rights below
        // the no-record case.
        QCOMPARE(check(server({}), ownerId, member(ownerId, {"r-default"}), target, roles()), expected);
    }

    // Moving differs from other moderation: an actor with MoveMembers may move themself regardless
    // of roles or record, and the owner may move themself. Equal rank with another member still
    // denies, and nobody else may move the owner.
    void move_data()
    {
        addActorColumns();
        QTest::addColumn<QJsonObject>("target");
        QTest::addColumn<bool>("expected");
        const QStringList move{permission::MoveMembers};
        QTest::newRow("owner, themself") << ownerId << none << QStringList{} << member(ownerId, {}) << true;
        QTest::newRow("owner, member at 5") << ownerId << none << QStringList{} << member("u-x", {"r-lead"}) << true;
        QTest::newRow("themself with MoveMembers and no roles")
            << meId << move << QStringList{"r-default"} << member(meId, {"r-default"}) << true;
        QTest::newRow("themself without a member record") << meId << move << QStringList{"missing"}
                                                          << member(meId, {}) << true;
        QTest::newRow("themself without MoveMembers") << meId << none << QStringList{"r-lead"}
                                                      << member(meId, {"r-lead"}) << false;
        QTest::newRow("equal position") << meId << move << QStringList{"r-helper"} << member("u-x", {"r-helper"})
                                        << false;
        QTest::newRow("below") << meId << move << QStringList{"r-helper"} << member("u-x", {"r-beta"}) << true;
        QTest::newRow("the owner") << meId << administrator << QStringList{"r-lead"} << member(ownerId, {}) << false;
    }
    void move()
    {
        QFETCH(QString, userId);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, actorRoles);
        QFETCH(QJsonObject, target);
        QFETCH(bool, expected);
        QCOMPARE(canMoveMember(server(permissions), userId, actorFor(userId, actorRoles), target, roles()), expected);
    }
};

QTEST_GUILESS_MAIN(TestRoleHierarchy)
#include "test_role_hierarchy.moc"
