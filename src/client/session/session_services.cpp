/*
 * Wires the secret store, keyed by the two token names, into the token service and that into the
 * REST client.
 */
#include "client/session/session_services.h"

namespace mirvane {

SessionServices::SessionServices(KeyValueStorage &storage, KeyValueStorage &perRunStorage, QObject *parent)
    : QObject(parent),
      m_secrets({QString::fromLatin1(session_keys::accessToken), QString::fromLatin1(session_keys::refreshToken)}),
      m_tokens(m_secrets, storage, perRunStorage), m_rest(m_tokens)
{
}

} // namespace mirvane
