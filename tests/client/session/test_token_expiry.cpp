#include "client/session/token_expiry.h"
#include "support/test_tokens.h"

#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

class TestTokenExpiry : public QObject {
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("exp");

        QTest::newRow("whole seconds") << makeJwt(1700000000) << true << 1700000000.0;
        QTest::newRow("fractional") << makeJwt(1700000000.5) << true << 1700000000.5;
        // Payload lengths that need one, two or no '=' of padding.
        for (const QString subject : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")})
            QTest::newRow(qPrintable(QStringLiteral("padding ") + subject)) << makeJwt(7, subject) << true << 7.0;
        // Characters that base64url writes as '-' and '_'.
        QTest::newRow("url alphabet") << makeJwt(42, QStringLiteral("??>>~~\u00ff")) << true << 42.0;
        QTest::newRow("no exp") << makeJwt(std::nullopt) << false << 0.0;
        QTest::newRow("exp as text") << QStringLiteral("h.") + QString::fromLatin1(base64Url(R"({"exp":"1700000000"})")) + QStringLiteral(".s")
                                     << false << 0.0;
        QTest::newRow("payload is an array") << QStringLiteral("h.") + QString::fromLatin1(base64Url("[1700000000]")) + QStringLiteral(".s")
                                             << false << 0.0;
        QTest::newRow("payload not json") << QStringLiteral("h.") + QString::fromLatin1(base64Url("not json")) + QStringLiteral(".s")
                                          << false << 0.0;
        QTest::newRow("payload not base64") << QStringLiteral("h.!!!*.s") << false << 0.0;
        QTest::newRow("single part") << QStringLiteral("opaque-token") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
    }
    void decode()
    {
        QFETCH(QString, token);
        QFETCH(bool, readable);
        QFETCH(double, exp);
        const auto decoded = decodeTokenExpiry(token);
        QCOMPARE(decoded.has_value(), readable);
        if (readable)
            QCOMPARE(*decoded, exp);
    }

    void urlAlphabetIsExercised()
    {
        const QString token = makeJwt(42, QStringLiteral("??>>~~\u00ff"));
        const QString payload = token.section(QLatin1Char('.'), 1, 1);
        QVERIFY(payload.contains(QLatin1Char('-')) || payload.contains(QLatin1Char('_')));
    }

    void expiring_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<double>("minValidity");
        QTest::addColumn<bool>("expiring");

        const double now = 1700000000.25;
        QTest::newRow("exactly at the limit") << makeJwt(now + 60) << 60.0 << true;
        QTest::newRow("just beyond the limit") << makeJwt(now + 60.5) << 60.0 << false;
        QTest::newRow("already expired") << makeJwt(now - 10) << 0.0 << true;
        QTest::newRow("zero validity, still alive") << makeJwt(now + 1) << 0.0 << false;
        QTest::newRow("45 s caller, 30 s left") << makeJwt(now + 30) << 45.0 << true;
        QTest::newRow("no exp is never expiring") << makeJwt(std::nullopt) << 60.0 << false;
        QTest::newRow("garbage is never expiring") << QStringLiteral("a.b.c") << 60.0 << false;
    }
    void expiring()
    {
        QFETCH(QString, token);
        QFETCH(double, minValidity);
        QFETCH(bool, expiring);
        QCOMPARE(isTokenExpiring(token, minValidity, 1700000000.25), expiring);
    }
};

QTEST_GUILESS_MAIN(TestTokenExpiry)
#include "test_token_expiry.moc"
