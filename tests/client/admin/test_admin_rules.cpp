// The administration rules: invite code parsing and links, invite lifetime texts, which
// settings tabs a user sees and which comes first, and re-ordering roles by dragging.
#include "client/admin/invite_code.h"
#include "client/admin/invite_lifetime.h"
#include "client/admin/role_order.h"
#include "client/admin/settings_tabs.h"

#include "../state/role_fixtures.h"

#include <QTest>

using namespace mirvane;

// Table-driven checks of pure helpers; the tab and role cases build their servers, members and
// roles from the shared fixtures.
class TestAdminRules : public QObject {
    Q_OBJECT
private slots:
    void inviteCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("bare code") << "  Ab12Cd  " << "Ab12Cd";
        QTest::newRow("web link") << "https://mirvane.example/en/invite/Ab12Cd" << "Ab12Cd";
        QTest::newRow("query ignored") << "https://mirvane.example/tr/invite/Ab12Cd?ref=mail" << "Ab12Cd";
        QTest::newRow("fragment ignored") << "https://x.example/invite/Ab12Cd#top" << "Ab12Cd";
        QTest::newRow("trailing slash") << "https://x.example/invite/Ab12Cd/" << "Ab12Cd";
        QTest::newRow("app link") << "mirvane://invite/Ab12Cd" << "Ab12Cd";
        QTest::newRow("upper-case marker") << "HTTPS://X.EXAMPLE/INVITE/Ab12Cd" << "Ab12Cd";
        // A marker with nothing after it, or with only a query, is not a code, so the text comes
        // back unchanged.
        QTest::newRow("marker without code") << "https://x.example/invite/" << "https://x.example/invite/";
        QTest::newRow("marker then query only") << "invite/?x=1" << "invite/?x=1";
        // Surrounding spaces are trimmed first, so a blank text yields an empty code.
        QTest::newRow("empty") << "   " << "";
    }
    void inviteCodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(inviteCode::normalise(text), code);
    }

    void inviteLinkUsesLanguageAndCode()
    {
        // The base's trailing slash is not doubled, and the code is trimmed before it is appended.
        QCOMPARE(inviteCode::link("https://mirvane.example/", "tr", " Ab12Cd "),
                 QString("https://mirvane.example/tr/invite/Ab12Cd"));
    }

    void lifetimes_data()
    {
        QTest::addColumn<qint64>("secondsLeft"); // < -1e9: no end
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("params");
        // Passed to describe as an empty end text, which it reports as unlimited.
        QTest::newRow("permanent") << qint64(-2e9) << "serverSettings.invites.lifetimeUnlimited" << QVariantMap{};
        QTest::newRow("expired") << qint64(-1) << "serverSettings.invites.lifetimeExpired" << QVariantMap{};
        // An end equal to now already counts as expired.
        QTest::newRow("now") << qint64(0) << "serverSettings.invites.lifetimeExpired" << QVariantMap{};
        // 91800 s is reported as 1 day and 1 hour; the remaining half hour is not shown.
        QTest::newRow("25 h 30 min") << qint64(25 * 3600 + 1800) << "serverSettings.invites.lifetimeDaysHours"
                                     << QVariantMap{{"days", 1}, {"hours", 1}};
        // 3570 s is shown as 1 hour 0 minutes rather than 59 minutes.
        QTest::newRow("59 min 30 s rounds up") << qint64(59 * 60 + 30) << "serverSettings.invites.lifetimeHoursMinutes"
                                               << QVariantMap{{"hours", 1}, {"minutes", 0}};
        // Even a single second left is shown as a whole minute.
        QTest::newRow("one second") << qint64(1) << "serverSettings.invites.lifetimeMinutes"
                                    << QVariantMap{{"minutes", 1}};
    }
    void lifetimes()
    {
        QFETCH(qint64, secondsLeft);
        QFETCH(QString, key);
        QFETCH(QVariantMap, params);
        // One instant serves as both the base of the end and describe's clock, so elapsed test
        // time cannot shift a boundary case.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString end = secondsLeft < -1000000000 ? QString() : now.addSecs(secondsLeft).toString(Qt::ISODateWithMs);
        const auto text = inviteLifetime::describe(end, now);
        QCOMPARE(text.key, key);
        // Sizes are compared first so extra parameters fail; values are compared as 64-bit
        // integers so the variant's stored int or qint64 type does not matter.
        QCOMPARE(text.params.size(), params.size());
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            QCOMPARE(text.params.value(it.key()).toLongLong(), it.value().toLongLong());
    }

    void tabs_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("first");
        // The visible list is joined with spaces in the order the tabs are shown.
        QTest::newRow("owner sees all") << QStringList{} << true
                                        << "general permissions roles emojis moderation bans invites" << "general";
        QTest::newRow("administrator sees all") << QStringList{"Administrator"} << false
                                                << "general permissions roles emojis moderation bans invites" << "general";
        // Bans is visible, but moderation is chosen as the first tab.
        QTest::newRow("ban only: bans never first") << QStringList{"BanMembers"} << false << "moderation bans"
                                                    << "moderation";
        QTest::newRow("roles") << QStringList{"ManageRoles"} << false << "roles moderation bans" << "roles";
        QTest::newRow("manage invites only") << QStringList{"ManageInvites"} << false << "invites" << "invites";
        QTest::newRow("emoji") << QStringList{"ManageCustomEmoji", "CreateInvites"} << false << "emojis invites"
                               << "emojis";
        // No tab is visible, yet first still answers general.
        QTest::newRow("nothing") << QStringList{"SendMessages"} << false << "" << "general";
    }
    void tabs()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, owner);
        QFETCH(QString, visible);
        QFETCH(QString, first);
        const QJsonObject server = fixtures::server(permissions);
        // The owner case uses the owner's ID with an empty permission list, so ownership alone
        // must grant every tab.
        const QString user = owner ? fixtures::ownerId : fixtures::meId;
        QCOMPARE(settingsTabs::visible(server, user).join(' '), visible);
        QCOMPARE(settingsTabs::first(server, user), first);
    }

    void dragThreshold()
    {
        // Together the cases put the drag threshold on straight-line distance, strictly between
        // 5.66 and 6 px.
        QVERIFY(!roleOrder::dragStarts({10, 10}, {15, 10}));  // 5 px: a click
        QVERIFY(roleOrder::dragStarts({10, 10}, {16, 10}));   // 6 px: a drag
        QVERIFY(!roleOrder::dragStarts({0, 0}, {4, 4}));      // 5.66 px
        QVERIFY(roleOrder::dragStarts({0, 0}, {5, 4}));       // 6.4 px
    }

    void moves_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("locked");
        QTest::addColumn<QString>("order");
        // Roles a b c d, top first.
        QTest::newRow("index 1 to slot 3 gives 2") << 1 << 3 << 0 << "a c b d";
        QTest::newRow("own slot") << 1 << 1 << 0 << "a b c d";
        // Slots 1 and 2 border the moved role itself, so both leave the order unchanged.
        QTest::newRow("slot right below itself") << 1 << 2 << 0 << "a b c d";
        QTest::newRow("to the end") << 0 << 4 << 0 << "b c d a";
        QTest::newRow("up to the top") << 3 << 0 << 0 << "d a b c";
        // With two locked rows, slot 0 is raised to slot 2, so d stops just below a and b.
        QTest::newRow("never above locked roles") << 3 << 0 << 2 << "a b d c";
        QTest::newRow("slot past the end clamps") << 0 << 9 << 0 << "b c d a";
        // An index outside the list returns the roles untouched.
        QTest::newRow("unknown role") << 7 << 0 << 0 << "a b c d";
    }
    void moves()
    {
        QFETCH(int, from);
        QFETCH(int, slot);
        QFETCH(int, locked);
        QFETCH(QString, order);
        QCOMPARE(roleOrder::moved({"a", "b", "c", "d"}, from, slot, locked).join(' '), order);
    }

    // A user whose top role sits at 5 (Lead) may not manage Lead; the roles at 4 and below
    // and the default role stay manageable.
    void lockedRolesFollowTheHierarchy()
    {
        const QJsonObject server = fixtures::server({"ManageRoles"});
        const QJsonObject me = fixtures::member(fixtures::meId, {"r-lead"});
        const auto custom = roleOrder::customRoles(fixtures::roles());
        QStringList names;
        for (const QJsonObject &role : custom)
            names << role.value("name").toString();
        QCOMPARE(names.join(' '), QString("Lead Helper Alpha beta Tag"));
        // Lead is the member's own top role, so it alone is locked; the owner has none locked.
        QCOMPARE(roleOrder::lockedCount(server, fixtures::meId, me, fixtures::roles()), 1);
        QCOMPARE(roleOrder::lockedCount(server, fixtures::ownerId, {}, fixtures::roles()), 0);
        const QJsonObject helper = fixtures::member(fixtures::meId, {"r-helper"});
        // With Helper as the top role, the two roles from the top down to Helper are locked.
        QCOMPARE(roleOrder::lockedCount(server, fixtures::meId, helper, fixtures::roles()), 2);
    }
};

QTEST_GUILESS_MAIN(TestAdminRules)
#include "test_admin_rules.moc"
