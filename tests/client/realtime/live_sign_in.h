#pragma once
// The first steps of a live test's client: signed in to the development service as a demo
// user, with the user's servers listed.
#include "client/api/json_read.h"
#include "client/api/rest_client.h"
#include "client/api/server_api.h"
#include "client/realtime/live_service.h"
#include "client/state/auth_store.h"
#include "client/state/workspace_store.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

namespace mirvane::test {

inline void signInLive(LiveService &live, const QString &username, SessionFixture &session, AuthStore &auth,
                       RestClient &rest, WorkspaceStore &workspace)
{
    const QJsonObject reply = live.signIn(username);
    session.session.storeSession(reply);
    auth.setAuth(reply.value(QStringLiteral("user")).toObject(), reply.value(QStringLiteral("accessToken")).toString(),
                 reply.value(QStringLiteral("refreshToken")).toString());
    const ApiReply servers = *awaitTask(serverApi::getAll(rest));
    workspace.setServers(json::objects(servers.body));
}

} // namespace mirvane::test
