#include "core/service.h"

#include "admin/admin_routes.h"
#include "auth/auth_routes.h"
#include "auth/jwt.h"
#include "core/clock.h"
#include "core/http_server.h"
#include "hub/hub.h"
#include "hub/hub_methods.h"
#include "seed/demo_seed.h"
#include "servers/server_routes.h"
#include "social/social_routes.h"
#include "messages/message_routes.h"
#include "updates/update_feed.h"
#include "users/user_routes.h"
#include "voice/media_webhooks.h"
#include "voice/voice_events.h"

#include <QHostAddress>
#include <QTcpServer>

namespace mirvane::devservice {

Service::Service(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_state(std::make_unique<StateStore>(m_options.dataFile))
    , m_files(std::make_unique<ObjectStore>(m_options.dataFile.isEmpty() ? QString() : m_options.dataFile + QStringLiteral(".objects")))
{
}

Service::~Service() = default;

Events &Service::events()
{
    // m_hub is created in start, so this is valid only after start has run.
    return *m_hub;
}

void Service::api(const QString &method, const QString &pattern, Handler handler, Access access)
{
    m_router.add(method, QStringLiteral("/api") + pattern, std::move(handler), access);
}

bool Service::start(QString *error)
{
    if (!m_state->load(error))
        return false;
    // The secret has to exist before the hub and routes are set up, since every token check uses
    // m_jwt.
    ensureSecret();

    // m_hub is set before any register call runs, so events() and hub() already work during
    // registration.
    m_hub = std::make_unique<Hub>(*this);
    registerAuthRoutes(*this);
    registerUserRoutes(*this);
    registerServerRoutes(*this);
    registerMessageRoutes(*this);
    registerSocialRoutes(*this);
    registerVoiceRoutes(*this);
    registerMediaWebhook(*this);
    registerStorageRoutes(*this);
    registerUpdateRoutes(*this);
    m_hub->registerRoutes();
    registerHubMethods(*this);
    registerAdminRoutes(*this);

    // Seeding runs only when the users table is empty, so a loaded state that has users is never
    // seeded again.
    if (m_options.seed == QLatin1String("demo") && m_state->table(QStringLiteral("users")).size() == 0)
        seedDemo(*this);

    m_http = std::make_unique<HttpServer>(m_router, m_options.maxBodyBytes,
                                          m_options.storageLimitBytes + 64 * 1024);
    m_http->setAuthenticator([this](const RequestContext &context) { return authenticate(context); });
    m_http->setWebSocketPath(QStringLiteral("/hubs/chat"));
    m_hub->attach(*m_http);

    // Parented to the HTTP server, so it is deleted along with it.
    auto *tcp = new QTcpServer(m_http.get());
    // Port 0 lets the system choose; the port actually bound is read back into m_port below.
    if (!tcp->listen(QHostAddress::LocalHost, m_options.port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(m_options.port).arg(tcp->errorString());
        return false;
    }
    m_http->bind(tcp);
    m_port = tcp->serverPort();
    // The state, including any newly generated secret, is written once before start reports
    // success. A failed write fails start, and without a file path saveNow simply returns true.
    return m_state->saveNow(error);
}

QString Service::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void Service::ensureSecret()
{
    QString secret = m_options.jwtSecret;
    if (secret.isEmpty()) {
        // Without --jwt-secret, the secret kept in settings is reused so tokens survive a restart.
        // Only when none is stored is a new one generated and stored.
        secret = m_state->settings().value(QStringLiteral("jwtSecret")).toString();
        if (secret.isEmpty()) {
            secret = randomToken(48);
            m_state->setSetting(QStringLiteral("jwtSecret"), secret);
        }
    }
    m_jwt = std::make_unique<Jwt>(secret.toUtf8());
}

QString Service::accessTokenOf(const RequestContext &context)
{
    const QByteArray header = context.header("authorization");
    // Only these two spellings of the scheme are accepted; mid(7) drops the seven bytes of "Bearer
    // ".
    if (header.startsWith("Bearer ") || header.startsWith("bearer "))
        return QString::fromLatin1(header.mid(7)).trimmed();
    // The query value is used only when the header carries no bearer token, including a header
    // with another scheme.
    if (context.hasQuery(QStringLiteral("access_token")))
        return context.queryValue(QStringLiteral("access_token"));
    return {};
}

QString Service::authenticate(const RequestContext &context) const
{
    return userIdForToken(accessTokenOf(context));
}

QString Service::userIdForToken(const QString &token) const
{
    if (token.isEmpty())
        return {};
    // A null result from verify, checked against the current time in seconds, means the token is
    // refused.
    const auto claims = m_jwt->verify(token, nowSeconds());
    if (!claims)
        return {};
    const QString userId = claims->value(QStringLiteral("sub")).toString();
    const QJsonObject user = m_state->table(QStringLiteral("users")).get(userId);
    // A token whose user has been deleted or is platform-banned is refused, even while its
    // signature and expiry are valid.
    if (user.isEmpty() || user.value(QStringLiteral("isPlatformBanned")).toBool())
        return {};
    return userId;
}

} // namespace mirvane::devservice
