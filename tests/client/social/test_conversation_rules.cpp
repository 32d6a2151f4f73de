// The social home's text rules: inbox previews, conversation titles, invite messages and
// the invite card states.
#include "client/i18n/translate.h"
#include "client/social/conversation_text.h"
#include "client/social/invite_cards.h"
#include "client/social/invite_message.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;

namespace {

// The username is set to the user id.
QJsonObject member(const QString &userId, const QString &displayName)
{
    return QJsonObject{{"userId", userId}, {"username", userId}, {"displayName", displayName}};
}

QJsonObject summary(const QString &type, const QJsonValue &name, const QJsonArray &members)
{
    // Every summary has the id "c1"; only type, name and members vary.
    return QJsonObject{{"id", "c1"}, {"type", type}, {"name", name}, {"members", members}};
}

} // namespace

class TestConversationRules : public QObject {
    Q_OBJECT
private slots:
    void previews_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        // 56 characters is the longest preview kept whole.
        const QString fiftySix(56, u'a');
        QTest::newRow("56 whole") << fiftySix << fiftySix;
        // At 57 characters the text is cut to 55 and an ellipsis is added, 56 characters in all.
        QTest::newRow("57 cut to 55") << fiftySix + u'b' << QString(55, u'a') + QChar(0x2026);
        // Here 54 a, five blanks and ten b make 69 characters. The first 55 are 54 a and one
        // blank, and that blank is trimmed before the ellipsis is added.
        QTest::newRow("cut ends in blanks")
            << QString(54, u'a') + QStringLiteral("     ") + QString(10, u'b') << QString(54, u'a') + QChar(0x2026);
        // Runs of blanks, newlines and tabs become single spaces, and the ends are trimmed.
        QTest::newRow("white space collapsed") << QStringLiteral("  hello \n\n\t world  ") << QStringLiteral("hello world");
        // Collapsing comes before the length check: 30 + 10 + 25 = 65 becomes 30 + 1 + 25 = 56,
        // which is kept whole.
        QTest::newRow("collapsing brings it under")
            << QString(30, u'a') + QStringLiteral("          ") + QString(25, u'b')
            << QString(30, u'a') + u' ' + QString(25, u'b');
        // Invite messages get no special preview text.
        QTest::newRow("invite shown as it is") << QStringLiteral("mirvane-invite:abc") << QStringLiteral("mirvane-invite:abc");
    }
    void previews()
    {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        QCOMPARE(conversations::previewOf(content), expected);
    }

    void titles_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("expected");
        // Five members, the second of them with an empty display name.
        const QJsonArray five{member("a", "A"), member("e", ""), member("b", "B"), member("c", "C"), member("d", "D")};
        // A group with no name joins the first three non-empty member names, so the empty one is
        // skipped and D is left out.
        QTest::newRow("group skips empty names, first three") << summary("group", QJsonValue::Null, five)
                                                              << QStringLiteral("A, B, C");
        // A name of only blanks counts as no name, and the member names are used instead.
        QTest::newRow("blank name ignored") << summary("group", "   ", five) << QStringLiteral("A, B, C");
        QTest::newRow("name trimmed") << summary("group", "  Night shift ", five) << QStringLiteral("Night shift");
        // When no member has a non-blank name, the translated group fallback is used.
        QTest::newRow("group without names")
            << summary("group", QJsonValue::Null, QJsonArray{member("a", ""), member("b", " ")})
            << i18n::translate(QStringLiteral("social.inbox.groupFallback"));
        QTest::newRow("direct: the other member")
            << summary("direct", QJsonValue::Null, QJsonArray{member("me", "Me"), member("o", "Other")})
            << QStringLiteral("Other");
        // When the current user is the only member, the current user's own name is the title.
        QTest::newRow("direct with oneself only")
            << summary("direct", QJsonValue::Null, QJsonArray{member("me", "Me")}) << QStringLiteral("Me");
        // When the other member has no name, the translated direct fallback is used rather than
        // the current user's own name.
        QTest::newRow("direct without a name")
            << summary("direct", QJsonValue::Null, QJsonArray{member("me", "Me"), member("o", "")})
            << i18n::translate(QStringLiteral("social.inbox.directFallback"));
        QTest::newRow("direct without members") << summary("direct", QJsonValue::Null, QJsonArray{})
                                                << i18n::translate(QStringLiteral("social.inbox.directFallback"));
    }
    void titles()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, expected);
        // "me" is passed as the current user, which is how a direct title tells the other member
        // apart.
        QCOMPARE(conversations::inboxTitle(record, QStringLiteral("me")), expected);
    }

    void inviteCodes_data()
    {
        QTest::addColumn<QString>("content");
        // When no code is expected, the content must not count as an invite at all.
        QTest::addColumn<QString>("code"); // empty: an ordinary message
        QTest::newRow("plain") << "mirvane-invite:abc" << "abc";
        QTest::newRow("prefix only") << "mirvane-invite:" << "";
        // The code is trimmed, and a code that ends up empty means the content is not an invite.
        QTest::newRow("prefix and blanks") << "  mirvane-invite:   \n" << "";
        // The whole content is trimmed before the prefix is looked for.
        QTest::newRow("blanks around") << " \t mirvane-invite:  abc \n" << "abc";
        // The prefix must start the trimmed content; text before it makes an ordinary message.
        QTest::newRow("prefix inside text") << "join mirvane-invite:abc" << "";
        // The prefix is matched with its case as written.
        QTest::newRow("other case") << "Mirvane-Invite:abc" << "";
        QTest::newRow("empty") << "" << "";
    }
    void inviteCodes()
    {
        QFETCH(QString, content);
        QFETCH(QString, code);
        QCOMPARE(invites::inviteCodeOf(content).value_or(QString()), code);
        // Content counts as an invite exactly when a non-empty code is found.
        QCOMPARE(invites::isInviteMessage(content), !code.isEmpty());
    }

    void inviteCards_data()
    {
        QTest::addColumn<QJsonObject>("invite");
        QTest::addColumn<QString>("statusKey");
        QTest::addColumn<bool>("usable");
        const QJsonObject base{{"serverId", "s9"}, {"serverName", "night owls club"}, {"memberCount", 4},
                               {"expiresAt", QJsonValue::Null}, {"maxUses", QJsonValue::Null}, {"useCount", 2}};
        QJsonObject permanent = base;
        QTest::newRow("permanent") << permanent << "social.inviteCard.permanent" << true;
        QJsonObject temporary = base;
        // An expiry later than the fixed now used by inviteCards makes the invite temporary but
        // still usable.
        temporary["expiresAt"] = "2026-06-02T00:00:00Z";
        QTest::newRow("24-hour") << temporary << "social.inviteCard.temporary" << true;
        QJsonObject expired = base;
        expired["expiresAt"] = "2026-06-01T00:00:00Z";
        // An expiry equal to now already counts as expired.
        QTest::newRow("expiry at now") << expired << "social.inviteCard.expired" << false;
        QJsonObject usedUp = base;
        usedUp["maxUses"] = 2;
        // An invite is used up once its use count reaches the maximum.
        QTest::newRow("useCount equals maxUses") << usedUp << "social.inviteCard.maxUsesReached" << false;
        QJsonObject unlimited = base;
        unlimited["maxUses"] = 0;
        // A maximum of 0 means no limit.
        QTest::newRow("maxUses 0 is unlimited") << unlimited << "social.inviteCard.permanent" << true;
        QJsonObject both = usedUp;
        both["expiresAt"] = "2020-01-01T00:00:00Z";
        // When an invite is both used up and expired, expired is the status shown.
        QTest::newRow("expired wins") << both << "social.inviteCard.expired" << false;
    }
    void inviteCards()
    {
        QFETCH(QJsonObject, invite);
        QFETCH(QString, statusKey);
        QFETCH(bool, usable);
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-06-01T00:00:00Z"), Qt::ISODate);
        // The only joined server is s1, so the invited server s9 is never a member here.
        const QVariantMap card = invites::cardState(invite, now, {QJsonObject{{"id", "s1"}}});
        QCOMPARE(card.value("statusKey").toString(), statusKey);
        QCOMPARE(card.value("usable").toBool(), usable);
        // The avatar text is made of the upper-cased first letters of the server name's first two
        // words, so "night owls club" gives "NO".
        QCOMPARE(card.value("avatarText").toString(), QStringLiteral("NO"));
        QCOMPARE(card.value("isMember").toBool(), false);
    }

    void inviteCardMembershipAndFailure()
    {
        const QJsonObject invite{{"serverId", "s1"}, {"serverName", "Solo"}};
        const QVariantMap card = invites::cardState(invite, QDateTime::currentDateTimeUtc(), {QJsonObject{{"id", "s1"}}});
        // An invite to a server in the list is shown as one the user is a member of.
        QVERIFY(card.value("isMember").toBool());
        // A one-word server name gives a single letter.
        QCOMPARE(card.value("avatarText").toString(), QStringLiteral("S"));
        // When there is no invite, because the lookup failed, the card is shown as unavailable and
        // cannot be used.
        const QVariantMap failed = invites::cardState(std::nullopt, QDateTime::currentDateTimeUtc(), {});
        QCOMPARE(failed.value("statusKey").toString(), QStringLiteral("social.inviteCard.unavailable"));
        QVERIFY(!failed.value("usable").toBool());
    }
};

QTEST_GUILESS_MAIN(TestConversationRules)
#include "test_conversation_rules.moc"
