#pragma once
#include "client/api/rest_client.h"
#include "client/session/secret_store.h"
#include "client/session/session_tokens.h"

#include <QObject>

namespace mirvane {

// The session's pieces wired together once at start: the secret store holding the
// tokens, the token service and the REST client. Await load() before the first view.
class SessionServices final : public QObject {
    Q_OBJECT
public:
    // storage: persistent key-value storage; perRunStorage: the host's per-run storage.
    SessionServices(KeyValueStorage &storage, KeyValueStorage &perRunStorage, QObject *parent = nullptr);

    QCoro::Task<void> load() { return m_secrets.load(); }

    SecretStore &secrets() { return m_secrets; }
    SessionTokens &tokens() { return m_tokens; }
    RestClient &rest() { return m_rest; }

private:
    SecretStore m_secrets;
    SessionTokens m_tokens;
    RestClient m_rest;
};

} // namespace mirvane
