/*
 * Table-driven checks of parseDeepLink, which reads optional handoff and invite codes from an app
 * link, and of firstActionableLink, which picks the first link in a list that yields any code.
 * Rows cover case-insensitive scheme and host, percent-decoding, trimming, doubled slashes, and
 * rejection of other hosts, other schemes and plain text.
 */
#include "client/app/deep_link.h"

#include <QTest>

using namespace mirvane;

class TestDeepLink : public QObject {
    Q_OBJECT
private slots:
    void parses_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("handoff"); // empty: missing
        QTest::addColumn<QString>("invite");

        QTest::newRow("auth with both") << "mirvane://auth?code=h1&invite=i1" << "h1" << "i1";
        QTest::newRow("auth code only") << "mirvane://auth?code=h1" << "h1" << "";
        QTest::newRow("auth invite only") << "mirvane://auth?invite=i1" << "" << "i1";
        QTest::newRow("upper-case scheme and host") << "MIRVANE://AUTH?code=x" << "x" << "";
        // "%20h1%20" decodes to " h1 " and is trimmed to "h1"; an invite of a single space trims
        // to nothing and is reported missing.
        QTest::newRow("codes trimmed") << "mirvane://auth?code=%20h1%20&invite=%20" << "h1" << "";
        // Decoding happens after the query is split, so %26 becomes a literal & inside the code
        // and %2B a plus, giving a+b&c.
        QTest::newRow("encoded code") << "mirvane://auth?code=a%2Bb%26c" << "a+b&c" << "";
        QTest::newRow("invite path") << "mirvane://invite/abc" << "" << "abc";
        QTest::newRow("invite double slash") << "mirvane://invite//abc" << "" << "abc";
        // Host matching ignores case, but the code keeps its own case.
        QTest::newRow("invite mixed-case host") << "mirvane://Invite/AbC" << "" << "AbC";
        QTest::newRow("invite without code") << "mirvane://invite/" << "" << "";
        QTest::newRow("invite blank code") << "mirvane://invite/%20%20" << "" << "";
        QTest::newRow("other host") << "mirvane://other/abc" << "" << "";
        QTest::newRow("other scheme") << "https://auth?code=x" << "" << "";
        QTest::newRow("not an address") << "just some text" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void parses()
    {
        QFETCH(QString, link);
        QFETCH(QString, handoff);
        QFETCH(QString, invite);
        const LinkCodes codes = parseDeepLink(link);
        QCOMPARE(codes.handoffCode.value_or(QString()), handoff);
        QCOMPARE(codes.inviteCode.value_or(QString()), invite);
        // A code that is present is never empty, which is why blank rows read as missing.
        QVERIFY(!codes.handoffCode || !codes.handoffCode->isEmpty());
        QVERIFY(!codes.inviteCode || !codes.inviteCode->isEmpty());
    }

    void firstActionableLinkWins()
    {
        const LinkCodes codes = firstActionableLink({QStringLiteral("mirvane://other/x"), QStringLiteral("mirvane://invite/"),
                                                     QStringLiteral("mirvane://invite/first"),
                                                     QStringLiteral("mirvane://auth?code=second")});
        // Links yielding no code are skipped, and the later auth link is not merged in, so
        // handoffCode stays missing.
        QCOMPARE(codes.inviteCode, std::optional<QString>(QStringLiteral("first")));
        QVERIFY(!codes.handoffCode);
        QVERIFY(firstActionableLink({}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDeepLink)
#include "test_deep_link.moc"
