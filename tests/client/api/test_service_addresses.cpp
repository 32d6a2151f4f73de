/*
 * Checks how ServiceAddresses::resolve treats a base URL override. https is taken for any host,
 * while http is taken only for localhost and loopback addresses, which also mark local
 * development. Anything else falls back to the defaults. A taken override loses its trailing
 * slash, and the API and hub URLs are always the base plus a fixed suffix.
 */
#include "client/api/service_addresses.h"

#include <QTest>

using namespace mirvane;

class TestServiceAddresses : public QObject {
    Q_OBJECT
private slots:
    void overrides_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("local");
        QTest::newRow("https anywhere") << "https://staging.example.org/" << true << false;
        QTest::newRow("http on localhost") << "http://localhost:5080" << true << true;
        QTest::newRow("http on loopback ip") << "http://127.0.0.1:5080" << true << true;
        QTest::newRow("http on ipv6 loopback") << "http://[::1]:5080" << true << true;
        QTest::newRow("http elsewhere refused") << "http://example.org" << false << false;
        QTest::newRow("other scheme refused") << "ftp://localhost" << false << false;
        QTest::newRow("garbage refused") << "not a url" << false << false;
    }
    void overrides()
    {
        QFETCH(QString, override);
        QFETCH(bool, taken);
        QFETCH(bool, local);
        // Resolving with empty inputs gives the defaults that every refused override must match.
        const ServiceAddresses defaults = ServiceAddresses::resolve({}, {});
        const ServiceAddresses a = ServiceAddresses::resolve(override, {});
        if (taken) {
            QVERIFY(!a.serviceBaseUrl.endsWith(QLatin1Char('/')));
            // The stored base is a prefix of the override and has no trailing '/', so a taken
            // override is kept apart from its final slash.
            QVERIFY(override.startsWith(a.serviceBaseUrl));
        } else {
            QCOMPARE(a.serviceBaseUrl, defaults.serviceBaseUrl);
        }
        QCOMPARE(a.localDevelopment, local);
        QCOMPARE(a.apiBase(), a.serviceBaseUrl + QStringLiteral("/api"));
        QCOMPARE(a.hubUrl(), a.serviceBaseUrl + QStringLiteral("/hubs/chat"));
    }
};

QTEST_GUILESS_MAIN(TestServiceAddresses)
#include "test_service_addresses.moc"
