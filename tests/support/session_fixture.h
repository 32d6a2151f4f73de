#pragma once
// A session over memory storage, talking to a scripted server on loopback, with
// hooks that count hub restarts, hub stops and client UI reloads.
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "support/fake_http_server.h"
#include "support/test_tokens.h"

namespace mirvane::test {

struct SessionFixture {
    FakeHttpServer server;
    MemoryKeyValueStorage secrets;
    MemoryKeyValueStorage storage;
    MemoryKeyValueStorage perRun;
    QString apiBase;
    SessionTokens session;
    int restarts = 0;
    int stops = 0;
    int reloads = 0;

    // apiBaseOverride: talk to another address than the scripted server.
    explicit SessionFixture(const QString &apiBaseOverride = {})
        : apiBase(apiBaseOverride.isEmpty() ? server.baseUrl() + QStringLiteral("/api") : apiBaseOverride),
          session(secrets, storage, perRun, apiBase)
    {
        SessionHooks hooks;
        hooks.restartRealtime = [this]() -> QCoro::Task<void> {
            ++restarts;
            co_return;
        };
        hooks.stopRealtime = [this]() -> QCoro::Task<void> {
            ++stops;
            co_return;
        };
        hooks.reloadClientUi = [this] { ++reloads; };
        session.setHooks(hooks);
    }

    void signIn(const QString &access, const QString &refresh = QStringLiteral("refresh-1"))
    {
        session.storeSession(makeAuthReply(access, refresh));
    }

    bool sessionStored() const
    {
        return secrets.get(QStringLiteral("accessToken")) && secrets.get(QStringLiteral("refreshToken")) &&
               storage.get(QStringLiteral("user"));
    }
};

// An address where nothing listens any more.
inline QString deadApiBase()
{
    FakeHttpServer gone;
    return gone.baseUrl() + QStringLiteral("/api");
}

} // namespace mirvane::test
