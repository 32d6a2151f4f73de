/*
 * Registers the media routes of a server: icon and background images, plus custom emoji listing,
 * creation, rename and removal. Each image takes two calls: an upload-session request, then a
 * complete or create request naming the stored objectKey. That key is accepted only if
 * uploadedObject finds it for this user and kind, with a scopeId equal to this server. Icon and
 * background share one route set built per kind and gated by ManageServerSettings, while emoji
 * changes need ManageCustomEmoji. Each change is written to the servers or emojis table and
 * announced to the server as ServerUpdated.
 */
#include "core/body_reader.h"
#include "core/clock.h"
#include "core/service.h"
#include "servers/server_access.h"
#include "servers/server_areas.h"
#include "storage/file_storage.h"
#include "users/image_uploads.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace mirvane::devservice {

namespace {

// This error code is shared by every media validation failure in this file, bad emoji names
// included.
const QString kMediaInvalid = QStringLiteral("moderation.server_media_invalid");

// Icon and background: upload session, completion and removal, for ManageServerSettings.
void registerServerImage(Service &service, const QString &kind, const QString &field)
{
    // kind names both the path segment and the upload kind passed to imageUploadSession and
    // uploadedObject.
    const QString base = QStringLiteral("/servers/{serverId}/") + kind;
    // Yields the scope only when the server opens for the user and they hold ManageServerSettings;
    // otherwise refusal decides the reply.
    const auto manage = [&service](RequestContext &context) -> std::optional<ServerScope> {
        auto scope = openServer(service, context.param("serverId"), context.userId);
        return scope && scope->can("ManageServerSettings") ? scope : std::nullopt;
    };
    // Opens the server a second time to tell the two failures apart: 404 when the user cannot open
    // it at all, 403 when they can but lack the permission.
    const auto refusal = [&service](RequestContext &context) {
        return openServer(service, context.param("serverId"), context.userId) ? errors::forbidden() : serverNotFound();
    };
    // Edits a copy of the server row held in the scope, stores it, announces ServerUpdated and
    // replies with a freshly opened server record. Passing a null url clears the image.
    const auto setImage = [&service, field](const ServerScope &scope, const QJsonValue &url) {
        QJsonObject server = scope.server;
        server.insert(field, url);
        service.state().table("servers").put(server);
        announceServerChange(service, scope.id(), QStringLiteral("ServerUpdated"));
        return Reply::json(serverRecord(service, *openServer(service, scope.id(), scope.userId())));
    };
    // Replies 201 with the session that imageUploadSession builds for this server id, or passes
    // through the failure reply it reports.
    service.api("POST", base + "/upload-session", [&service, manage, refusal, kind](RequestContext &context) {
        const auto scope = manage(context);
        if (!scope)
            return refusal(context);
        QJsonObject session;
        if (auto failure = imageUploadSession(service, context, kind, scope->id(), kMediaInvalid, session))
            return *failure;
        return Reply::json(session, 201);
    });
    service.api("POST", base + "/complete", [&service, manage, refusal, setImage, kind](RequestContext &context) {
        const auto scope = manage(context);
        if (!scope)
            return refusal(context);
        BodyReader body(context.body);
        const QString objectKey = body.text("objectKey");
        if (body.failed())
            return body.error();
        const QJsonObject upload = uploadedObject(service, objectKey, context.userId, kind);
        // The object must be found for this user and kind and must have been uploaded for this
        // server; otherwise the reply is 400.
        if (upload.isEmpty() || upload.value("scopeId").toString() != scope->id())
            return errors::badRequest(kMediaInvalid, QStringLiteral("The server media file is invalid."));
        return setImage(*scope, publicUrl(service, objectKey));
    });
    // DELETE sets the field to null instead of removing it, and no stored file is deleted here.
    service.api("DELETE", base, [manage, refusal, setImage](RequestContext &context) {
        const auto scope = manage(context);
        return scope ? setImage(*scope, QJsonValue()) : refusal(context);
    });
}

// isExternal compares the emoji's server with the server being viewed, and sourceServerName is
// looked up at call time from the servers table.
QJsonObject emojiRecord(Service &service, const QJsonObject &emoji, const QString &viewedFromServerId)
{
    const bool external = emoji.value("serverId").toString() != viewedFromServerId;
    return QJsonObject{{"id", emoji.value("id")}, {"name", emoji.value("name")}, {"imageUrl", emoji.value("imageUrl")},
                       {"isAnimated", emoji.value("isAnimated").toBool()}, {"isExternal", external},
                       {"sourceServerName", service.state().table("servers").get(emoji.value("serverId").toString()).value("name")}};
}

// Trims the name, then requires 2 to 32 ASCII letters, digits or underscores: " party_cat "
// becomes party_cat and passes, while "a" or "ok-go" give nullopt. The field is read through the
// reader, so an absent or mistyped field shows up in body.failed(), which callers check first.
std::optional<QString> emojiName(BodyReader &body)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{2,32}$"));
    const QString name = body.text("name").trimmed();
    return pattern.match(name).hasMatch() ? std::optional<QString>(name) : std::nullopt;
}

Reply badEmojiName()
{
    // The extra object names the rejected field as name.
    return errors::badRequest(kMediaInvalid, QStringLiteral("An emoji name is 2 to 32 letters, digits or underscores."),
                              QJsonObject{{"field", "name"}});
}

void registerEmojiRoutes(Service &service)
{
    // Fills the caller's scope and returns a reply only on failure: 404 when the server will not
    // open, 403 without ManageCustomEmoji, and nullopt to continue.
    const auto manager = [&service](RequestContext &context, std::optional<ServerScope> &scope) -> std::optional<Reply> {
        scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        if (!scope->can("ManageCustomEmoji"))
            return errors::forbidden();
        return std::nullopt;
    };
    // Returns an empty object for an emoji of another server, so editing or deleting a foreign id
    // ends in the same 404 as an unknown id.
    const auto ownEmoji = [&service](const ServerScope &scope, const QString &emojiId) {
        const QJsonObject emoji = service.state().table("emojis").get(emojiId);
        return emoji.value("serverId").toString() == scope.id() ? emoji : QJsonObject();
    };
    // Any user who can open the server may list its emoji; no emoji permission is needed.
    service.api("GET", "/servers/{serverId}/emojis", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        QJsonArray out;
        for (const QJsonObject &emoji : rowsOfServer(service, "emojis", scope->id()))
            out.append(emojiRecord(service, emoji, scope->id()));
        // With UseExternalEmoji the emojis of the user's other servers may be used here too.
        if (scope->can("UseExternalEmoji"))
            for (const QString &otherId : serverIdsOf(service, context.userId))
                if (otherId != scope->id())
                    for (const QJsonObject &emoji : rowsOfServer(service, "emojis", otherId))
                        out.append(emojiRecord(service, emoji, scope->id()));
        return Reply::json(out);
    });
    service.api("POST", "/servers/{serverId}/emojis/upload-session", [&service, manager](RequestContext &context) {
        std::optional<ServerScope> scope;
        if (auto failure = manager(context, scope))
            return *failure;
        QJsonObject session;
        if (auto failure = imageUploadSession(service, context, QStringLiteral("emojis"), scope->id(),
                                              kMediaInvalid, session))
            return *failure;
        return Reply::json(session, 201);
    });
    // All three fields are read before body.failed() is checked, and the name rule is applied only
    // after that.
    service.api("POST", "/servers/{serverId}/emojis", [&service, manager](RequestContext &context) {
        std::optional<ServerScope> scope;
        if (auto failure = manager(context, scope))
            return *failure;
        BodyReader body(context.body);
        const auto name = emojiName(body);
        const QString objectKey = body.text("objectKey");
        const bool animated = body.boolean("isAnimated");
        if (body.failed())
            return body.error();
        if (!name)
            return badEmojiName();
        const QJsonObject upload = uploadedObject(service, objectKey, context.userId, QStringLiteral("emojis"));
        // This is the same check as for server images: the upload must be found for this user, of
        // kind emojis, and tied to this server.
        if (upload.isEmpty() || upload.value("scopeId").toString() != scope->id())
            return errors::badRequest(kMediaInvalid, QStringLiteral("The emoji upload is not complete."));
        // imageUrl is computed once from objectKey and stored with the row.
        const QJsonObject emoji{{"id", newId()}, {"serverId", scope->id()}, {"name", *name}, {"objectKey", objectKey},
                                {"imageUrl", publicUrl(service, objectKey)}, {"isAnimated", animated}, {"createdAt", nowIso()}};
        service.state().table("emojis").put(emoji);
        announceServerChange(service, scope->id(), QStringLiteral("ServerUpdated"));
        return Reply::json(emojiRecord(service, emoji, scope->id()), 201);
    });
    service.api("PATCH", "/servers/{serverId}/emojis/{emojiId}", [&service, manager, ownEmoji](RequestContext &context) {
        std::optional<ServerScope> scope;
        if (auto failure = manager(context, scope))
            return *failure;
        QJsonObject emoji = ownEmoji(*scope, context.param("emojiId"));
        if (emoji.isEmpty())
            return errors::notFound(QStringLiteral("emojis.not_found"), QStringLiteral("Emoji not found."));
        BodyReader body(context.body);
        const auto name = emojiName(body);
        if (body.failed())
            return body.error();
        if (!name)
            return badEmojiName();
        // Only the name can change; the image, objectKey and isAnimated flag stay as they were
        // when created.
        emoji.insert("name", *name);
        service.state().table("emojis").put(emoji);
        announceServerChange(service, scope->id(), QStringLiteral("ServerUpdated"));
        return Reply::json(emojiRecord(service, emoji, scope->id()));
    });
    service.api("DELETE", "/servers/{serverId}/emojis/{emojiId}", [&service, manager, ownEmoji](RequestContext &context) {
        std::optional<ServerScope> scope;
        if (auto failure = manager(context, scope))
            return *failure;
        const QJsonObject emoji = ownEmoji(*scope, context.param("emojiId"));
        if (emoji.isEmpty())
            return errors::notFound(QStringLiteral("emojis.not_found"), QStringLiteral("Emoji not found."));
        // The row is removed by id, and ServerUpdated is announced, as after create and rename.
        service.state().table("emojis").remove(emoji.value("id").toString());
        announceServerChange(service, scope->id(), QStringLiteral("ServerUpdated"));
        return Reply::empty();
    });
    // Lists the emoji of every server the user belongs to. The viewing server id is empty, so each
    // emoji whose serverId is non-empty is marked external.
    service.api("GET", "/users/me/emojis", [&service](RequestContext &context) {
        QJsonArray out;
        for (const QString &serverId : serverIdsOf(service, context.userId))
            for (const QJsonObject &emoji : rowsOfServer(service, "emojis", serverId))
                out.append(emojiRecord(service, emoji, QString()));
        return Reply::json(out);
    });
}

} // namespace

// Icon and background get identical route sets that differ only in path segment and stored field;
// the emoji routes follow.
void registerMediaRoutes(Service &service)
{
    registerServerImage(service, QStringLiteral("icon"), QStringLiteral("iconUrl"));
    registerServerImage(service, QStringLiteral("background"), QStringLiteral("backgroundUrl"));
    registerEmojiRoutes(service);
}

} // namespace mirvane::devservice
