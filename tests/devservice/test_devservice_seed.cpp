#include "auth/sessions.h"
#include "service_harness.h"

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

// The demo workspace: every seeded user signs in and every seeded server loads whole.
class TestDevserviceSeed : public QObject
{
    Q_OBJECT

private slots:
    void demoWorkspaceLoads()
    {
        Options options;
        options.seed = "demo";
        ServiceHarness harness(options);
        const HttpResult login = harness.request("POST", "/auth/login", QJsonObject{{"identifier", "deniz"}, {"password", options.demoPassword}});
        QCOMPARE(login.status, 200);
        QCOMPARE(harness.request("POST", "/auth/login", QJsonObject{{"identifier", "helper"}, {"password", ""}}).status, 400);

        const QString miraId = harness.service->state().table("users").where([](const QJsonObject &u) {
            return u.value("username").toString() == "mira"; }).first().value("id").toString();
        const HttpResult exchanged = harness.request("POST", "/auth/handoff/exchange", QJsonObject{{"code", issueHandoffCode(*harness.service, miraId)}});
        QCOMPARE(exchanged.status, 200);
        const QString token = tokenOf(exchanged.object());

        const QJsonArray servers = harness.request("GET", "/servers", {}, token).array();
        QCOMPARE(servers.size(), 2);
        for (const QJsonValue &server : servers) {
            const QString base = "/servers/" + server.toObject().value("id").toString();
            for (const char *path : {"", "/channels/categories", "/channels", "/members", "/members/directory?limit=120",
                                     "/read-states", "/roles", "/commands", "/voice-state"})
                QCOMPARE(harness.request("GET", base + path, {}, token).status, 200);
        }
        const QString hq = servers[0].toObject().value("id").toString();
        const QJsonArray readStates = harness.request("GET", "/servers/" + hq + "/read-states", {}, token).array();
        int unread = 0;
        for (const QJsonValue &state : readStates)
            unread += state.toObject().value("unreadCount").toInt();
        QVERIFY(unread > 0);
        QCOMPARE(harness.request("GET", "/friends", {}, token).object().value("incomingRequests").toArray().size(), 1);
        QCOMPARE(harness.request("GET", "/conversations", {}, token).array().size(), 2);
        QVERIFY(harness.request("GET", "/notifications/unread-count", {}, token).object().value("unreadCount").toInt() > 0);
    }
};

QTEST_GUILESS_MAIN(TestDevserviceSeed)
#include "test_devservice_seed.moc"
