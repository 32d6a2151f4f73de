#pragma once
// The hub service under test, signed in as a demo user of the live development service, with
// the ids of her demo workspace.
#include "client/api/rest_client.h"
#include "client/realtime/hub_service.h"
#include "client/state/hub_status_store.h"
#include "live_service.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

namespace mirvane::test {
namespace livehub {

inline QString text(const QJsonValue &value, const char *key)
{
    return value.toObject().value(QLatin1String(key)).toString();
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace livehub

// Mira signed in to the live service, with the hub service under test and the ids of her demo
// workspace: two servers, two text channels of the first, a conversation.
struct LiveRig {
    LiveService &live;
    SessionFixture session;
    RestClient rest;
    HubStatusStore store;
    HubService hub;
    QJsonObject auth;
    QString me, server1, server2, channelA, channelB, conversation;
    QStringList statuses;

    static HubServiceOptions optionsFor(const LiveService &live, const std::function<void(HubServiceOptions &)> &adjust)
    {
        HubServiceOptions options;
        options.connection.url = QUrl(live.hubUrl());
        using namespace std::chrono_literals;
        // Short delays unless a test asks for the real ones.
        options.connection.reconnectDelays = {0ms, 200ms, 400ms, 600ms, 800ms};
        if (adjust)
            adjust(options);
        return options;
    }

    explicit LiveRig(LiveService &service, bool signIn = true, const std::function<void(HubServiceOptions &)> &adjust = {})
        : live(service)
        , session(service.apiBase())
        , rest(session.session, service.apiBase())
        , hub(session.session, rest, store, optionsFor(service, adjust))
    {
        auth = live.signIn(QStringLiteral("mira"));
        me = livehub::text(auth.value(QStringLiteral("user")), "id");
        if (signIn)
            session.session.storeSession(auth);
        const QString token = auth.value(QStringLiteral("accessToken")).toString();
        const QJsonArray servers = live.request("GET", QStringLiteral("/api/servers"), {}, token).array();
        server1 = livehub::text(servers.at(0), "id");
        server2 = livehub::text(servers.at(1), "id");
        QStringList texts;
        for (const QJsonValue &channel : live.request("GET", QStringLiteral("/api/servers/%1/channels").arg(server1), {}, token).array())
            if (livehub::text(channel, "type") == QLatin1String("text"))
                texts << livehub::text(channel, "id");
        channelA = texts.value(0);
        channelB = texts.value(1);
        conversation = livehub::text(live.request("GET", QStringLiteral("/api/conversations"), {}, token).array().at(0), "id");
        QObject::connect(&store, &HubStatusStore::statusChanged, [this] { statuses << store.status(); });
    }
    ~LiveRig() { awaitTask(hub.stopSignalR()); }

    bool start() { return awaitTask(hub.startSignalR(), 10000); }
    QStringList groups() { return live.groups(me); }
    QStringList calls() { return live.calls(me); }
};


} // namespace mirvane::test
