// Presence, profile and friendship events.
#include "client/app/hub_events.h"

#include "client/api/json_read.h"
#include "client/state/auth_store.h"
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

namespace mirvane {

namespace {

// The profile members an update carries: a display name when it is text, the avatar
// (text, or null when removed) and the username only when it is non-empty text.
struct ProfilePatch {
    // Each member is set only when the payload carries it in a usable form, so an absent field
    // leaves the stored value alone.
    std::optional<QString> displayName;
    std::optional<QJsonValue> avatarUrl;
    std::optional<QString> username;

    // True when nothing usable arrived, which makes onUserProfileUpdated drop the event.
    bool isEmpty() const { return !displayName && !avatarUrl && !username; }

    // Under the given member names (user records or message authors).
    QJsonObject as(const QString &displayKey, const QString &avatarKey, const QString &usernameKey,
                   bool withUsername = true) const
    {
        QJsonObject patch;
        if (displayName)
            patch.insert(displayKey, *displayName);
        if (avatarUrl)
            patch.insert(avatarKey, *avatarUrl);
        // When withUsername is false the username is left out even if present.
        if (username && withUsername)
            patch.insert(usernameKey, *username);
        return patch;
    }
};

ProfilePatch profilePatchOf(const QJsonObject &payload)
{
    ProfilePatch patch;
    // Unlike the username, a display name needs only to be text, not non-blank.
    patch.displayName = json::optionalText(payload, u"displayName");
    const QJsonValue avatar = payload.value(u"avatarUrl");
    // Null is kept as a value so the patch can clear an avatar; a number or an object is ignored.
    if (avatar.isString() || avatar.isNull())
        patch.avatarUrl = avatar;
    if (const auto username = json::nonBlankText(payload, u"username"))
        patch.username = username;
    return patch;
}

} // namespace

void HubEvents::onPresenceChanged(const QJsonObject &payload)
{
    const QString userId = hubevent::id(payload, u"userId");
    // json::presence derives the status from the payload.
    if (!userId.isEmpty())
        m.workspace.updateMemberStatus(userId, json::presence(payload));
}

void HubEvents::onFriendPresenceChanged(const QJsonObject &payload)
{
    const QString userId = hubevent::id(payload, u"userId");
    if (userId.isEmpty())
        return;
    // Derived once and applied to both the friends list and the server members.
    const QString status = json::presence(payload);
    m.friends.updateFriendStatus(userId, status);
    m.workspace.updateMemberStatus(userId, status);
}

void HubEvents::onUserProfileUpdated(const QJsonObject &payload)
{
    const QString userId = hubevent::id(payload, u"userId");
    const ProfilePatch patch = profilePatchOf(payload);
    if (userId.isEmpty() || patch.isEmpty())
        return;
    const QString displayName = QStringLiteral("displayName");
    const QString avatarUrl = QStringLiteral("avatarUrl");
    const QString username = QStringLiteral("username");
    // Two shapes of one patch: user records take the plain names, while channel and conversation
    // entries take the author-prefixed names.
    const QJsonObject userPatch = patch.as(displayName, avatarUrl, username);
    const QJsonObject authorPatch = patch.as(QStringLiteral("authorDisplayName"), QStringLiteral("authorAvatarUrl"),
                                             QStringLiteral("authorUsername"));

    // The signed-in account is patched only for the user's own id, read from the session record.
    if (const QString me = this->me(); !me.isEmpty() && userId == me)
        m.auth.updateUser(userPatch);
    m.workspace.updateMemberProfile(userId, userPatch);
    m.channelMessages.updateAuthorProfile(userId, authorPatch);
    m.friends.updateUserProfile(userId, userPatch);
    m.conversations.updateUserProfile(userId, authorPatch);
    // Voice entries get the patch without the username.
    m.voice.updateUserProfile(userId, patch.as(displayName, avatarUrl, username, false));
}

void HubEvents::onFriendshipUpdated(const QJsonObject &payload)
{
    // The friends list is reloaded even when the payload names no direct conversation;
    // reloadConversation then does nothing.
    reloadFriends();
    reloadConversation(hubevent::id(payload, u"directConversationId"));
}

void HubEvents::onFriendshipRemoved(const QJsonObject &payload)
{
    const QString userId = hubevent::id(payload, u"userId");
    if (userId.isEmpty())
        return;
    // The friend is removed locally at once, and then the list is reloaded.
    m.friends.removeFriend(userId);
    reloadFriends();
}

void HubEvents::onUserBlockUpdated(const QJsonObject &)
{
    // The payload is not read; the whole friends list is reloaded.
    reloadFriends();
}

} // namespace mirvane
