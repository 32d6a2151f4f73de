/*
 * Adds development admin routes under /dev/admin, but only when an admin token is configured. Each
 * handler is wrapped so it runs only when the x-admin-token header equals that token; otherwise it
 * answers forbidden. The routes are marked Access::Public, so the token comparison in the wrapper
 * is the check each route applies. The endpoints set a user's platform access, set a member's text
 * mute, list hub connections, and abort a user's hub connections.
 */
#include "admin/admin_routes.h"

#include "core/service.h"
#include "hub/hub.h"
#include "servers/text_mute.h"
#include "users/platform_access.h"

#include <QJsonDocument>
#include <optional>
#include <sodium.h>

namespace mirvane::devservice {

namespace {

bool sameSecret(const QByteArray &given, const QByteArray &expected)
{
    // A length mismatch, such as an empty header, fails before comparing. sodium_memcmp then
    // compares the bytes in time that does not depend on where they differ.
    return given.size() == expected.size() && sodium_memcmp(given.constData(), expected.constData(), size_t(given.size())) == 0;
}

// The boolean member `name` of a JSON object body, if the body is one and has it.
std::optional<bool> booleanMember(const QByteArray &body, const char *name)
{
    // A body that is not a JSON object, a missing member, or a non-boolean value such as 1 all
    // yield nullopt.
    const QJsonValue value = QJsonDocument::fromJson(body).object().value(QLatin1String(name));
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

} // namespace

void registerAdminRoutes(Service &service)
{
    const QByteArray secret = service.options().adminToken.toUtf8();
    // With no token, none of the admin paths are registered at all.
    if (secret.isEmpty())
        return;
    const auto add = [&service, secret](const QString &method, const QString &path, Handler handler) {
        // Copies of the token and handler are captured, so the route keeps working after
        // registerAdminRoutes returns.
        service.router().add(method, QStringLiteral("/dev/admin") + path, [secret, handler](RequestContext &context) {
            if (!sameSecret(context.header("x-admin-token"), secret))
                return errors::forbidden(QStringLiteral("admin.token_invalid"));
            return handler(context);
        }, Access::Public);
    };

    add("POST", "/users/{userId}/platform-access", [&service](RequestContext &context) {
        const auto allowed = booleanMember(context.rawBody, "allowed");
        if (!allowed)
            return errors::badRequest(QStringLiteral("request.invalid"), QStringLiteral("allowed is a boolean."));
        if (!setPlatformAccess(service, context.param("userId"), *allowed))
            return errors::notFound(QStringLiteral("users.not_found"), QStringLiteral("No such user."));
        return Reply::empty();
    });
    add("PUT", "/servers/{serverId}/members/{userId}/text-mute", [&service](RequestContext &context) {
        const auto muted = booleanMember(context.rawBody, "isTextMuted");
        if (!muted)
            return errors::badRequest(QStringLiteral("request.invalid"), QStringLiteral("isTextMuted is a boolean."));
        if (!setMemberTextMute(service, context.param("serverId"), context.param("userId"), *muted))
            return errors::notFound(QStringLiteral("moderation.member_not_found"), QStringLiteral("No such member."));
        return Reply::empty();
    });
    add("GET", "/hub/connections", [&service](RequestContext &context) {
        // The userId query value is passed as given, and may be empty when the query omits it.
        return Reply::json(service.hub().describeConnections(context.queryValue(QStringLiteral("userId"))));
    });
    add("POST", "/hub/users/{userId}/abort", [&service](RequestContext &context) {
        // Returns an empty reply whether or not the user had any connections.
        service.hub().abortUser(context.param("userId"));
        return Reply::empty();
    });
}

} // namespace mirvane::devservice
