/*
 * Holds the profile routes: avatar upload and removal, another user's profile summary, and private
 * per-viewer notes about users. It also defines imageUploadSession, the common check for image
 * uploads in other files. The avatar is uploaded in two steps: upload-session first, then complete
 * with the stored object key, which is accepted only if that user uploaded it for "avatars".
 * Avatar changes save the user row, mark the state changed and broadcast the profile. Notes are
 * stored under "viewerId:targetId", so each viewer has their own note about each user.
 */
#include "core/body_reader.h"
#include "core/clock.h"
#include "core/service.h"
#include "servers/server_access.h"
#include "social/relationships.h"
#include "storage/file_storage.h"
#include "users/image_uploads.h"
#include "users/presence.h"
#include "users/user_records.h"

#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// 8 * 1024 * 1024 = 8388608 bytes, the limit for any image upload that uses readImageUpload.
constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;
// The limit counts QString characters after trimming.
constexpr int kMaxNoteLength = 512;

// The summary is the profile seen by `viewerId`; friend status, the direct conversation and the
// mutual lists all depend on who is asking.
Reply profileSummary(Service &service, const QString &viewerId, const QString &userId)
{
    const QJsonObject user = findUser(service, userId);
    if (user.isEmpty())
        return errors::notFound(QStringLiteral("users.not_found"), QStringLiteral("User not found."));
    const QJsonObject friendship = friendshipBetween(service, viewerId, userId);
    const bool friends = friendship.value("status").toString() == QLatin1String("accepted");
    const bool self = userId == viewerId;
    // For oneself the "mutual" lists are simply one's own servers and friends.
    const QJsonObject direct = self ? QJsonObject() : directConversation(service, viewerId, userId);
    QJsonArray mutualServers;
    const QStringList mine = serverIdsOf(service, viewerId);
    // Mutual servers are those both users belong to; for oneself both lists are the same, so every
    // server is listed.
    for (const QString &serverId : serverIdsOf(service, userId)) {
        if (!mine.contains(serverId))
            continue;
        const QJsonObject server = service.state().table("servers").get(serverId);
        mutualServers.append(QJsonObject{{"serverId", serverId}, {"name", server.value("name")}, {"iconUrl", server.value("iconUrl")},
                                         {"memberCount", memberUserIds(service, serverId).size()}});
    }
    QJsonArray mutualFriends;
    const QStringList myFriends = friendIdsOf(service, viewerId);
    for (const QString &id : friendIdsOf(service, userId)) {
        // The friend filter is skipped for oneself, since one's own friends are not one's own
        // friends' friends.
        if (!self && !myFriends.contains(id))
            continue;
        const QJsonObject other = findUser(service, id);
        mutualFriends.append(QJsonObject{{"userId", id}, {"username", other.value("username")},
                                         {"displayName", other.value("displayName")}, {"avatarUrl", other.value("avatarUrl")}});
    }
    return Reply::json(QJsonObject{
        {"userId", userId}, {"username", user.value("username")}, {"displayName", user.value("displayName")},
        {"avatarUrl", user.value("avatarUrl")}, {"status", presenceOf(service, user)}, {"isBot", user.value("isBot").toBool()},
        {"isCurrentUser", self}, {"isFriend", friends},
        {"friendsSince", friends ? friendship.value("acceptedAt") : QJsonValue()},
        {"directConversationId", direct.isEmpty() ? QJsonValue() : direct.value("id")},
        {"mutualServers", mutualServers}, {"mutualFriends", mutualFriends},
    });
}

// Checks an image upload request (avatars, icons, backgrounds, emojis).
std::optional<Reply> readImageUpload(BodyReader &body, QString &fileName, QString &contentType, qint64 &size,
                                     const QString &errorCode)
{
    fileName = body.text("fileName").trimmed();
    contentType = body.text("contentType").trimmed();
    const auto declared = body.optionalNumber("size");
    // All three fields are read before the first failure is checked, so the body error reports the
    // reader's failure.
    if (body.failed())
        return body.error();
    // The size must be declared and must be from 1 to 8388608 bytes: 8388609 is refused. The
    // content type must begin with "image/" and hold no newline.
    if (!isSafeFileName(fileName) || !contentType.startsWith(QLatin1String("image/")) || contentType.contains(u'\n')
        || !declared || *declared < 1 || *declared > kMaxImageBytes)
        return errors::badRequest(errorCode, QStringLiteral("An image file up to 8 MiB is expected."),
                                  QJsonObject{{"maxBytes", double(kMaxImageBytes)}});
    size = qint64(*declared);
    return std::nullopt;
}

} // namespace

// `session` is filled only when nullopt is returned; on a failure the returned reply is the answer
// to send.
std::optional<Reply> imageUploadSession(Service &service, RequestContext &context, const QString &purpose,
                                        const QString &scopeId, const QString &errorCode, QJsonObject &session)
{
    BodyReader body(context.body);
    QString fileName, contentType;
    qint64 size = 0;
    if (auto failure = readImageUpload(body, fileName, contentType, size, errorCode))
        return failure;
    session = createUploadSession(service, context.userId, purpose, scopeId, fileName, contentType, size);
    return std::nullopt;
}

void registerProfileRoutes(Service &service)
{
    service.api("POST", "/users/me/avatar/upload-session", [&service](RequestContext &context) {
        QJsonObject session;
        // Avatar uploads are scoped to the user's own id.
        if (auto failure = imageUploadSession(service, context, QStringLiteral("avatars"), context.userId,
                                              QStringLiteral("users.avatar_invalid"), session))
            return *failure;
        return Reply::json(session, 201);
    });
    service.api("POST", "/users/me/avatar/complete", [&service](RequestContext &context) {
        BodyReader body(context.body);
        const QString objectKey = body.text("objectKey");
        if (body.failed())
            return body.error();
        // The key must be an object this user uploaded for "avatars"; a key from another user or
        // another purpose is refused.
        if (uploadedObject(service, objectKey, context.userId, QStringLiteral("avatars")).isEmpty())
            return errors::badRequest(QStringLiteral("users.avatar_invalid"), QStringLiteral("The avatar upload is not complete."));
        QJsonObject user = findUser(service, context.userId);
        user.insert("avatarUrl", publicUrl(service, objectKey));
        service.state().table("users").put(user);
        // The state is marked changed after the row is written and before the broadcast, for every
        // avatar change.
        service.state().changed();
        broadcastProfile(service, context.userId);
        return Reply::json(selfUserRecord(user));
    });
    service.api("DELETE", "/users/me/avatar", [&service](RequestContext &context) {
        QJsonObject user = findUser(service, context.userId);
        // The avatar is removed by setting avatarUrl to null rather than deleting the field; the
        // stored object itself is left as it is.
        user.insert("avatarUrl", QJsonValue());
        service.state().table("users").put(user);
        service.state().changed();
        broadcastProfile(service, context.userId);
        return Reply::json(selfUserRecord(user));
    });
    service.api("GET", "/users/{userId}/profile", [&service](RequestContext &context) {
        return profileSummary(service, context.userId, context.param("userId"));
    });
    service.api("GET", "/users/{userId}/note", [&service](RequestContext &context) {
        if (findUser(service, context.param("userId")).isEmpty())
            return errors::notFound(QStringLiteral("users.not_found"), QStringLiteral("User not found."));
        // The viewer's note about the user; with no note, the content is an empty string.
        const QJsonObject note = service.state().table("notes").get(context.userId + u':' + context.param("userId"));
        return Reply::json(QJsonObject{{"content", note.value("content").toString()}});
    });
    service.api("PUT", "/users/{userId}/note", [&service](RequestContext &context) {
        if (findUser(service, context.param("userId")).isEmpty())
            return errors::notFound(QStringLiteral("users.not_found"), QStringLiteral("User not found."));
        BodyReader body(context.body);
        const QString content = body.text("content").trimmed();
        if (body.failed())
            return body.error();
        if (content.size() > kMaxNoteLength)
            return errors::badRequest(QStringLiteral("users.note_too_long"), QStringLiteral("A note holds 512 characters at most."),
                                      QJsonObject{{"maxLength", kMaxNoteLength}});
        const QString id = context.userId + u':' + context.param("userId");
        // An empty note after trimming deletes the row instead of storing empty content.
        if (content.isEmpty())
            service.state().table("notes").remove(id);
        else
            service.state().table("notes").put(QJsonObject{{"id", id}, {"content", content}, {"updatedAt", nowIso()}});
        service.state().changed();
        return Reply::json(QJsonObject{{"content", content}});
    });
}

} // namespace mirvane::devservice
