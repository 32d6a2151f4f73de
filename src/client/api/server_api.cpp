/*
 * Maps each server-scoped catalogue call to an HTTP method, a path and an optional JSON body, then
 * hands it to the given RestTransport through call or callDiscarding. Functions returning
 * OutcomeTask go through callDiscarding; the rest return the ReplyTask from call. path() receives
 * a template and the ids for its placeholders. Bodies are built here from the argument structs,
 * trimming some names and turning unset optional fields into JSON null through orNull and
 * trimmedOrNull. No state is kept between calls, so each function stands alone and can be called
 * in any order.
 */
#include "client/api/server_api.h"

#include "client/api/api_call.h"

#include <QJsonArray>

namespace mirvane::serverApi {

using namespace apicall;

namespace {

// Each overwrite is taken by value, so removing its id leaves the caller's list unchanged. The
// result is {"overrides": [...]} in the given order, and an empty input gives an empty array.
QJsonObject overridesBody(const QList<QJsonObject> &overrides)
{
    QJsonArray list;
    for (QJsonObject overwrite : overrides) {
        overwrite.remove(u"id");
        list.append(overwrite);
    }
    return QJsonObject{{"overrides", list}};
}

} // namespace

// Servers and media.

ReplyTask getAll(RestTransport &rest)
{
    return call(rest, "GET", path(u"/servers"));
}

ReplyTask getServer(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}", {serverId}));
}

ReplyTask create(RestTransport &rest, const QString &name)
{
    // The name is trimmed before sending, so " Guild " is created as "Guild"; update does the
    // same.
    return call(rest, "POST", path(u"/servers"), QJsonObject{{"name", name.trimmed()}});
}

ReplyTask update(RestTransport &rest, const QString &serverId, const QString &name)
{
    return call(rest, "PATCH", path(u"/servers/{serverId}", {serverId}), QJsonObject{{"name", name.trimmed()}});
}

ReplyTask createIconUploadSession(RestTransport &rest, const QString &serverId, const UploadFile &file)
{
    // uploadFileBody(file) forms the body. The matching finalizeIconUpload posts {"objectKey":
    // key} to the icon's complete endpoint.
    return call(rest, "POST", path(u"/servers/{serverId}/icon/upload-session", {serverId}), uploadFileBody(file));
}

ReplyTask finalizeIconUpload(RestTransport &rest, const QString &serverId, const QString &objectKey)
{
    return call(rest, "POST", path(u"/servers/{serverId}/icon/complete", {serverId}),
                QJsonObject{{"objectKey", objectKey}});
}

ReplyTask deleteIcon(RestTransport &rest, const QString &serverId)
{
    // A DELETE with no body. The background has the same trio of session, complete and delete
    // calls below.
    return call(rest, "DELETE", path(u"/servers/{serverId}/icon", {serverId}));
}

ReplyTask createBackgroundUploadSession(RestTransport &rest, const QString &serverId, const UploadFile &file)
{
    return call(rest, "POST", path(u"/servers/{serverId}/background/upload-session", {serverId}),
                uploadFileBody(file));
}

ReplyTask finalizeBackgroundUpload(RestTransport &rest, const QString &serverId, const QString &objectKey)
{
    return call(rest, "POST", path(u"/servers/{serverId}/background/complete", {serverId}),
                QJsonObject{{"objectKey", objectKey}});
}

ReplyTask deleteBackground(RestTransport &rest, const QString &serverId)
{
    return call(rest, "DELETE", path(u"/servers/{serverId}/background", {serverId}));
}

OutcomeTask delete_(RestTransport &rest, const QString &serverId)
{
    // Targets the server path itself, while leave targets its /membership subpath. Both go through
    // callDiscarding and yield an OutcomeTask.
    return callDiscarding(rest, "DELETE", path(u"/servers/{serverId}", {serverId}));
}

OutcomeTask leave(RestTransport &rest, const QString &serverId)
{
    return callDiscarding(rest, "DELETE", path(u"/servers/{serverId}/membership", {serverId}));
}

// Channels, categories and layout.

ReplyTask getChannels(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/channels", {serverId}));
}

ReplyTask getChannelCategories(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/channels/categories", {serverId}));
}

ReplyTask createChannel(RestTransport &rest, const QString &serverId, const NewChannel &channel)
{
    // A channel with no categoryId is sent with "categoryId": null, which NewChannel reads as top
    // level. The topic goes through trimmedOrNull, and the type string is passed as given.
    const QJsonObject body{{"name", channel.name.trimmed()},
                           {"topic", trimmedOrNull(channel.topic)},
                           {"type", channel.type},
                           {"categoryId", orNull(channel.categoryId)}};
    return call(rest, "POST", path(u"/servers/{serverId}/channels", {serverId}), body);
}

ReplyTask updateChannel(RestTransport &rest, const QString &serverId, const QString &channelId, const QString &name,
                        const QString &topic)
{
    // Both fields are always sent, so a PATCH with an unchanged name still carries it. The topic
    // follows the same trimmedOrNull rule as in createChannel.
    const QJsonObject body{{"name", name.trimmed()}, {"topic", trimmedOrNull(topic)}};
    return call(rest, "PATCH", path(u"/servers/{serverId}/channels/{channelId}", {serverId, channelId}), body);
}

OutcomeTask deleteChannel(RestTransport &rest, const QString &serverId, const QString &channelId)
{
    // Unlike deleteIcon and deleteBackground, this DELETE goes through callDiscarding.
    return callDiscarding(rest, "DELETE", path(u"/servers/{serverId}/channels/{channelId}", {serverId, channelId}));
}

ReplyTask createCategory(RestTransport &rest, const QString &serverId, const QString &name)
{
    // Unlike server and channel names, category names are sent as given, without trimming.
    return call(rest, "POST", path(u"/servers/{serverId}/channels/categories", {serverId}),
                QJsonObject{{"name", name}});
}

ReplyTask updateCategory(RestTransport &rest, const QString &serverId, const QString &categoryId, const QString &name)
{
    return call(rest, "PATCH",
                path(u"/servers/{serverId}/channels/categories/{categoryId}", {serverId, categoryId}),
                QJsonObject{{"name", name}});
}

OutcomeTask deleteCategory(RestTransport &rest, const QString &serverId, const QString &categoryId)
{
    // Uses the same categories/{categoryId} path as updateCategory.
    return callDiscarding(rest, "DELETE",
                          path(u"/servers/{serverId}/channels/categories/{categoryId}", {serverId, categoryId}));
}

OutcomeTask reorderChannelLayout(RestTransport &rest, const QString &serverId, const ChannelLayout &layout)
{
    // Every category and channel in the layout becomes one entry, so the PUT carries the full
    // layout rather than a list of changes.
    QJsonArray categories;
    for (const CategoryPlacement &category : layout.categories)
        categories.append(QJsonObject{{"id", category.id}, {"position", category.position}});
    // A top-level channel carries "categoryId": null; positions are sent as given.
    QJsonArray channels;
    for (const ChannelPlacement &channel : layout.channels)
        channels.append(QJsonObject{
            {"id", channel.id}, {"categoryId", orNull(channel.categoryId)}, {"position", channel.position}});
    const QJsonObject body{{"categories", categories}, {"channels", channels}};
    return callDiscarding(rest, "PUT", path(u"/servers/{serverId}/channels/layout", {serverId}), body);
}

ReplyTask getChannelPermissions(RestTransport &rest, const QString &serverId, const QString &channelId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/channels/{channelId}/permissions", {serverId, channelId}));
}

OutcomeTask replaceChannelPermissions(RestTransport &rest, const QString &serverId, const QString &channelId,
                                      const QList<QJsonObject> &overrides)
{
    // The PUT carries the whole list built by overridesBody, so the list replaces the channel's
    // overwrites rather than adding to them.
    return callDiscarding(rest, "PUT",
                          path(u"/servers/{serverId}/channels/{channelId}/permissions", {serverId, channelId}),
                          overridesBody(overrides));
}

ReplyTask getCategoryPermissions(RestTransport &rest, const QString &serverId, const QString &categoryId)
{
    // Category overwrites live under /categories/{categoryId}, not under /channels/categories as
    // the other category calls do.
    return call(rest, "GET",
                path(u"/servers/{serverId}/categories/{categoryId}/permissions", {serverId, categoryId}));
}

OutcomeTask replaceCategoryPermissions(RestTransport &rest, const QString &serverId, const QString &categoryId,
                                       const QList<QJsonObject> &overrides)
{
    return callDiscarding(rest, "PUT",
                          path(u"/servers/{serverId}/categories/{categoryId}/permissions", {serverId, categoryId}),
                          overridesBody(overrides));
}

// Members, roles, commands, emojis, read states and voice state.

ReplyTask getMembers(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/members", {serverId}));
}

ReplyTask getMemberDirectoryPage(RestTransport &rest, const QString &serverId, const std::optional<QString> &cursor,
                                 int limit)
{
    // An unset cursor drops the cursor parameter, so a first page sends only limit (120 by
    // default).
    const QList<QueryItem> query{{"limit", QString::number(limit)}, {"cursor", cursor}};
    // std::nullopt stands in the body position, so the query list is passed as the next argument.
    return call(rest, "GET", path(u"/servers/{serverId}/members/directory", {serverId}), std::nullopt, query);
}

ReplyTask getChannelReadStates(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/read-states", {serverId}));
}

ReplyTask getRoles(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/roles", {serverId}));
}

ReplyTask createRole(RestTransport &rest, const QString &serverId)
{
    // The service picks the new role's defaults.
    return call(rest, "POST", path(u"/servers/{serverId}/roles", {serverId}), QJsonObject{});
}

ReplyTask updateRole(RestTransport &rest, const QString &serverId, const QString &roleId, const RoleUpdate &role)
{
    // Every field is sent on each update: colorHex as null for no colour, and permissions as the
    // full string list.
    const QJsonObject body{{"name", role.name},
                           {"colorHex", orNull(role.colorHex)},
                           {"permissions", QJsonArray::fromStringList(role.permissions)},
                           {"displaySeparately", role.displaySeparately},
                           {"mentionable", role.mentionable}};
    return call(rest, "PATCH", path(u"/servers/{serverId}/roles/{roleId}", {serverId, roleId}), body);
}

OutcomeTask deleteRole(RestTransport &rest, const QString &serverId, const QString &roleId)
{
    return callDiscarding(rest, "DELETE", path(u"/servers/{serverId}/roles/{roleId}", {serverId, roleId}));
}

OutcomeTask reorderRoles(RestTransport &rest, const QString &serverId, const QStringList &roleIds)
{
    // The role ids are sent as one array in the order given.
    return callDiscarding(rest, "PUT", path(u"/servers/{serverId}/roles/order", {serverId}),
                          QJsonObject{{"roleIds", QJsonArray::fromStringList(roleIds)}});
}

OutcomeTask updateMemberRoles(RestTransport &rest, const QString &serverId, const QString &userId,
                              const QStringList &roleIds)
{
    // The PUT carries the member's whole role list in a single array.
    return callDiscarding(rest, "PUT", path(u"/servers/{serverId}/members/{userId}/roles", {serverId, userId}),
                          QJsonObject{{"roleIds", QJsonArray::fromStringList(roleIds)}});
}

ReplyTask getCommands(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/commands", {serverId}));
}

ReplyTask getEmojis(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/emojis", {serverId}));
}

ReplyTask createEmojiUploadSession(RestTransport &rest, const QString &serverId, const UploadFile &file)
{
    // As with icons, uploadFileBody(file) forms the body. createEmoji then posts the objectKey
    // with the trimmed name and the isAnimated flag.
    return call(rest, "POST", path(u"/servers/{serverId}/emojis/upload-session", {serverId}), uploadFileBody(file));
}

ReplyTask createEmoji(RestTransport &rest, const QString &serverId, const NewEmoji &emoji)
{
    const QJsonObject body{
        {"name", emoji.name.trimmed()}, {"objectKey", emoji.objectKey}, {"isAnimated", emoji.isAnimated}};
    return call(rest, "POST", path(u"/servers/{serverId}/emojis", {serverId}), body);
}

ReplyTask updateEmoji(RestTransport &rest, const QString &serverId, const QString &emojiId, const QString &name)
{
    // The new name is sent untrimmed, unlike in createEmoji.
    return call(rest, "PATCH", path(u"/servers/{serverId}/emojis/{emojiId}", {serverId, emojiId}),
                QJsonObject{{"name", name}});
}

OutcomeTask deleteEmoji(RestTransport &rest, const QString &serverId, const QString &emojiId)
{
    return callDiscarding(rest, "DELETE", path(u"/servers/{serverId}/emojis/{emojiId}", {serverId, emojiId}));
}

ReplyTask updateOwnMentionPreference(RestTransport &rest, const QString &serverId, bool mentionsEnabled)
{
    // Unlike the other PUTs in this file, this one goes through call and yields the reply.
    return call(rest, "PUT", path(u"/servers/{serverId}/membership/mentions", {serverId}),
                QJsonObject{{"mentionsEnabled", mentionsEnabled}});
}

ReplyTask getVoiceState(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/voice-state", {serverId}));
}

// Moderation.

OutcomeTask updateMemberMute(RestTransport &rest, const QString &serverId, const QString &userId, bool isMuted)
{
    // The same PUT both mutes and unmutes, depending on isMuted.
    return callDiscarding(rest, "PUT", path(u"/servers/{serverId}/members/{userId}/mute", {serverId, userId}),
                          QJsonObject{{"isMuted", isMuted}});
}

OutcomeTask applyMemberTimeout(RestTransport &rest, const QString &serverId, const QString &userId,
                               const MemberTimeout &timeout)
{
    // durationMinutes and untilUtc each become null when unset, independently of each other, and
    // the reason goes through trimmedOrNull.
    const QJsonObject body{
        {"durationMinutes", timeout.durationMinutes ? QJsonValue(*timeout.durationMinutes) : QJsonValue::Null},
        {"untilUtc", orNull(timeout.untilUtc)},
        {"reason", trimmedOrNull(timeout.reason)}};
    return callDiscarding(rest, "PUT", path(u"/servers/{serverId}/members/{userId}/timeout", {serverId, userId}),
                          body);
}

OutcomeTask clearMemberTimeout(RestTransport &rest, const QString &serverId, const QString &userId)
{
    // Clearing a timeout needs no body; only the path is sent.
    return callDiscarding(rest, "DELETE", path(u"/servers/{serverId}/members/{userId}/timeout", {serverId, userId}));
}

OutcomeTask applyMemberBan(RestTransport &rest, const QString &serverId, const QString &userId, const QString &reason)
{
    // isActive is always true here. Lifting a ban uses the DELETE in clearMemberBan.
    const QJsonObject body{{"reason", trimmedOrNull(reason)}, {"isActive", true}};
    return callDiscarding(rest, "PUT", path(u"/servers/{serverId}/members/{userId}/ban", {serverId, userId}), body);
}

OutcomeTask clearMemberBan(RestTransport &rest, const QString &serverId, const QString &userId)
{
    return callDiscarding(rest, "DELETE", path(u"/servers/{serverId}/members/{userId}/ban", {serverId, userId}));
}

OutcomeTask kickMember(RestTransport &rest, const QString &serverId, const QString &userId)
{
    // A DELETE on the member path itself, distinct from the ban and timeout subpaths.
    return callDiscarding(rest, "DELETE", path(u"/servers/{serverId}/members/{userId}", {serverId, userId}));
}

OutcomeTask moveMemberVoiceChannel(RestTransport &rest, const QString &serverId, const QString &userId,
                                   const QString &channelId)
{
    // channelId is sent as a plain string, never as null.
    return callDiscarding(rest, "PUT",
                          path(u"/servers/{serverId}/members/{userId}/voice-channel", {serverId, userId}),
                          QJsonObject{{"channelId", channelId}});
}

ReplyTask getBans(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/bans", {serverId}));
}

ReplyTask getModerationLogs(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/moderation/logs", {serverId}));
}

// Invites.

ReplyTask createInvite(RestTransport &rest, const QString &serverId, bool isUnlimited)
{
    // An unlimited invite sends "expiresInHours": null; any other invite sends 24. isUnlimited is
    // sent in both cases.
    const QJsonObject body{{"expiresInHours", isUnlimited ? QJsonValue(QJsonValue::Null) : QJsonValue(24)},
                           {"isUnlimited", isUnlimited}};
    return call(rest, "POST", path(u"/servers/{serverId}/invites", {serverId}), body);
}

ReplyTask getInvites(RestTransport &rest, const QString &serverId)
{
    return call(rest, "GET", path(u"/servers/{serverId}/invites", {serverId}));
}

OutcomeTask deleteInvite(RestTransport &rest, const QString &serverId, const QString &inviteId)
{
    return callDiscarding(rest, "DELETE", path(u"/servers/{serverId}/invites/{inviteId}", {serverId, inviteId}));
}

ReplyTask sendDirectInvite(RestTransport &rest, const QString &serverId, const QString &targetUserId)
{
    // Yields the reply through call, unlike deleteInvite.
    return call(rest, "POST", path(u"/servers/{serverId}/invites/direct-messages", {serverId}),
                QJsonObject{{"targetUserId", targetUserId}});
}

} // namespace mirvane::serverApi
