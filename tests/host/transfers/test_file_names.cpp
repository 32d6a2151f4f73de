/*
 * Table-driven checks of three transfer helpers. The first is sanitizeFileName, which maps an
 * offered name to one that can be saved. The second is targetPathToString, which decodes raw path
 * bytes. The third checks whether the client from buildLocalAwareHttpClient accepts unverified
 * certificates. Each _data slot fills rows that QTest feeds one at a time into the slot of the
 * same name through QFETCH.
 */
#include "host/transfers/file_names.h"
#include "host/transfers/local_aware_http.h"

#include <QTest>

using namespace mirvane::host;

class TestFileNames : public QObject {
    Q_OBJECT
private slots:
    // The rows fix these rules: outer whitespace is trimmed, each reserved character becomes '_',
    // leading dots and hyphens are removed, and control characters are dropped. A name left empty
    // gets a fixed default, and a reserved device stem gets a '_' prefix.
    void sanitize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("offered");
        QTest::newRow("plain") << "report.pdf" << "report.pdf";
        QTest::newRow("colon and surrounding spaces") << "  report:final.pdf \t" << "report_final.pdf";
        QTest::newRow("every replaced character") << "a\"*/:<>?\\|b" << "a_________b";
        // The slashes become '_' first, giving ".._.._x"; stripping the leading dots then leaves
        // "_.._x".
        QTest::newRow("path climbing") << "../../x" << "_.._x";
        QTest::newRow("leading dots") << "..hidden" << "hidden";
        // Leading hyphens and dots go, and so does the trailing dot, so "-.-name-." ends as
        // "name-".
        QTest::newRow("leading hyphens and dots") << "-.-name-." << "name-";
        // 0x01, DEL (0x7F) and the C1 control U+009F are all dropped.
        QTest::newRow("control characters dropped") << QString("a\x01" "b\x7f" "c") + QChar(0x9F) << "abc";
        QTest::newRow("empty") << "" << "mirvane-ek";
        QTest::newRow("only dots") << "..." << "mirvane-ek";
        QTest::newRow("only spaces") << "   " << "mirvane-ek";
        QTest::newRow("all invalid") << "\x01\x02\x03" << "mirvane-ek";
        QTest::newRow("reserved stem") << "CON.txt" << "_CON.txt";
        QTest::newRow("reserved stem in lower case") << "con.txt" << "_con.txt";
        QTest::newRow("reserved without extension") << "nul" << "_nul";
        QTest::newRow("LPT9") << "LPT9.log" << "_LPT9.log";
        // Only a single digit from 1 to 9 after LPT or COM counts as reserved, so "lpt10" and
        // "COM0" pass unchanged.
        QTest::newRow("lpt10 is not reserved") << "lpt10.log" << "lpt10.log";
        QTest::newRow("COM0 is not reserved") << "COM0" << "COM0";
        // The stem is taken before the last dot, so here it is "CON.tar", which is not reserved.
        QTest::newRow("stem before the last dot") << "CON.tar.gz" << "CON.tar.gz";
        // The first letter is Cyrillic U+0421, so the name only looks like CON and stays as it is.
        QTest::newRow("non-ASCII look-alike") << QString("CON").replace(0, 1, QChar(0x0421)) + ".txt"
                                              << QString("CON").replace(0, 1, QChar(0x0421)) + ".txt";
        QTest::newRow("emoji kept whole") << "\U0001F600.png" << "\U0001F600.png";
        QTest::newRow("no length limit") << QString(300, 'a') << QString(300, 'a');
    }
    void sanitize()
    {
        QFETCH(QString, name);
        QFETCH(QString, offered);
        QCOMPARE(sanitizeFileName(name), offered);
    }

    void pathBytesAsText()
    {
        QCOMPARE(targetPathToString(QByteArray("/home/ayşe/dosya.txt")), QStringLiteral("/home/ayşe/dosya.txt"));
        // The invalid UTF-8 byte 0xFF becomes U+FFFD, and the rest of the path decodes normally.
        QCOMPARE(targetPathToString(QByteArray("/tmp/a\xff" "b")), QStringLiteral("/tmp/a\uFFFDb"));
    }

    void selfSignedOnlyForLocalHostsWithTheSetting_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("relaxed");
        QTest::newRow("localhost any port") << "https://localhost:8443/f" << true << true;
        QTest::newRow("ipv6 loopback") << "https://[::1]/f" << true << true;
        QTest::newRow("docker host") << "https://host.docker.internal/f" << true << true;
        QTest::newRow("setting off") << "https://localhost/f" << false << false;
        QTest::newRow("other host") << "https://files.example.org/f" << true << false;
        QTest::newRow("plain http") << "http://localhost/f" << true << false;
        QTest::newRow("another loopback address") << "https://127.0.0.2/f" << true << false;
    }
    void selfSignedOnlyForLocalHostsWithTheSetting()
    {
        QFETCH(QString, url);
        QFETCH(bool, setting);
        QFETCH(bool, relaxed);
        // A client is expected in every row; only its certificate policy differs.
        const auto client = buildLocalAwareHttpClient(QUrl(url), TransferSettings{setting});
        QVERIFY(client);
        QCOMPARE(client->acceptsUnverifiedCertificates(), relaxed);
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "test_file_names.moc"
