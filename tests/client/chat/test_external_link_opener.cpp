// The external-link hand-off: the client's opener through the bridge to the host's
// open_external_url (with a recording browser), and without the host.
#include "client/chat/external_link_opener.h"
#include "client/host/host_protocol.h"
#include "client/i18n/translate.h"
#include "client/state/link_open_request_store.h"
#include "client/state/toast_store.h"
#include "host/links/external_url_command.h"
#include "support/await_task.h"
#include "support/in_memory_host_services.h"

#include <QTest>

using namespace mirvane;

namespace {
// Refusal text shared by the host-command rows and the no-host opener slot, so both paths are held
// to the same message for a scheme other than http or https.
const QString onlyWebLinks = QStringLiteral("Yalnızca http veya https bağlantıları açılabilir.");
} // namespace

// QtTest runs the private slots in declaration order and pairs each slot ending in _data with the
// slot of the same name, which then runs once per row.
class TestExternalLinkOpener : public QObject {
    Q_OBJECT
private slots:
    void hostCommandChecksTheAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("launcherWorks");
        QTest::addColumn<QString>("error"); // empty: opened
        QTest::addColumn<QString>("launched");
        QTest::newRow("https") << "https://mirvane.app/blog" << true << "" << "https://mirvane.app/blog";
        QTest::newRow("scheme in capitals") << "HTTP://Example.com/a" << true << "" << "http://example.com/a";
        QTest::newRow("dot segments normalised") << "https://example.com/a/../b" << true << ""
                                                 << "https://example.com/b";
        QTest::newRow("mailto") << "mailto:someone@example.com" << true << onlyWebLinks << "";
        QTest::newRow("file") << "file:///etc/passwd" << true << onlyWebLinks << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << true << onlyWebLinks << "";
        // An address without a scheme, and the empty string, get the invalid-address message
        // rather than the scheme refusal, so the two failures stay distinguishable.
        QTest::newRow("relative") << "/just/a/path" << true << "Geçersiz bağlantı." << "";
        QTest::newRow("empty") << "" << true << "Geçersiz bağlantı." << "";
        // The launcher is reached with the address but returns false, so this row expects both an
        // error and a recorded launch.
        QTest::newRow("browser missing") << "https://example.com" << false << "Varsayılan tarayıcı başlatılamadı."
                                         << "https://example.com";
    }
    void hostCommandChecksTheAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, launcherWorks);
        QFETCH(QString, error);
        QFETCH(QString, launched);
        QStringList started;
        // The launcher records the normalised address as a string and answers with the row's
        // launcherWorks, standing in for the real browser.
        const CommandResult result = openExternalUrlCommand(url, [&](const QUrl &address) {
            started << address.toString();
            return launcherWorks;
        });
        // value_or(QString()) lets an absent error compare equal to the empty expectation used by
        // the successful rows.
        QCOMPARE(result.error.value_or(QString()), error);
        QCOMPARE(started, launched.isEmpty() ? QStringList() : QStringList{launched});
        // A successful command carries no payload; its value is a null JSON value.
        if (result.ok())
            QVERIFY(result.value.isNull());
    }

    // Open through the desktop host: the request clears once the browser has the address;
    // a refusal keeps it (the dialog stays) and shows the one error toast.
    void opensThroughTheHost()
    {
        // The in-memory host routes the openExternalUrl command to the real host command. The
        // launcher captures browserWorks by reference, so flipping it below changes the next run
        // without registering the handler again.
        testing::InMemoryHostServices host;
        QStringList started;
        bool browserWorks = true;
        host.commandBridge.setTaskHandler(QString(hostproto::openExternalUrl), [&](QJsonObject args)
                                              -> QCoro::Task<CommandResult> {
            co_return openExternalUrlCommand(args.value(QStringLiteral("url")).toString(), [&](const QUrl &url) {
                started << url.toString();
                return browserWorks;
            });
        });
        LinkOpenRequestStore requests;
        ToastStore toasts;
        // The opener gets the host and an empty launcher function, so the browser can only be
        // reached through the command bridge.
        ExternalLinkOpener opener({requests, toasts, &host, {}});

        QVERIFY(requests.requestLinkOpen(QStringLiteral("https://www.mirvane.app/x"), QStringLiteral("Blog")));
        // openPendingLink resolves to true once the host reports success; awaitTask wraps that
        // result in an optional.
        QCOMPARE(test::awaitTask(opener.openPendingLink()), std::optional<bool>(true));
        QCOMPARE(started, QStringList{QStringLiteral("https://www.mirvane.app/x")});
        QVERIFY(!requests.hasPendingLink());
        QVERIFY(toasts.toasts().isEmpty());
        QVERIFY(!opener.opening());

        // With the launcher failing, the host command returns an error. The opener reports false,
        // keeps the pending request and shows a single toast whose text is the client's own
        // translated message, not the host's.
        browserWorks = false;
        QVERIFY(requests.requestLinkOpen(QStringLiteral("https://example.com/y")));
        QCOMPARE(test::awaitTask(opener.openPendingLink()), std::optional<bool>(false));
        QVERIFY(requests.hasPendingLink());
        QCOMPARE(toasts.toasts().size(), 1);
        QCOMPARE(toasts.toasts().first().toMap().value(QStringLiteral("message")).toString(),
                 i18n::translate(QStringLiteral("externalLink.error.openFailed")));
        QVERIFY(!opener.opening());
    }

    // Only http and https become a request for the confirmation; every other scheme is
    // refused with the one error toast and nothing waits in the dialog.
    void requestsTakeOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("taken");
        QTest::newRow("https") << "https://mirvane.app/blog" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("capital scheme") << "HTTPS://Example.com" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("ftp") << "ftp://example.com/f" << false;
        QTest::newRow("own scheme") << "mirvane://invite/abc" << false;
        // A web scheme with no host is refused like a foreign scheme.
        QTest::newRow("no host") << "https:" << false;
        QTest::newRow("relative") << "/a/b" << false;
    }
    void requestsTakeOnlyWebLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, taken);
        // The language is pinned so the refusal toast can be compared with a literal English
        // sentence.
        i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US")));
        LinkOpenRequestStore requests;
        ToastStore toasts;
        // The opener is built over the same stores, although this slot only calls the store; a
        // refused request is still expected to add exactly one toast.
        ExternalLinkOpener opener({requests, toasts, nullptr, [](const QUrl &) { return true; }});
        QCOMPARE(requests.requestLinkOpen(url, QStringLiteral("Title")), taken);
        QCOMPARE(requests.hasPendingLink(), taken);
        QCOMPARE(toasts.toasts().size(), taken ? 0 : 1);
        if (!taken)
            QCOMPARE(toasts.toasts().first().toMap().value(QStringLiteral("message")).toString(),
                     QStringLiteral("The link could not be opened."));
    }

    // Without a host the opener uses its launcher directly. openExternalUrl resolves to an
    // optional error, which awaitTask wraps again, so a refused mailto address yields the refusal
    // text and the launcher stays unused.
    void opensWithoutTheHostAndRefusesOtherSchemes()
    {
        LinkOpenRequestStore requests;
        ToastStore toasts;
        QList<QUrl> opened;
        ExternalLinkOpener opener({requests, toasts, nullptr, [&](const QUrl &url) {
                                       opened << url;
                                       return true;
                                   }});
        QCOMPARE(test::awaitTask(opener.openExternalUrl(QStringLiteral("mailto:a@b.c"))),
                 std::optional<std::optional<QString>>(onlyWebLinks));
        QVERIFY(opened.isEmpty());
        QVERIFY(requests.requestLinkOpen(QStringLiteral("http://example.com")));
        QCOMPARE(test::awaitTask(opener.openPendingLink()), std::optional<bool>(true));
        // The launcher receives a QUrl equal to the parsed pending address, and a successful open
        // clears the pending request.
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://example.com"))});
        QVERIFY(!requests.hasPendingLink());
    }
};

// Only a core application is created, since nothing in these slots needs GUI classes.
QTEST_GUILESS_MAIN(TestExternalLinkOpener)
#include "test_external_link_opener.moc"
