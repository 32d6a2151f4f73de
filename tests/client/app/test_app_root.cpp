/*
 * Tests for how AppRoot starts up: the deep links it takes from the host's start list, from the
 * host's deepLinkOpened events and from the start LinkCodes, how a stored session is restored, and
 * how tray actions are handled. The Fixture wires an AppRoot to in-memory storages and an
 * in-memory host. It also uses a RecordingTransport that logs every request and answers from
 * replies keyed by path, and presence hooks that record each presence applied. Tests inject host
 * events through host.eventBus and watch the effects on the auth store, the toasts and the logged
 * requests. The perRun storage is shared with any second AppRoot built in the same test, and the
 * once-per-run check depends on that.
 */
#include "client/app/app_root.h"
#include "client/app/arrival_flows.h"
#include "client/app/deep_link.h"
#include "client/host/host_protocol.h"
#include "client/i18n/translate.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/api/recording_transport.h"
#include "support/await_task.h"
#include "support/in_memory_host_services.h"
#include "support/test_tokens.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;

namespace {

struct Fixture {
    MemoryKeyValueStorage secrets, storage, perRun;
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    SocialNavigationStore navigation;
    ToastStore toasts;
    testing::RecordingTransport rest;
    ArrivalFlows arrivals{rest, auth, navigation, toasts};
    testing::InMemoryHostServices host;
    QStringList presenceApplied;
    // The first presence hook always reports "online"; the second appends each applied presence to
    // presenceApplied.
    AppRoot root{&host, auth, toasts, arrivals,
                 PresenceHooks{[] { return QStringLiteral("online"); },
                               [this](const QString &presence) { presenceApplied << presence; }},
                 &perRun};

    Fixture()
    {
        // A one-minute lifetime keeps toasts listed while a test inspects them.
        toasts.setLifetimeMs(60000);
        // Any handoff exchange succeeds with tokens a1/r1, which makes the store authenticated.
        rest.replies.insert(QStringLiteral("/auth/handoff/exchange"),
                            ApiReply::success(test::makeAuthReply(QStringLiteral("a1"), QStringLiteral("r1"))));
    }

    int exchanges() const
    {
        // Only exchange requests are counted, so invite joins and other traffic don't change the
        // result.
        return std::count_if(rest.requests.begin(), rest.requests.end(),
                             [](const ApiRequest &r) { return r.path == QLatin1String("/auth/handoff/exchange"); });
    }
};

} // namespace

class TestAppRoot : public QObject {
    Q_OBJECT
private slots:
    void sameHandoffFromStartListAndOpenEventExchangedOnce()
    {
        Fixture f;
        const QStringList links{QStringLiteral("mirvane://auth?code=X")};
        f.host.startLinks = links;
        QVERIFY(test::awaitTask(f.root.start(LinkCodes{})));
        QVERIFY(f.auth.isAuthenticated());
        f.host.eventBus.send(QString(hostproto::deepLinkOpenedEvent), QJsonArray::fromStringList(links));
        f.host.eventBus.send(QString(hostproto::deepLinkOpenedEvent),
                             QJsonArray::fromStringList({QStringLiteral("mirvane://invite/Y")}));
        // Waiting until the Y invite join is the last request shows that both events have been
        // processed, so the single exchange is checked after the duplicate X link was seen.
        QTRY_VERIFY(!f.rest.requests.isEmpty() && f.rest.requests.last().path == QLatin1String("/invites/Y/join"));
        QCOMPARE(f.exchanges(), 1);
    }

    void startCodesAndStoredSession()
    {
        Fixture f;
        // A stored user and access token make a session that start restores.
        f.storage.set(QStringLiteral("user"), QStringLiteral(R"({"id":"u1"})"));
        f.secrets.set(QStringLiteral("accessToken"), QStringLiteral("a0"));
        // No handoff code, only the invite Y, so the one expected request is the invite join and
        // no exchange is made.
        QVERIFY(test::awaitTask(f.root.start(LinkCodes{std::nullopt, QStringLiteral("Y")})));
        QVERIFY(f.auth.isAuthenticated()); // restored before the start codes are taken up
        QTRY_COMPARE(f.rest.requests.size(), 1);
        QCOMPARE(f.rest.requests.first().path, QStringLiteral("/invites/Y/join"));
    }

    void deepLinkServiceFailureShowsToast()
    {
        Fixture f;
        // With no start links from the host, start still completes, and exactly one toast with the
        // deepLinkFailed text must appear.
        f.host.startLinks = std::nullopt;
        QVERIFY(test::awaitTask(f.root.start(LinkCodes{})));
        QCOMPARE(f.toasts.toasts().size(), 1);
        QCOMPARE(f.toasts.toasts().first().toMap().value(QStringLiteral("message")).toString(),
                 i18n::translate(QStringLiteral("app.updater.deepLinkFailed")));
    }

    // The handoff of a start link can take long (slow service, then the invite): tray
    // picks made meanwhile still count.
    void trayActionsCountWhileStartLinkIsHandled_data()
    {
        QTest::addColumn<bool>("fromHost"); // else a start address of a run without the host
        QTest::newRow("start link from the host") << true;
        QTest::newRow("start address") << false;
    }
    void trayActionsCountWhileStartLinkIsHandled()
    {
        QFETCH(bool, fromHost);
        Fixture f;
        // While hold is set the transport keeps replies back until release(), so the exchange
        // stays pending.
        f.rest.hold = true;
        LinkCodes codes;
        if (fromHost)
            f.host.startLinks = QStringList{QStringLiteral("mirvane://auth?code=X")};
        else
            codes.handoffCode = QStringLiteral("X");
        auto start = f.root.start(codes);
        // Once the exchange has been sent and is still held, the tray action is sent; the presence
        // must be applied before release(), which shows the tray is not blocked by the pending
        // start.
        QTRY_COMPARE(f.exchanges(), 1);
        f.host.eventBus.send(QString(hostproto::trayActionEvent),
                             QJsonValue(QJsonObject{{QStringLiteral("kind"), QStringLiteral("setPresence")},
                                                    {QStringLiteral("presence"), QStringLiteral("idle")}}));
        QTRY_COMPARE(f.presenceApplied, QStringList{QStringLiteral("idle")});
        f.rest.release();
        // After release the held start finishes, and the exchange reply authenticates.
        QVERIFY(test::awaitTask(std::move(start)));
        QVERIFY(f.auth.isAuthenticated());
    }

    // A reload of the client UI builds a new root (and new arrival flows) in the same run:
    // the start links, whose handoff code is spent, are not taken up again.
    void startLinksTakenOncePerRun_data()
    {
        QTest::addColumn<bool>("fromHost");
        QTest::newRow("start link from the host") << true;
        QTest::newRow("start address") << false;
    }
    void startLinksTakenOncePerRun()
    {
        QFETCH(bool, fromHost);
        Fixture f;
        f.rest.replies.insert(QStringLiteral("/invites/Y/join"),
                              ApiReply::success(QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")}}));
        LinkCodes codes;
        // One link carries both the handoff code and the invite, and the LinkCodes branch below
        // passes the same two values.
        if (fromHost)
            f.host.startLinks = QStringList{QStringLiteral("mirvane://auth?code=X&invite=Y")};
        else
            codes = LinkCodes{QStringLiteral("X"), QStringLiteral("Y")};
        QVERIFY(test::awaitTask(f.root.start(codes)));
        QCOMPARE(f.exchanges(), 1);
        // The request count after the first start is the baseline that the reloaded root must not
        // add to.
        const qsizetype requests = f.rest.requests.size();

        ArrivalFlows reloadedArrivals{f.rest, f.auth, f.navigation, f.toasts};
        // Empty presence hooks, but the same host, flows' stores and perRun storage as the first
        // root.
        AppRoot reloaded{&f.host, f.auth, f.toasts, reloadedArrivals, {}, &f.perRun};
        QVERIFY(test::awaitTask(reloaded.start(codes)));
        // A short wait gives any queued work from the second start the chance to send requests
        // before the count is compared.
        QTest::qWait(20);
        QCOMPARE(f.rest.requests.size(), requests);
        // Taking the spent code up again would show up as an error toast; none may appear.
        for (const QVariant &toast : f.toasts.toasts())
            QVERIFY(toast.toMap().value(QStringLiteral("type")).toString() != QLatin1String("error"));

        // Links opened later still work in the reloaded UI.
        f.host.eventBus.send(QString(hostproto::deepLinkOpenedEvent),
                             QJsonArray::fromStringList({QStringLiteral("mirvane://invite/Z")}));
        QTRY_COMPARE(f.rest.requests.last().path, QStringLiteral("/invites/Z/join"));
    }

    void trayActions()
    {
        Fixture f;
        // Already authenticated before start, so logout has a session to end.
        f.auth.setAuth(QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}}, QStringLiteral("a"), QStringLiteral("r"));
        QVERIFY(test::awaitTask(f.root.start(LinkCodes{})));
        const auto tray = [&](QJsonObject payload) { f.host.eventBus.send(QString(hostproto::trayActionEvent), QJsonValue(payload)); };
        tray({{QStringLiteral("kind"), QStringLiteral("setPresence")}, {QStringLiteral("presence"), QStringLiteral("dnd")}});
        tray({{QStringLiteral("kind"), QStringLiteral("setPresence")}, {QStringLiteral("presence"), QStringLiteral("away")}});
        // An unrecognised kind, sent between the presence picks and logout.
        tray({{QStringLiteral("kind"), QStringLiteral("reboot")}});
        tray({{QStringLiteral("kind"), QStringLiteral("logout")}});
        QTRY_VERIFY(!f.auth.isAuthenticated());
        // Only dnd reaches the presence hook; away is not applied, and neither reboot nor logout
        // adds a presence.
        QCOMPARE(f.presenceApplied, QStringList{QStringLiteral("dnd")});
    }
};

// The moc include below is needed because TestAppRoot declares Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestAppRoot)
#include "test_app_root.moc"
