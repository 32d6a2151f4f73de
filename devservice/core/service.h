#pragma once

#include "core/options.h"
#include "core/router.h"
#include "core/state_store.h"
#include "storage/file_storage.h"
#include "voice/voice_rooms.h"

#include <QObject>
#include <memory>

namespace mirvane::devservice {

class Events;
class HttpServer;
class Hub;
class Jwt;

// The whole development service: state, routes, the HTTP server and the hub on one port.
class Service : public QObject
{
    Q_OBJECT
public:
    explicit Service(Options options, QObject *parent = nullptr);
    ~Service() override;

    // Loads (or seeds) the state and listens on 127.0.0.1; false with a reason on failure.
    bool start(QString *error);
    quint16 port() const { return m_port; }
    QString baseUrl() const;

    const Options &options() const { return m_options; }
    StateStore &state() { return *m_state; }
    Router &router() { return m_router; }
    const Jwt &jwt() const { return *m_jwt; }
    Events &events();
    Hub &hub() { return *m_hub; }
    VoiceRooms &voice() { return m_voice; }
    ObjectStore &files() { return *m_files; }

    // Registers a handler under /api.
    void api(const QString &method, const QString &pattern, Handler handler,
             Access access = Access::Signed);
    // The user id of an acceptable bearer token (header or `access_token` query), else empty.
    QString authenticate(const RequestContext &context) const;
    QString userIdForToken(const QString &token) const;
    // The bearer token of a request (header first, then the `access_token` query), unchecked.
    static QString accessTokenOf(const RequestContext &context);

private:
    void ensureSecret();

    Options m_options;
    std::unique_ptr<StateStore> m_state;
    std::unique_ptr<Jwt> m_jwt;
    Router m_router;
    std::unique_ptr<HttpServer> m_http;
    std::unique_ptr<Hub> m_hub;
    VoiceRooms m_voice;
    std::unique_ptr<ObjectStore> m_files;
    quint16 m_port = 0;
};

} // namespace mirvane::devservice
