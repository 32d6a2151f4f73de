#pragma once
#include "client/api/api_types.h"

#include <QString>
#include <optional>

// The own profile and avatar, own emojis, other users' profile summaries and private notes.
namespace mirvane::userApi {

// Only the members given are sent.
struct UserUpdate {
    std::optional<QString> displayName; // trimmed
    std::optional<QString> status;      // presence
    std::optional<bool> allowDirectMessagesFromNonFriends;
};

ReplyTask getMe(RestTransport &rest);
ReplyTask updateMe(RestTransport &rest, const UserUpdate &update);
ReplyTask createAvatarUploadSession(RestTransport &rest, const UploadFile &file);
ReplyTask finalizeAvatarUpload(RestTransport &rest, const QString &objectKey);
ReplyTask deleteAvatar(RestTransport &rest);
ReplyTask getEmojis(RestTransport &rest);
ReplyTask getProfileSummary(RestTransport &rest, const QString &userId);
ReplyTask getNote(RestTransport &rest, const QString &userId);
ReplyTask saveNote(RestTransport &rest, const QString &userId, const QString &content);

} // namespace mirvane::userApi
