// Pure rules of the desktop host: start arguments, content policy, client UI paths,
// the start-up context and its thread.
#include "host/app_context.h"
#include "host/client_ui_files.h"
#include "host/content_policy.h"
#include "host/hidden_argument.h"
#include "host/host_log.h"
#include "host/large_stack_thread.h"

#include <QTest>
#include <QUrl>
#include <pthread.h>

using namespace mirvane::host;

// Each slot checks one host rule or value type against literal inputs with no window involved;
// every `_data` slot feeds the test slot of the same name one row at a time.
class TestHostRules : public QObject {
    Q_OBJECT
private slots:
    // The flag counts only as the exact string "--hidden", anywhere in the list; case variants,
    // "=value" forms, a single dash and surrounding spaces all count as absent, and an empty list
    // gives false.
    void hiddenArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("program only") << QStringList{"/usr/bin/mirvane"} << false;
        QTest::newRow("alone") << QStringList{"/usr/bin/mirvane", "--hidden"} << true;
        QTest::newRow("among others") << QStringList{"mirvane", "mirvane://invite/x", "--hidden", "--verbose"} << true;
        // The first element is not skipped, so a list whose only entry is "--hidden" still asks
        // for a hidden start.
        QTest::newRow("as the program path") << QStringList{"--hidden"} << true;
        QTest::newRow("letter case") << QStringList{"mirvane", "--Hidden", "--HIDDEN"} << false;
        QTest::newRow("with a value") << QStringList{"mirvane", "--hidden=1", "--hidden="} << false;
        QTest::newRow("single dash or padded") << QStringList{"mirvane", "-hidden", " --hidden", "--hidden "} << false;
        QTest::newRow("no arguments") << QStringList{} << false;
    }
    void hiddenArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        QCOMPARE(requestsHiddenStart(arguments), hidden);
    }

    void contentPolicy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("allowed");
        // `normal` and `local` name the second ContentPolicy argument as used in `contentPolicy`;
        // only the rows prefixed "dev:" build the policy in local mode.
        const bool normal = false, local = true;
        QTest::newRow("resource") << "qrc:/Mirvane/Views/assets/icon.svg" << normal << true;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << normal << true;
        // The host must equal the domain or end in "." plus the domain, compared without case,
        // over https on the default or an explicit 443 port; any other port or scheme is refused.
        QTest::newRow("domain") << "https://mirvane.app/a.png" << normal << true;
        QTest::newRow("subdomain") << "https://cdn.mirvane.app/a.png" << normal << true;
        QTest::newRow("deep subdomain, upper case") << "https://A.B.MIRVANE.APP/x" << normal << true;
        QTest::newRow("explicit 443") << "https://files.mirvane.app:443/x" << normal << true;
        QTest::newRow("other port") << "https://files.mirvane.app:8443/x" << normal << false;
        QTest::newRow("plain http on domain") << "http://mirvane.app/a.png" << normal << false;
        QTest::newRow("foreign domain") << "https://example.com/a.png" << normal << false;
        // These rows would pass a plain substring or suffix test on the whole URL, so the match is
        // on the parsed host only and at a dot boundary.
        QTest::newRow("suffix without dot") << "https://evilmirvane.app/a.png" << normal << false;
        QTest::newRow("domain as a prefix") << "https://mirvane.app.example.com/a.png" << normal << false;
        QTest::newRow("domain in user info") << "https://mirvane.app@example.com/a.png" << normal << false;
        QTest::newRow("domain in path") << "https://example.com/mirvane.app" << normal << false;
        // Loopback and localhost are refused when local mode is off, even over https.
        QTest::newRow("loopback") << "http://127.0.0.1:8080/a.png" << normal << false;
        QTest::newRow("localhost https") << "https://localhost/a.png" << normal << false;
        QTest::newRow("file") << "file:///etc/passwd" << normal << false;
        QTest::newRow("ftp") << "ftp://mirvane.app/a.png" << normal << false;
        QTest::newRow("websocket") << "wss://mirvane.app/hubs/chat" << normal << false;
        QTest::newRow("relative") << "a.png" << normal << false;
        QTest::newRow("empty") << "" << normal << false;
        QTest::newRow("dev: loopback http") << "http://127.0.0.1:5000/a.png" << local << true;
        QTest::newRow("dev: localhost") << "http://localhost:5000/a.png" << local << true;
        QTest::newRow("dev: ipv6 loopback") << "http://[::1]:5000/a.png" << local << true;
        QTest::newRow("dev: *.localhost") << "https://api.localhost/a.png" << local << true;
        QTest::newRow("dev: domain still allowed") << "https://cdn.mirvane.app/a.png" << local << true;
        QTest::newRow("dev: foreign still refused") << "http://example.com/a.png" << local << false;
        QTest::newRow("dev: lan address refused") << "http://192.168.1.10/a.png" << local << false;
    }
    void contentPolicy()
    {
        QFETCH(QString, url);
        QFETCH(bool, local);
        QFETCH(bool, allowed);
        const ContentPolicy policy{QStringLiteral("mirvane.app"), local};
        QCOMPARE(policy.allows(QUrl(url)), allowed);
    }

    // An empty domain must match no host at all, not every host or hosts beginning with a dot, so
    // only qrc: resources remain allowed.
    void contentPolicyWithoutDomainAllowsOnlyResources()
    {
        const ContentPolicy policy{QString(), false};
        QVERIFY(policy.allows(QUrl("qrc:/x.png")));
        QVERIFY(!policy.allows(QUrl("https://x.png/")));
        QVERIFY(!policy.allows(QUrl("https://.example/")));
    }

    // Paths resolve under qrc:/Mirvane/Views; query and fragment are dropped, a leading slash is
    // optional, and anything that is not a file in the folder falls back to Root.qml.
    void clientUiPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved");
        const QString root = "qrc:/Mirvane/Views/Root.qml";
        QTest::newRow("root") << "/" << root;
        QTest::newRow("empty") << "" << root;
        QTest::newRow("asset") << "/assets/icon.svg" << "qrc:/Mirvane/Views/assets/icon.svg";
        QTest::newRow("asset without slash") << "assets/icon.svg" << "qrc:/Mirvane/Views/assets/icon.svg";
        QTest::newRow("asset with query") << "/assets/icon.svg?v=2#top" << "qrc:/Mirvane/Views/assets/icon.svg";
        QTest::newRow("view") << "/TitleBar.qml" << "qrc:/Mirvane/Views/TitleBar.qml";
        QTest::newRow("unknown file") << "/index.html" << root;
        QTest::newRow("client route") << "/channels/1234/messages?code=abc" << root;
        QTest::newRow("folder") << "/assets" << root;
        // A path that climbs above the folder is not followed, even when it names a real view, and
        // falls back to the root view.
        QTest::newRow("leaving the folder") << "/../Views/Root.qml" << root;
        QTest::newRow("deep escape") << "/assets/../../../../etc/passwd" << root;
        // Dot segments are collapsed first: "/assets/../assets/./icon.svg" becomes
        // "/assets/icon.svg", which stays inside the folder and is found.
        QTest::newRow("dot segments inside") << "/assets/../assets/./icon.svg" << "qrc:/Mirvane/Views/assets/icon.svg";
    }
    void clientUiPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        // A default ClientUiFiles is used, so every row depends on its default folder and root
        // view.
        QCOMPARE(ClientUiFiles().resolve(path).toString(), resolved);
    }

    // buildAppContext reports failure as an empty optional plus text in the error out-parameter;
    // the second call uses a root view name that does not exist in the resource folder.
    void contextNeedsTheRootView()
    {
        QString error;
        const auto context = buildAppContext(&error);
        QVERIFY2(context.has_value(), qPrintable(error));
        QCOMPARE(context->productName, QStringLiteral("Mirvane"));
        QCOMPARE(context->version, QStringLiteral("0.1.4"));
        QCOMPARE(context->window.label, QStringLiteral("main"));
        QCOMPARE(context->files.rootView(), QUrl("qrc:/Mirvane/Views/Root.qml"));

        // The two-argument ClientUiFiles takes the folder as a ":/" resource path and the root
        // view's file name; the error text must name the missing file.
        const auto broken = buildAppContext(&error, ClientUiFiles(QStringLiteral(":/Mirvane/Views"), QStringLiteral("Missing.qml")));
        QVERIFY(!broken.has_value());
        QVERIFY(error.contains(QLatin1String("Missing.qml")));
    }

    // runOnThreadWithStack returns whether the job ran; the captures are read right after it
    // returns, so the job must have finished by then.
    void contextThreadHasTheRequestedStack()
    {
        // 8 * 1024 * 1024 = 8388608 bytes; the check below uses >= because the system may round
        // the size up.
        constexpr std::size_t requested = 8 * 1024 * 1024;
        std::size_t stack = 0;
        bool otherThread = false;
        // Taken before the call so the job can compare thread ids; pthread_equal is needed because
        // pthread_t is opaque.
        const pthread_t caller = pthread_self();
        QVERIFY(runOnThreadWithStack(requested, [&] {
            otherThread = !pthread_equal(pthread_self(), caller);
            pthread_attr_t attr;
            // If the attributes cannot be read, stack stays 0 and the check below fails, printing
            // that 0.
            if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                pthread_attr_getstacksize(&attr, &stack);
                pthread_attr_destroy(&attr);
            }
        }));
        QVERIFY(otherThread);
        QVERIFY2(stack >= requested, qPrintable(QString::number(stack)));
        // A stack size the system cannot give is reported, and the job does not run.
        bool ran = false;
        // One byte is below any stack size the system will grant, so creating the thread fails and
        // the call returns false.
        QVERIFY(!runOnThreadWithStack(1, [&] { ran = true; }));
        QVERIFY(!ran);
    }

    void hostLogIsSilentByDefault()
    {
        // None of the three levels of this logging category may be enabled without logging rules
        // set.
        QVERIFY(!lcAppLib().isWarningEnabled());
        QVERIFY(!lcAppLib().isCriticalEnabled());
        QVERIFY(!lcAppLib().isDebugEnabled());
    }
};

// A GUI-less main is enough because none of these checks opens a window.
QTEST_GUILESS_MAIN(TestHostRules)
#include "test_host_rules.moc"
