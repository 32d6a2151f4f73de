/*
 * Declares the server-scoped catalogue calls and the plain argument structs they read. The structs
 * only carry values; the definitions turn them into JSON bodies and paths. Each call takes the
 * RestTransport it sends through, so a test transport can stand in for the real client. Calls
 * returning OutcomeTask and calls returning ReplyTask are mixed within each group.
 */
#pragma once
#include "client/api/api_types.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Servers and everything inside one: media, channels, categories, layout, members,
// roles, commands, emojis, read states, moderation, overwrites, voice state, invites.
namespace mirvane::serverApi {

// Servers and media.
ReplyTask getAll(RestTransport &rest);
ReplyTask getServer(RestTransport &rest, const QString &serverId);
// The name is trimmed before sending.
ReplyTask create(RestTransport &rest, const QString &name);
ReplyTask update(RestTransport &rest, const QString &serverId, const QString &name);
ReplyTask createIconUploadSession(RestTransport &rest, const QString &serverId, const UploadFile &file);
ReplyTask finalizeIconUpload(RestTransport &rest, const QString &serverId, const QString &objectKey);
ReplyTask deleteIcon(RestTransport &rest, const QString &serverId);
ReplyTask createBackgroundUploadSession(RestTransport &rest, const QString &serverId, const UploadFile &file);
ReplyTask finalizeBackgroundUpload(RestTransport &rest, const QString &serverId, const QString &objectKey);
ReplyTask deleteBackground(RestTransport &rest, const QString &serverId);
// The trailing underscore keeps the name clear of the C++ keyword delete.
OutcomeTask delete_(RestTransport &rest, const QString &serverId);
OutcomeTask leave(RestTransport &rest, const QString &serverId);

// Channels, categories and layout.
struct NewChannel {
    QString name;                       // trimmed
    QString topic;                      // trimmed; empty is sent as null
    QString type;                       // "text" or "voice"
    std::optional<QString> categoryId;  // null: top level
};

struct CategoryPlacement {
    QString id;
    // Sent as given; nothing here checks that positions are unique or contiguous.
    int position = 0;
};

struct ChannelPlacement {
    QString id;
    std::optional<QString> categoryId; // null: top level
    // A channel's position is sent beside its categoryId, which is null for top level.
    int position = 0;
};

// The whole layout of a server.
struct ChannelLayout {
    QList<CategoryPlacement> categories;
    QList<ChannelPlacement> channels;
};

ReplyTask getChannels(RestTransport &rest, const QString &serverId);
ReplyTask getChannelCategories(RestTransport &rest, const QString &serverId);
ReplyTask createChannel(RestTransport &rest, const QString &serverId, const NewChannel &channel);
// Both fields are always sent; an empty topic is sent as null.
ReplyTask updateChannel(RestTransport &rest, const QString &serverId, const QString &channelId, const QString &name,
                   const QString &topic);
OutcomeTask deleteChannel(RestTransport &rest, const QString &serverId, const QString &channelId);
ReplyTask createCategory(RestTransport &rest, const QString &serverId, const QString &name);
ReplyTask updateCategory(RestTransport &rest, const QString &serverId, const QString &categoryId, const QString &name);
OutcomeTask deleteCategory(RestTransport &rest, const QString &serverId, const QString &categoryId);
// Sends the category and channel lists together in one PUT.
OutcomeTask reorderChannelLayout(RestTransport &rest, const QString &serverId, const ChannelLayout &layout);
// Overwrites are sent back as received, without their `id`.
ReplyTask getChannelPermissions(RestTransport &rest, const QString &serverId, const QString &channelId);
// The id is removed from a copy of each overwrite, so the caller's objects keep theirs.
OutcomeTask replaceChannelPermissions(RestTransport &rest, const QString &serverId, const QString &channelId,
                               const QList<QJsonObject> &overrides);
ReplyTask getCategoryPermissions(RestTransport &rest, const QString &serverId, const QString &categoryId);
OutcomeTask replaceCategoryPermissions(RestTransport &rest, const QString &serverId, const QString &categoryId,
                                const QList<QJsonObject> &overrides);

// Members, roles, commands, emojis, read states and voice state.
struct RoleUpdate {
    QString name;
    std::optional<QString> colorHex; // null: no colour
    // Sent as the full list on every update, never as a change.
    QStringList permissions;
    bool displaySeparately = false;
    bool mentionable = false;
};

struct NewEmoji {
    QString name; // trimmed
    QString objectKey;
    bool isAnimated = false;
};

ReplyTask getMembers(RestTransport &rest, const QString &serverId);
// An absent cursor is left out of the query string entirely.
ReplyTask getMemberDirectoryPage(RestTransport &rest, const QString &serverId,
                            const std::optional<QString> &cursor = std::nullopt, int limit = 120);
ReplyTask getChannelReadStates(RestTransport &rest, const QString &serverId);
ReplyTask getRoles(RestTransport &rest, const QString &serverId);
ReplyTask createRole(RestTransport &rest, const QString &serverId);
ReplyTask updateRole(RestTransport &rest, const QString &serverId, const QString &roleId, const RoleUpdate &role);
OutcomeTask deleteRole(RestTransport &rest, const QString &serverId, const QString &roleId);
// The order of roleIds is the order sent.
OutcomeTask reorderRoles(RestTransport &rest, const QString &serverId, const QStringList &roleIds);
// Replaces the member's roles with roleIds in one PUT.
OutcomeTask updateMemberRoles(RestTransport &rest, const QString &serverId, const QString &userId, const QStringList &roleIds);
ReplyTask getCommands(RestTransport &rest, const QString &serverId);
ReplyTask getEmojis(RestTransport &rest, const QString &serverId);
ReplyTask createEmojiUploadSession(RestTransport &rest, const QString &serverId, const UploadFile &file);
ReplyTask createEmoji(RestTransport &rest, const QString &serverId, const NewEmoji &emoji);
ReplyTask updateEmoji(RestTransport &rest, const QString &serverId, const QString &emojiId, const QString &name);
OutcomeTask deleteEmoji(RestTransport &rest, const QString &serverId, const QString &emojiId);
// Yields the reply, unlike the other PUT-based calls, which yield an outcome.
ReplyTask updateOwnMentionPreference(RestTransport &rest, const QString &serverId, bool mentionsEnabled);
ReplyTask getVoiceState(RestTransport &rest, const QString &serverId);

// Moderation.
// Either a duration or an end time; the other one is sent as null.
struct MemberTimeout {
    // Sent as null when absent.
    std::optional<int> durationMinutes;
    std::optional<QString> untilUtc; // ISO 8601
    QString reason;                  // trimmed; empty is sent as null
};

// One call both mutes and unmutes.
OutcomeTask updateMemberMute(RestTransport &rest, const QString &serverId, const QString &userId, bool isMuted);
OutcomeTask applyMemberTimeout(RestTransport &rest, const QString &serverId, const QString &userId,
                        const MemberTimeout &timeout);
OutcomeTask clearMemberTimeout(RestTransport &rest, const QString &serverId, const QString &userId);
// The reason is trimmed, and an empty one is sent as null.
OutcomeTask applyMemberBan(RestTransport &rest, const QString &serverId, const QString &userId, const QString &reason);
OutcomeTask clearMemberBan(RestTransport &rest, const QString &serverId, const QString &userId);
OutcomeTask kickMember(RestTransport &rest, const QString &serverId, const QString &userId);
OutcomeTask moveMemberVoiceChannel(RestTransport &rest, const QString &serverId, const QString &userId,
                            const QString &channelId);
ReplyTask getBans(RestTransport &rest, const QString &serverId);
ReplyTask getModerationLogs(RestTransport &rest, const QString &serverId);

// Invites. A limited invite lasts 24 hours.
ReplyTask createInvite(RestTransport &rest, const QString &serverId, bool isUnlimited);
// Lists the server's invites through a plain GET.
ReplyTask getInvites(RestTransport &rest, const QString &serverId);
OutcomeTask deleteInvite(RestTransport &rest, const QString &serverId, const QString &inviteId);
ReplyTask sendDirectInvite(RestTransport &rest, const QString &serverId, const QString &targetUserId);

} // namespace mirvane::serverApi
