/*
 * Checks the permission functions directly, with no HTTP service in between. The helpers build
 * role and overwrite objects in the JSON shape that channelPermissions and serverPermissions read.
 * channelEvaluation is table-driven: each row gives the owner flag, the held role ids and the
 * category and channel overwrites, and names the permissions that must be present or absent. The
 * rows set the rules of precedence: owner and Administrator pass every deny, channel overwrites
 * apply after category ones, and within a layer a member overwrite wins over a role overwrite,
 * which wins over the Everyone overwrite.
 */
#include "servers/permissions.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane::devservice;

namespace {

// isDefault marks the system default role; only the "everyone" role in these tests sets it.
QJsonObject role(const QString &id, int position, const QStringList &permissions, bool isDefault = false)
{
    return QJsonObject{{"id", id}, {"position", position}, {"isSystemDefault", isDefault},
                       {"permissions", QJsonArray::fromStringList(permissions)}};
}

// Only a Role overwrite fills targetRoleId and only a Member overwrite fills targetUserId. An
// Everyone overwrite leaves both null.
QJsonObject overwrite(const QString &type, const QString &target, const QStringList &allow, const QStringList &deny)
{
    return QJsonObject{{"targetType", type},
                       {"targetRoleId", type == "Role" ? QJsonValue(target) : QJsonValue()},
                       {"targetUserId", type == "Member" ? QJsonValue(target) : QJsonValue()},
                       {"allowPermissions", QJsonArray::fromStringList(allow)},
                       {"denyPermissions", QJsonArray::fromStringList(deny)}};
}

// Non-object entries become empty objects.
QList<QJsonObject> list(const QJsonArray &array)
{
    QList<QJsonObject> out;
    for (const QJsonValue &value : array)
        out << value.toObject();
    return out;
}

} // namespace

// How roles and overwrites combine into a member's channel permissions.
class TestDevservicePermissions : public QObject
{
    Q_OBJECT

private slots:
    void channelEvaluation_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("memberRoles");
        QTest::addColumn<QJsonArray>("categoryOverwrites");
        QTest::addColumn<QJsonArray>("channelOverwrites");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QStringList>("refused");

        // Matches subject.userId, so Member overwrites aimed at "me" apply to the subject.
        const QString me = "me";
        // With no roles held, the default Everyone permissions grant viewing and sending but not
        // moderation.
        QTest::newRow("everyone defaults") << false << QStringList() << QJsonArray() << QJsonArray()
            << QStringList{"ViewChannel", "SendMessages"} << QStringList{"ManageMessages", "KickMembers"};
        QTest::newRow("role adds to everyone") << false << QStringList{"mod"} << QJsonArray() << QJsonArray()
            << QStringList{"SendMessages", "ManageMessages", "KickMembers"} << QStringList{"BanMembers"};
        // For the owner, every permission is granted even when both category and channel deny.
        QTest::newRow("owner passes every deny") << true << QStringList()
            << QJsonArray{overwrite("Everyone", {}, {}, {"ViewChannel"})}
            << QJsonArray{overwrite("Member", me, {}, {"SendMessages"})}
            << allPermissions() << QStringList();
        QTest::newRow("administrator passes every deny") << false << QStringList{"admin"} << QJsonArray()
            << QJsonArray{overwrite("Role", "admin", {}, {"SendMessages"}), overwrite("Member", me, {}, {"ViewChannel"})}
            << allPermissions() << QStringList();
        QTest::newRow("everyone deny") << false << QStringList() << QJsonArray()
            << QJsonArray{overwrite("Everyone", {}, {}, {"SendMessages"})}
            << QStringList{"ViewChannel"} << QStringList{"SendMessages"};
        QTest::newRow("role allow beats everyone deny") << false << QStringList{"mod"} << QJsonArray()
            << QJsonArray{overwrite("Everyone", {}, {}, {"SendMessages"}), overwrite("Role", "mod", {"SendMessages"}, {})}
            << QStringList{"SendMessages"} << QStringList();
        // An overwrite for a role the subject does not hold changes nothing.
        QTest::newRow("role overwrite of a role not held") << false << QStringList() << QJsonArray()
            << QJsonArray{overwrite("Role", "mod", {"ManageMessages"}, {"SendMessages"})}
            << QStringList{"SendMessages"} << QStringList{"ManageMessages"};
        // Overwrites from all held roles are combined, so one role's allow cancels another role's
        // deny.
        QTest::newRow("allow of one role beats deny of another") << false << QStringList{"mod", "quiet"} << QJsonArray()
            << QJsonArray{overwrite("Role", "quiet", {}, {"SendMessages"}), overwrite("Role", "mod", {"SendMessages"}, {})}
            << QStringList{"SendMessages"} << QStringList();
        QTest::newRow("member allow beats role deny") << false << QStringList{"quiet"} << QJsonArray()
            << QJsonArray{overwrite("Role", "quiet", {}, {"SendMessages"}), overwrite("Member", me, {"SendMessages"}, {})}
            << QStringList{"SendMessages"} << QStringList();
        // The Member overwrite comes last, so its deny removes Stream even though the mod role
        // allows it.
        QTest::newRow("member deny beats role allow") << false << QStringList{"mod"} << QJsonArray()
            << QJsonArray{overwrite("Role", "mod", {"Stream"}, {}), overwrite("Member", me, {}, {"Stream", "ViewChannel"})}
            << QStringList{"SendMessages"} << QStringList{"Stream", "ViewChannel"};
        // An overwrite for another user id is ignored.
        QTest::newRow("other member's overwrite") << false << QStringList() << QJsonArray()
            << QJsonArray{overwrite("Member", "someone-else", {}, {"ViewChannel"})}
            << QStringList{"ViewChannel"} << QStringList();
        // The channel layer is applied after the category layer, so it can undo the category's
        // deny.
        QTest::newRow("channel reopens what the category hides") << false << QStringList()
            << QJsonArray{overwrite("Everyone", {}, {}, {"ViewChannel"})}
            << QJsonArray{overwrite("Everyone", {}, {"ViewChannel"}, {})}
            << QStringList{"ViewChannel"} << QStringList();
        QTest::newRow("category hides, role reopens in channel") << false << QStringList{"mod"}
            << QJsonArray{overwrite("Everyone", {}, {}, {"ViewChannel"})}
            << QJsonArray{overwrite("Role", "mod", {"ViewChannel"}, {})}
            << QStringList{"ViewChannel"} << QStringList();
        // With no channel overwrite, the category deny still removes ManageMessages from mod while
        // KickMembers stays.
        QTest::newRow("category deny stays without channel overwrite") << false << QStringList{"mod"}
            << QJsonArray{overwrite("Role", "mod", {}, {"ManageMessages"})} << QJsonArray()
            << QStringList{"KickMembers"} << QStringList{"ManageMessages"};
        // Administrator cannot be granted by an overwrite, and the ManageMessages allow does not
        // bring in other powers such as BanMembers.
        QTest::newRow("overwrite cannot grant Administrator") << false << QStringList() << QJsonArray()
            << QJsonArray{overwrite("Member", me, {"Administrator", "ManageMessages"}, {})}
            << QStringList{"ManageMessages"} << QStringList{"Administrator", "BanMembers"};
    }

    void channelEvaluation()
    {
        QFETCH(bool, owner);
        QFETCH(QStringList, memberRoles);
        QFETCH(QJsonArray, categoryOverwrites);
        QFETCH(QJsonArray, channelOverwrites);
        QFETCH(QStringList, granted);
        QFETCH(QStringList, refused);
        PermissionSubject subject;
        subject.isOwner = owner;
        subject.userId = "me";
        subject.roleIds = memberRoles;
        // The Everyone role sits in the role list while not being in roleIds, and it still
        // applies, as the "everyone defaults" row shows. Positions are everyone 0, quiet 1, mod 3
        // and admin 5.
        subject.roles = {role("everyone", 0, defaultEveryonePermissions(), true),
                         role("mod", 3, {"ManageMessages", "KickMembers"}),
                         role("quiet", 1, {}),
                         role("admin", 5, {"Administrator"})};
        // The category overwrites are passed before the channel overwrites.
        const QStringList result = channelPermissions(subject, list(categoryOverwrites), list(channelOverwrites));
        for (const QString &name : granted)
            QVERIFY2(result.contains(name), qPrintable(name));
        for (const QString &name : refused)
            QVERIFY2(!result.contains(name), qPrintable(name));
    }

    void serverLevel()
    {
        PermissionSubject subject;
        subject.userId = "me";
        subject.roles = {role("everyone", 0, {"ViewChannel"}, true), role("admin", 5, {"Administrator"})};
        // With no role ids, only the Everyone permissions remain, exactly ["ViewChannel"].
        QCOMPARE(serverPermissions(subject), QStringList{"ViewChannel"});
        subject.roleIds = {"admin"};
        // Holding an Administrator role gives the full list, in the same order as
        // allPermissions().
        QCOMPARE(serverPermissions(subject), allPermissions());
        // A role id that is not in the list is ignored.
        subject.roleIds = {"gone"};
        // The unknown id gives 0. With admin and everyone the result is 5, the higher of positions
        // 5 and 0.
        QCOMPARE(highestRolePosition(subject.roleIds, subject.roles), 0);
        QCOMPARE(highestRolePosition({"admin", "everyone"}, subject.roles), 5);
    }

    void canonicalNames()
    {
        bool ok = true;
        // Duplicates are removed and the names are put in a fixed order, here with Administrator
        // before Stream.
        QCOMPARE(canonicalPermissions({"Stream", "Administrator", "Stream"}, &ok), (QStringList{"Administrator", "Stream"}));
        QVERIFY(ok);
        // A single unknown name sets ok to false.
        canonicalPermissions({"ViewChannel", "FlyToTheMoon"}, &ok);
        QVERIFY(!ok);
    }
};

QTEST_GUILESS_MAIN(TestDevservicePermissions)
#include "test_devservice_permissions.moc"
