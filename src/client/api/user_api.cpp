/*
 * Maps each user endpoint to one apicall call, with path filling the {userId} placeholder from its
 * list and a JSON body built where one is sent. Each function returns call's task unawaited, so
 * the caller awaits it and reads the reply.
 */
#include "client/api/user_api.h"

#include "client/api/api_call.h"

namespace mirvane::userApi {

using namespace apicall;

ReplyTask getMe(RestTransport &rest)
{
    return call(rest, "GET", path(u"/users/me"));
}

ReplyTask updateMe(RestTransport &rest, const UserUpdate &update)
{
    // Unset members are left out of the body, so an empty UserUpdate sends an empty object.
    QJsonObject body;
    // Only displayName is trimmed; status is sent as given, with no presence check here.
    if (update.displayName)
        body.insert("displayName", update.displayName->trimmed());
    if (update.status)
        body.insert("status", *update.status);
    if (update.allowDirectMessagesFromNonFriends)
        body.insert("allowDirectMessagesFromNonFriends", *update.allowDirectMessagesFromNonFriends);
    return call(rest, "PATCH", path(u"/users/me"), body);
}

ReplyTask createAvatarUploadSession(RestTransport &rest, const UploadFile &file)
{
    return call(rest, "POST", path(u"/users/me/avatar/upload-session"), uploadFileBody(file));
}

ReplyTask finalizeAvatarUpload(RestTransport &rest, const QString &objectKey)
{
    // The object key is sent in an "objectKey" body member; nothing here ties it to the session
    // reply.
    return call(rest, "POST", path(u"/users/me/avatar/complete"), QJsonObject{{"objectKey", objectKey}});
}

ReplyTask deleteAvatar(RestTransport &rest)
{
    return call(rest, "DELETE", path(u"/users/me/avatar"));
}

ReplyTask getEmojis(RestTransport &rest)
{
    return call(rest, "GET", path(u"/users/me/emojis"));
}

ReplyTask getProfileSummary(RestTransport &rest, const QString &userId)
{
    return call(rest, "GET", path(u"/users/{userId}/profile", {userId}));
}

ReplyTask getNote(RestTransport &rest, const QString &userId)
{
    return call(rest, "GET", path(u"/users/{userId}/note", {userId}));
}

ReplyTask saveNote(RestTransport &rest, const QString &userId, const QString &content)
{
    // Content is trimmed before sending, so whitespace-only content is sent as an empty string.
    return call(rest, "PUT", path(u"/users/{userId}/note", {userId}), QJsonObject{{"content", content.trimmed()}});
}

} // namespace mirvane::userApi
