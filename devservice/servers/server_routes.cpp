/*
 * Registers the server-level HTTP routes and holds the mutations they share: creating a server
 * with its starter layout, adding and removing members, and deleting a server together with its
 * dependent rows. Every route except listing and creation first opens the caller's server scope
 * and answers not-found when the server is missing or the caller is not a member. Where needed, a
 * permission or ownership check follows. Mutations write to the state tables, then mark the state
 * changed and push events to clients. The routes of the other server areas are registered last.
 */
#include "servers/server_routes.h"

#include "core/body_reader.h"
#include "core/clock.h"
#include "core/events.h"
#include "core/service.h"
#include "servers/server_access.h"
#include "servers/server_areas.h"

#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// Counted in UTF-16 code units after trimming, and also reported to clients as maxLength in the
// error.
constexpr int kMaxServerName = 100;

// Each row gets a fresh id and the server id before the given fields; a given id or serverId key
// would replace them, because insert overwrites.
QJsonObject newRow(const QString &serverId, std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    QJsonObject row{{"id", newId()}, {"serverId", serverId}};
    for (const auto &[key, value] : members)
        row.insert(key, value);
    return row;
}

// Trimming comes first, so a name of only spaces is rejected and the length rule applies to the
// trimmed text. Both the empty case and the too-long case give nullopt.
std::optional<QString> serverName(BodyReader &body)
{
    const QString name = body.text("name").trimmed();
    if (name.isEmpty() || name.size() > kMaxServerName)
        return std::nullopt;
    return name;
}

Reply nameRequired()
{
    return errors::badRequest(QStringLiteral("moderation.server_name_required"),
                              QStringLiteral("The server name cannot be empty."),
                              QJsonObject{{"maxLength", kMaxServerName}});
}

// Order matters here. Member ids are read and notified before the members table is cleared, and
// channel ids are collected before the channels table is cleared, so messages and read states of
// those channels can still be matched.
void deleteServer(Service &service, const QString &serverId)
{
    const QStringList members = memberUserIds(service, serverId);
    service.events().toUsers(members, QStringLiteral("ServerRemoved"), QJsonObject{{"serverId", serverId}});
    QStringList channelIds;
    for (const QJsonObject &channel : rowsOfServer(service, QStringLiteral("channels"), serverId))
        channelIds << channel.value("id").toString();
    for (const QString &userId : members) {
        service.events().removeUserFromGroup(userId, serverGroup(serverId));
        for (const QString &channelId : channelIds)
            service.events().removeUserFromGroup(userId, channelGroup(channelId));
    }
    StateStore &state = service.state();
    const auto ofServer = [&](const QJsonObject &row) { return row.value("serverId").toString() == serverId; };
    // Every table whose rows carry serverId is cleared with the same predicate; messages and read
    // states have no serverId and are matched by channel below.
    for (const char *table : {"channels", "categories", "roles", "members", "overwrites", "invites", "bans",
                              "moderationLogs", "emojis", "commands"})
        state.table(QString::fromLatin1(table)).removeWhere(ofServer);
    const auto inChannels = [&](const QJsonObject &row) { return channelIds.contains(row.value("channelId").toString()); };
    state.table(QStringLiteral("messages")).removeWhere(inChannels);
    state.table(QStringLiteral("readStates")).removeWhere(inChannels);
    // The server row goes last, followed by one changed() for the whole deletion. No server-group
    // event is sent, because members were already told through ServerRemoved and taken out of the
    // group.
    state.table(QStringLiteral("servers")).remove(serverId);
    state.changed();
}

} // namespace

// The starter layout links each default channel to its category by the category's generated id.
// The everyone role sits at position 0, the text and voice categories at 0 and 1, and each channel
// at position 0 within its category.
QString createServer(Service &service, const QString &ownerId, const QString &name)
{
    StateStore &state = service.state();
    const QString serverId = newId();
    const QString now = nowIso();
    state.table("servers").put(QJsonObject{{"id", serverId}, {"name", name}, {"ownerId", ownerId},
                                           {"iconUrl", QJsonValue::Null}, {"backgroundUrl", QJsonValue::Null},
                                           {"createdAt", now}});
    state.table("roles").put(newRow(serverId, {{"name", "@everyone"}, {"colorHex", QJsonValue::Null}, {"position", 0},
        {"permissions", QJsonArray::fromStringList(defaultEveryonePermissions())}, {"displaySeparately", false},
        {"mentionable", false}, {"isSystemDefault", true}}));
    const QJsonObject text = newRow(serverId, {{"name", "Text Channels"}, {"position", 0}});
    const QJsonObject voice = newRow(serverId, {{"name", "Voice Channels"}, {"position", 1}});
    state.table("categories").put(text);
    state.table("categories").put(voice);
    state.table("channels").put(newRow(serverId, {{"name", "general"}, {"type", "text"}, {"topic", QJsonValue::Null},
        {"categoryId", text.value("id")}, {"position", 0}}));
    state.table("channels").put(newRow(serverId, {{"name", "General"}, {"type", "voice"}, {"topic", QJsonValue::Null},
        {"categoryId", voice.value("id")}, {"position", 0}}));
    addMember(service, serverId, ownerId);
    state.changed();
    return serverId;
}

// An existing member row is left untouched with no event, so a repeated join keeps the original
// joinedAt, nickname and roles.
void addMember(Service &service, const QString &serverId, const QString &userId)
{
    Table &members = service.state().table("members");
    if (members.contains(memberKey(serverId, userId)))
        return;
    members.put(QJsonObject{{"id", memberKey(serverId, userId)}, {"serverId", serverId}, {"userId", userId},
                            {"nickname", QJsonValue::Null}, {"roleIds", QJsonArray()}, {"isMuted", false},
                            {"isTextMuted", false}, {"timedOutUntil", QJsonValue::Null},
                            {"mentionsEnabled", true}, {"joinedAt", nowIso()}});
    announceServerChange(service, serverId, QStringLiteral("ServerMembersChanged"));
}

// When no row was removed, nothing else happens and no event is sent. Otherwise the user leaves
// the server group and the group of every channel in the server.
void removeMember(Service &service, const QString &serverId, const QString &userId)
{
    if (!service.state().table("members").remove(memberKey(serverId, userId)))
        return;
    service.events().removeUserFromGroup(userId, serverGroup(serverId));
    for (const QJsonObject &channel : rowsOfServer(service, QStringLiteral("channels"), serverId))
        service.events().removeUserFromGroup(userId, channelGroup(channel.value("id").toString()));
    announceServerChange(service, serverId, QStringLiteral("ServerMembersChanged"));
}

void registerServerRoutes(Service &service)
{
    // Scans all member rows for the caller; a membership whose server row no longer exists is
    // skipped, because openServer returns nothing for it.
    service.api("GET", "/servers", [&service](RequestContext &context) {
        QJsonArray out;
        for (const QJsonObject &member : service.state().table("members").all()) {
            if (member.value("userId").toString() != context.userId)
                continue;
            if (const auto scope = openServer(service, member.value("serverId").toString(), context.userId))
                out.append(serverRecord(service, *scope));
        }
        return Reply::json(out);
    });

    service.api("POST", "/servers", [&service](RequestContext &context) {
        BodyReader body(context.body);
        const auto name = serverName(body);
        // Body errors are checked before the name result, so a malformed body reports its own
        // error rather than name-required.
        if (body.failed())
            return body.error();
        if (!name)
            return nameRequired();
        const QString serverId = createServer(service, context.userId, *name);
        // The scope is dereferenced without a check because createServer has just written both the
        // server row and the owner's member row.
        return Reply::json(serverRecord(service, *openServer(service, serverId, context.userId)), 201);
    });

    service.api("GET", "/servers/{serverId}", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        return scope ? Reply::json(serverRecord(service, *scope)) : serverNotFound();
    });

    service.api("PATCH", "/servers/{serverId}", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        // Only the name changes; every other field is kept from the stored row.
        if (!scope->can("ManageServerSettings"))
            return errors::forbidden();
        BodyReader body(context.body);
        const auto name = serverName(body);
        if (body.failed())
            return body.error();
        if (!name)
            return nameRequired();
        QJsonObject server = scope->server;
        server.insert("name", *name);
        service.state().table("servers").put(server);
        announceServerChange(service, scope->id(), QStringLiteral("ServerUpdated"));
        // The scope is reopened so the reply shows the new name; scope->server still holds the row
        // as it was before the change.
        return Reply::json(serverRecord(service, *openServer(service, scope->id(), context.userId)));
    });

    service.api("DELETE", "/servers/{serverId}", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        // Deletion depends on ownership alone; no permission grants it.
        if (!scope->isOwner())
            return errors::forbidden();
        deleteServer(service, scope->id());
        return Reply::empty();
    });

    service.api("DELETE", "/servers/{serverId}/membership", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        // The owner is refused with a bad request rather than forbidden, so a server always keeps
        // its owner as a member.
        if (scope->isOwner())
            return errors::badRequest(QStringLiteral("moderation.owner_cannot_leave"),
                                      QStringLiteral("The server owner cannot leave the server."));
        removeMember(service, scope->id(), context.userId);
        return Reply::empty();
    });

    registerChannelRoutes(service);
    registerRoleRoutes(service);
    registerMemberRoutes(service);
    registerInviteRoutes(service);
    registerModerationRoutes(service);
    registerMediaRoutes(service);
}

} // namespace mirvane::devservice
