/*
 * Serves the signed-in user's own record. GET returns it, and PATCH applies optional changes to
 * display name, presence and the direct-message setting, stores them and broadcasts what changed.
 */
#include "users/user_routes.h"

#include "core/body_reader.h"
#include "core/service.h"
#include "users/presence.h"
#include "users/user_records.h"

namespace mirvane::devservice {

namespace {

Reply updateMe(Service &service, RequestContext &context)
{
    BodyReader body(context.body);
    const auto displayName = body.optionalText("displayName");
    const auto status = body.optionalText("status");
    const bool hasDmSetting = body.has("allowDirectMessagesFromNonFriends");
    const bool allowDms = body.boolean("allowDirectMessagesFromNonFriends", true);
    // Every field is read before any check, so a malformed body fails as a whole before the user
    // row is touched.
    if (body.failed())
        return body.error();

    QJsonObject user = findUser(service, context.userId);
    if (displayName) {
        const QString name = displayName->trimmed();
        // The trimmed name must have 1 to 64 characters: "  Ann  " is stored as "Ann", and a name
        // of only spaces is refused.
        if (name.isEmpty() || name.size() > 64)
            return errors::badRequest(QStringLiteral("users.display_name_invalid"),
                                      QStringLiteral("The display name needs 1 to 64 characters."));
        user.insert("displayName", name);
    }
    if (status) {
        // Only the four known values come through normalization unchanged, so anything else, such
        // as "away", is refused.
        if (normalizedPresence(*status) != *status)
            return errors::badRequest(QStringLiteral("users.status_invalid"), QStringLiteral("Unknown presence."));
        user.insert("status", *status);
    }
    if (hasDmSetting)
        user.insert("allowDirectMessagesFromNonFriends", allowDms);
    // Nothing is stored until every check has passed, so a refused field leaves the row as it was.
    service.state().table(QStringLiteral("users")).put(user);
    service.state().changed();

    // Broadcasts come only after the row is stored and only for fields that were sent. A change to
    // the DM setting alone broadcasts nothing.
    if (status)
        broadcastPresence(service, context.userId);
    if (displayName)
        broadcastProfile(service, context.userId);
    return Reply::json(selfUserRecord(user));
}

} // namespace

void registerProfileRoutes(Service &service);

void registerUserRoutes(Service &service)
{
    registerProfileRoutes(service);
    service.api("GET", "/users/me", [&service](RequestContext &context) {
        return Reply::json(selfUserRecord(findUser(service, context.userId)));
    });
    service.api("PATCH", "/users/me", [&service](RequestContext &context) {
        return updateMe(service, context);
    });
}

} // namespace mirvane::devservice
