// The members panel's pure rules: the render limit and paging steps, the cut of the
// groups, the menu flags and what the timeout dialog sends.
#include "client/members/member_menu_flags.h"
#include "client/members/member_paging.h"
#include "client/members/timeout_choice.h"

#include "../state/role_fixtures.h"

#include <QTest>

using namespace mirvane;

// Each test calls one pure rule directly with fixed inputs; no store, transport or window is
// involved.
class TestMemberRules : public QObject {
    Q_OBJECT
private slots:
    void limits_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("followed");
        // From the rows: a limit above the count falls to the count, one below it stays, and a
        // zero limit restarts at 120 when there are members and stays 0 when there are none.
        QTest::newRow("list shrinks below the limit") << 120 << 50 << 50;
        QTest::newRow("limit stays below a longer list") << 120 << 240 << 120;
        QTest::newRow("zero limit with members restarts") << 0 << 300 << 120;
        QTest::newRow("zero limit, no members") << 0 << 0 << 0;
    }
    void limits()
    {
        QFETCH(int, limit);
        QFETCH(int, count);
        QFETCH(int, followed);
        QCOMPARE(memberPaging::followLimit(limit, count), followed);
    }

    void steps_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasNext");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("button");
        using memberPaging::Button;
        using memberPaging::Step;
        // From the rows: with everything rendered and a next page, the step fetches; with members
        // hidden, it renders; loading suppresses any step and shows the loading button; with
        // nothing hidden and no next page, the button is hidden.
        QTest::newRow("all shown, next page") << 120 << 120 << true << false << int(Step::FetchMore) << int(Button::Fetch);
        QTest::newRow("hidden members") << 120 << 240 << true << false << int(Step::RenderMore) << int(Button::Render);
        QTest::newRow("loading") << 120 << 240 << true << true << int(Step::None) << int(Button::Loading);
        QTest::newRow("everything shown") << 300 << 300 << false << false << int(Step::None) << int(Button::Hidden);
    }
    void steps()
    {
        QFETCH(int, limit);
        QFETCH(int, count);
        QFETCH(bool, hasNext);
        QFETCH(bool, loading);
        QFETCH(int, step);
        QFETCH(int, button);
        QCOMPARE(int(memberPaging::nextStep(limit, count, hasNext, loading)), step);
        QCOMPARE(int(memberPaging::endButton(limit, count, hasNext, loading)), button);
    }

    void renderMoreStepsBy80UpToTheCount()
    {
        // 120 + 80 = 200 fits under 300; 280 + 80 = 360 is capped at the count of 300.
        QCOMPARE(memberPaging::renderMore(120, 300), 200);
        QCOMPARE(memberPaging::renderMore(280, 300), 300);
    }

    void groupsAreCutAtTheLimit()
    {
        // Three groups of five members each, with user ids "group-member" such as "1-3".
        QList<MemberListGroup> groups(3);
        for (int g = 0; g < 3; ++g) {
            groups[g].key = QString::number(g);
            for (int m = 0; m < 5; ++m)
                groups[g].members << QJsonObject{{"userId", QStringLiteral("%1-%2").arg(g).arg(m)}};
        }
        // A limit of 7 keeps the first group whole (5), cuts the second to 2, and drops the third
        // entirely rather than keeping it empty; a zero limit returns no groups at all.
        const auto cut = memberPaging::cutGroups(groups, 7);
        QCOMPARE(cut.size(), 2);
        QCOMPARE(cut[0].members.size(), 5);
        QCOMPARE(cut[1].members.size(), 2);
        QVERIFY(memberPaging::cutGroups(groups, 0).isEmpty());
    }

    void nearBottomAndFill()
    {
        // 1500 - 500 - 760 leaves the 240 px named in the comment, and 759 leaves 241, so the
        // bound of 240 is inclusive.
        QVERIFY(memberPaging::nearBottom(760, 500, 1500));  // 240 px left
        QVERIFY(!memberPaging::nearBottom(759, 500, 1500)); // 241 px left
        // For a second argument of 500, the boundary sits at 548: it fits, and one more does not.
        QVERIFY(memberPaging::fitsView(548, 500));
        QVERIFY(!memberPaging::fitsView(549, 500));
    }

    // Who may do what to whom, in the member context menu and the message author menu.
    void menuFlags_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("selfRole");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("targetIsBot");
        QTest::addColumn<bool>("targetIsMember");
        QTest::addColumn<bool>("authorMenu");
        QTest::addColumn<int>("inviteTargets");
        QTest::addColumn<QString>("expected"); // the flags set, in MemberMenuFlags order
        // Every moderation permission the menu looks at, granted together to the server for the
        // moderator rows.
        const QStringList all{"KickMembers", "MuteMembers", "TimeoutMembers", "BanMembers", "ManageRoles"};
        QTest::newRow("oneself, no rights: nothing") << QStringList{} << "r-tag" << fixtures::meId << false << true << false << 1 << "";
        QTest::newRow("oneself, moderator: roles only") << all << "r-lead" << fixtures::meId << false << true << false << 1 << "manageRoles";
        QTest::newRow("lower member, moderator")
            << all << "r-lead" << "u-low" << false << true << false << 1
            << "manageRoles kick mute timeout ban localAudio message block invite";
        QTest::newRow("higher member, moderator: no moderation")
            << all << "r-helper" << "u-high" << false << true << false << 0 << "localAudio message block";
        QTest::newRow("the owner is never moderated")
            << all << "r-lead" << fixtures::ownerId << false << true << false << 0 << "localAudio message block";
        QTest::newRow("a bot: no message, block or invite")
            << QStringList{} << "r-tag" << "u-low" << true << true << false << 2 << "localAudio";
        QTest::newRow("author who is no member") << all << "r-lead" << "u-gone" << false << false << true << 0
                                                 << "localAudio message block";
        // The same absent target gives nothing in the member menu, but localAudio, message and
        // block in the author menu, as the previous row shows.
        QTest::newRow("no member in the member menu") << all << "r-lead" << "u-gone" << false << false << false << 1 << "";
    }
    void menuFlags()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QString, selfRole);
        QFETCH(QString, target);
        QFETCH(bool, targetIsBot);
        QFETCH(bool, targetIsMember);
        QFETCH(bool, authorMenu);
        QFETCH(int, inviteTargets);
        QFETCH(QString, expected);
        // Which of these members ranks above the actor depends on the selfRole column and
        // fixtures::roles(); the row names call u-low the lower and u-high the higher member.
        const QHash<QString, QJsonObject> members{
            {fixtures::meId, fixtures::member(fixtures::meId, {selfRole})},
            {"u-low", fixtures::member("u-low", {"r-tag"})},
            {"u-high", fixtures::member("u-high", {"r-lead"})},
            {fixtures::ownerId, fixtures::member(fixtures::ownerId, {})}};
        MemberMenuSubject subject;
        subject.server = fixtures::server(permissions);
        subject.selfUserId = fixtures::meId;
        subject.actor = members.value(fixtures::meId);
        // A non-member is an empty object, but targetUserId is still set, as for a message author
        // who has left the server.
        subject.target = targetIsMember ? members.value(target) : QJsonObject{};
        subject.targetUserId = target;
        subject.roles = fixtures::roles();
        subject.targetIsBot = targetIsBot;
        subject.inviteTargetCount = inviteTargets;
        subject.authorMenu = authorMenu;
        const MemberMenuFlags flags = memberMenuFlags(subject);
        QStringList set;
        // The fixed order of this list is what makes the joined names comparable with the expected
        // column.
        const QList<std::pair<const char *, bool>> named{
            {"manageRoles", flags.manageRoles}, {"kick", flags.kick},   {"mute", flags.mute},
            {"timeout", flags.timeout},         {"ban", flags.ban},     {"localAudio", flags.localAudio},
            {"message", flags.message},         {"block", flags.block}, {"invite", flags.invite}};
        for (const auto &[name, on] : named)
            if (on)
                set << QLatin1String(name);
        QCOMPARE(set.join(' '), expected);
        // Per every row, any() is true exactly when at least one flag is set.
        QCOMPARE(flags.any(), !expected.isEmpty());
    }

    void timeoutInput_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("customEnd");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("minutes");
        // Custom ends are written as local wall-clock text without a zone, while read() gets the
        // current time in UTC.
        const QDateTime now = QDateTime::currentDateTime();
        QTest::newRow("preset 60") << "60" << "" << true << 60;
        QTest::newRow("preset 7 days") << "10080" << "" << true << 10080;
        QTest::newRow("preset zero") << "0" << "" << false << 0;
        QTest::newRow("preset not a number") << "1h" << "" << false << 0;
        // A minutes value of -1 marks a row where a custom end, not a duration, is expected.
        QTest::newRow("custom an hour ahead") << "custom" << now.addSecs(3600).toString("yyyy-MM-ddTHH:mm") << true << -1;
        QTest::newRow("custom in the past") << "custom" << now.addSecs(-120).toString("yyyy-MM-ddTHH:mm") << false << 0;
        QTest::newRow("custom garbage") << "custom" << "tomorrow" << false << 0;
        QTest::newRow("custom empty") << "custom" << "" << false << 0;
    }
    void timeoutInput()
    {
        QFETCH(QString, preset);
        QFETCH(QString, customEnd);
        QFETCH(bool, valid);
        QFETCH(int, minutes);
        // The reason is passed with surrounding spaces, and every valid row expects it trimmed to
        // "spam".
        const auto timeout = timeoutChoice::read(preset, customEnd, "  spam  ", QDateTime::currentDateTimeUtc());
        QCOMPARE(timeout.has_value(), valid);
        if (!timeout)
            return;
        QCOMPARE(timeout->reason, QString("spam"));
        // A preset yields only a duration, and a custom end yields only an end time in UTC text
        // ending in 'Z', never both.
        if (minutes > 0) {
            QCOMPARE(timeout->durationMinutes.value_or(0), minutes);
            QVERIFY(!timeout->untilUtc);
        } else {
            QVERIFY(!timeout->durationMinutes);
            QVERIFY(timeout->untilUtc->endsWith('Z'));
        }
    }

    void customEndStartsAnHourAhead()
    {
        // 23:30 plus an hour crosses midnight, so both the day and the time roll over in the
        // expected text.
        const QDateTime now = QDateTime(QDate(2026, 3, 9), QTime(23, 30));
        QCOMPARE(timeoutChoice::initialCustomEnd(now), QString("2026-03-10T00:30"));
    }
};

QTEST_GUILESS_MAIN(TestMemberRules)
#include "test_member_rules.moc"
