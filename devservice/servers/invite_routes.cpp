/*
 * Serves server invites: creating link invites with an optional expiry and use limit, sending a
 * one-day invite as a direct message, listing, deleting, previewing by code and joining. Every
 * invite is a row in the invites table, stored by id and found by its random code. storeInvite
 * writes that row, and inviteRecord turns it into the reply shape with the server name, icon and
 * member count. Joining checks the invite, the server, membership, expiry, use count and bans in
 * that order, then raises useCount and adds the member. Route handlers capture the service by
 * reference, so it must outlive them.
 */
#include "core/body_reader.h"
#include "core/clock.h"
#include "core/service.h"
#include "messages/message_actions.h"
#include "servers/server_access.h"
#include "servers/server_areas.h"
#include "servers/server_routes.h"
#include "social/conversation_records.h"
#include "social/relationships.h"
#include "users/user_records.h"

#include <QDateTime>
#include <QJsonArray>
#include <sodium.h>

namespace mirvane::devservice {

namespace {

// Upper bound for expiresInHours: seven days counted in hours, which is 168.
constexpr int kMaxExpiryHours = 24 * 7;

QString newInviteCode()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString code;
    // randombytes_uniform returns an index in [0, n) without modulo bias, so each of the eight
    // characters is drawn evenly from the alphabet.
    for (int i = 0; i < 8; ++i)
        code += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return code;
}

Reply inviteError(int status, const QString &code, const QString &message)
{
    return Reply::error(status, code, message);
}

// Scans the whole invites table and returns the first row whose code matches exactly, case
// included, or an empty object when no row matches.
QJsonObject inviteByCode(Service &service, const QString &code)
{
    const auto found = service.state().table("invites").where([&](const QJsonObject &row) {
        return row.value("code").toString() == code;
    });
    return found.isEmpty() ? QJsonObject() : found.first();
}

// The server and creator are looked up at call time, so a renamed server or creator shows the new
// name, and memberCount is the current size of the member list. useCount is forced to an integer,
// while maxUses and expiresAt pass through as stored, with null meaning unlimited.
QJsonObject inviteRecord(Service &service, const QJsonObject &invite)
{
    const QString serverId = invite.value("serverId").toString();
    const QJsonObject server = service.state().table("servers").get(serverId);
    return QJsonObject{
        {"id", invite.value("id")}, {"code", invite.value("code")}, {"serverId", serverId},
        {"serverName", server.value("name")}, {"serverIconUrl", server.value("iconUrl")},
        {"memberCount", memberUserIds(service, serverId).size()}, {"expiresAt", invite.value("expiresAt")},
        {"maxUses", invite.value("maxUses")}, {"useCount", invite.value("useCount").toInt()},
        {"creatorDisplayName", findUser(service, invite.value("creatorId").toString()).value("displayName")},
        {"createdAt", invite.value("createdAt")},
    };
}

// A null or missing expiresAt never expires. A string is parsed as ISO 8601 with milliseconds and
// counts as expired once it is at or before the current UTC time.
bool isExpired(const QJsonObject &invite)
{
    const QJsonValue expiresAt = invite.value("expiresAt");
    return expiresAt.isString()
        && QDateTime::fromString(expiresAt.toString(), Qt::ISODateWithMs) <= QDateTime::currentDateTimeUtc();
}

// Only a numeric maxUses limits the invite: with maxUses 5 and useCount 5 it is used up, while a
// null maxUses never is.
bool isUsedUp(const QJsonObject &invite)
{
    return invite.value("maxUses").isDouble() && invite.value("useCount").toInt() >= invite.value("maxUses").toInt();
}

// True when at least one ban row for this user and server is still active; ban rows with isActive
// false are ignored.
bool isBanned(Service &service, const QString &serverId, const QString &userId)
{
    return !service.state().table("bans").where([&](const QJsonObject &row) {
        return row.value("serverId").toString() == serverId && row.value("userId").toString() == userId
               && row.value("isActive").toBool();
    }).isEmpty();
}

// Writes a new invite with a fresh id and code and useCount 0, then calls changed() on the state.
// The caller must already have validated expiresAt and maxUses.
QJsonObject storeInvite(Service &service, const QString &serverId, const QString &creatorId, const QJsonValue &expiresAt,
                        const QJsonValue &maxUses)
{
    const QJsonObject invite{{"id", newId()}, {"code", newInviteCode()}, {"serverId", serverId},
                             {"creatorId", creatorId}, {"createdAt", nowIso()}, {"expiresAt", expiresAt},
                             {"maxUses", maxUses}, {"useCount", 0}};
    service.state().table("invites").put(invite);
    service.state().changed();
    return invite;
}

Reply createInvite(Service &service, const ServerScope &scope, const QJsonObject &body)
{
    if (!scope.can("CreateInvites"))
        return errors::forbidden();
    BodyReader reader(body);
    const bool unlimited = reader.boolean("isUnlimited");
    const auto hours = reader.optionalNumber("expiresInHours");
    const auto maxUses = reader.optionalNumber("maxUses");
    if (reader.failed())
        return reader.error();
    // An unlimited invite must not send expiresInHours; otherwise the value is required and must
    // be a whole number from 1 to kMaxExpiryHours. For example, 2.5 fails because int(2.5) is 2,
    // and 0 or 169 fail the range.
    if (unlimited ? hours.has_value() : (!hours || *hours < 1 || *hours > kMaxExpiryHours || *hours != int(*hours)))
        return inviteError(400, QStringLiteral("invites.expiry_invalid"), QStringLiteral("The invite expiry is invalid."));
    // maxUses is optional, but when given it must be a whole number from 1 to 1000: 1000 passes,
    // while 0 or 10.5 do not.
    if (maxUses && (*maxUses < 1 || *maxUses > 1000 || *maxUses != int(*maxUses)))
        return inviteError(400, QStringLiteral("invites.max_uses_invalid"), QStringLiteral("The invite usage limit is invalid."));
    // The expiry is now plus hours times 3600 seconds, so 24 hours adds 86400 seconds. An
    // unlimited invite stores null, which isExpired treats as never expiring.
    const QJsonValue expiresAt = unlimited ? QJsonValue() : QJsonValue(isoTime(QDateTime::currentDateTimeUtc().addSecs(qint64(*hours) * 3600)));
    const QJsonObject invite = storeInvite(service, scope.id(), scope.userId(), expiresAt,
                                           maxUses ? QJsonValue(int(*maxUses)) : QJsonValue());
    // Replies 201 with the same record shape that the list and preview routes return.
    return Reply::json(inviteRecord(service, invite), 201);
}

Reply sendDirectInvite(Service &service, const ServerScope &scope, const QJsonObject &body)
{
    if (!scope.can("CreateInvites"))
        return errors::forbidden();
    BodyReader reader(body);
    const QString targetId = reader.text("targetUserId");
    if (reader.failed())
        return reader.error();
    const QJsonObject target = findUser(service, targetId);
    if (target.isEmpty())
        return inviteError(404, QStringLiteral("invites.target_user_not_found"), QStringLiteral("The selected user could not be found."));
    // A user cannot send an invite to themselves or to a bot account.
    if (targetId == scope.userId() || target.value("isBot").toBool())
        return inviteError(400, QStringLiteral("invites.target_user_invalid"), QStringLiteral("The selected user is not eligible."));
    // Membership is checked before the block and conversation steps, so nothing is created for a
    // user who is already in the server.
    if (service.state().table("members").contains(memberKey(scope.id(), targetId)))
        return inviteError(409, QStringLiteral("invites.target_already_member"), QStringLiteral("The selected user is already in the server."));
    if (isBlockedEitherWay(service, scope.userId(), targetId))
        return inviteError(403, QStringLiteral("invites.direct_message_blocked"), QStringLiteral("An invite message cannot be sent to this user."));
    // An existing direct conversation is reused. The direct-message preference is checked only
    // when a new conversation must be created, and a missing allowDirectMessagesFromNonFriends
    // counts as true.
    QJsonObject conversation = directConversation(service, scope.userId(), targetId);
    if (conversation.isEmpty()) {
        if (!target.value("allowDirectMessagesFromNonFriends").toBool(true) && !areFriends(service, scope.userId(), targetId))
            return inviteError(403, QStringLiteral("invites.direct_message_disabled"), QStringLiteral("The target user does not accept direct messages."));
        // The inviting user is both the creator and one of the two participants, and
        // announceConversation runs before any message is stored.
        conversation = createConversation(service, QStringLiteral("direct"), scope.userId(), {scope.userId(), targetId}, QJsonValue());
        announceConversation(service, conversation);
    }
    // A direct invite always expires after 24 hours and has no use limit.
    const QJsonObject invite = storeInvite(service, scope.id(), scope.userId(),
                                           isoTime(QDateTime::currentDateTimeUtc().addSecs(24 * 3600)), QJsonValue());
    const auto messages = openConversationMessages(service, conversation.value("id").toString(), scope.userId());
    const QString now = nowIso();
    // The invite travels as ordinary message content: the fixed prefix mirvane-invite: followed by
    // the code. The remaining fields take the values of a new, unedited message with no
    // attachments or reactions.
    const QJsonObject row{{"id", newId()}, {"conversationId", conversation.value("id")}, {"authorId", scope.userId()},
                          {"content", QStringLiteral("mirvane-invite:") + invite.value("code").toString()},
                          {"createdAt", now}, {"editedAt", QJsonValue()}, {"pinnedAt", QJsonValue()}, {"isDeleted", false},
                          {"replyToId", QJsonValue()}, {"linkPreview", QJsonValue()}, {"attachments", QJsonArray()},
                          {"reactions", QJsonArray()}};
    service.state().table("messages").put(row);
    // Both the message and the conversation with its new timestamps are stored, and changed() is
    // called, before publishMessage sends the row to the conversation.
    conversation.insert("lastMessageAt", now);
    conversation.insert("updatedAt", now);
    service.state().table("conversations").put(conversation);
    service.state().changed();
    publishMessage(service, *messages, row, true);
    return Reply::json(QJsonObject{{"invite", inviteRecord(service, invite)}, {"conversationId", conversation.value("id")}}, 201);
}

Reply join(Service &service, RequestContext &context)
{
    QJsonObject invite = inviteByCode(service, context.param("code"));
    if (invite.isEmpty())
        return inviteError(404, QStringLiteral("invites.not_found"), QStringLiteral("Invite not found."));
    const QString serverId = invite.value("serverId").toString();
    if (!service.state().table("servers").contains(serverId))
        return inviteError(404, QStringLiteral("invites.server_not_found"), QStringLiteral("The server behind this invite could not be found."));
    // An existing member gets 409 even when the invite has also expired or is used up, because
    // membership is checked first.
    if (service.state().table("members").contains(memberKey(serverId, context.userId)))
        return inviteError(409, QStringLiteral("invites.already_member"), QStringLiteral("You are already a member of this server."));
    if (isExpired(invite))
        return inviteError(410, QStringLiteral("invites.expired"), QStringLiteral("This invite has expired."));
    if (isUsedUp(invite))
        return inviteError(410, QStringLiteral("invites.max_uses_exceeded"), QStringLiteral("This invite can no longer be used."));
    if (isBanned(service, serverId, context.userId))
        return inviteError(403, QStringLiteral("invites.server_banned"), QStringLiteral("You are not allowed to join this server."));
    // useCount is raised on the copy and stored before the member is added, so the next join
    // compares the new count against maxUses.
    invite.insert("useCount", invite.value("useCount").toInt() + 1);
    service.state().table("invites").put(invite);
    addMember(service, serverId, context.userId);
    // Replies with the server as the new member now sees it, opened again after addMember.
    return Reply::json(serverRecord(service, *openServer(service, serverId, context.userId)));
}

} // namespace

void registerInviteRoutes(Service &service)
{
    // The CreateInvites check happens inside createInvite; a server the user cannot open gives
    // serverNotFound instead.
    service.api("POST", "/servers/{serverId}/invites", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        return scope ? createInvite(service, *scope, context.body) : serverNotFound();
    });
    service.api("GET", "/servers/{serverId}/invites", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        // A holder of ManageInvites sees every invite of the server, while a member with only
        // CreateInvites sees just the invites they created.
        const bool manager = scope->can("ManageInvites");
        if (!manager && !scope->can("CreateInvites"))
            return errors::forbidden();
        QJsonArray out;
        for (const QJsonObject &invite : rowsOfServer(service, "invites", scope->id()))
            if (manager || invite.value("creatorId").toString() == context.userId)
                out.append(inviteRecord(service, invite));
        return Reply::json(out);
    });
    service.api("DELETE", "/servers/{serverId}/invites/{inviteId}", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        const QJsonObject invite = service.state().table("invites").get(context.param("inviteId"));
        // An invite belonging to another server gets the same 404 as an unknown one.
        if (invite.value("serverId").toString() != scope->id())
            return inviteError(404, QStringLiteral("invites.not_found"), QStringLiteral("Invite not found."));
        // Creators may delete their own invites without ManageInvites.
        if (!scope->can("ManageInvites") && invite.value("creatorId").toString() != context.userId)
            return errors::forbidden();
        service.state().table("invites").remove(invite.value("id").toString());
        service.state().changed();
        return Reply::empty();
    });
    service.api("POST", "/servers/{serverId}/invites/direct-messages", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        return scope ? sendDirectInvite(service, *scope, context.body) : serverNotFound();
    });
    // The preview needs no server scope, so anyone with the code sees the server name, icon and
    // member count. Expired or used-up invites are still shown here; only join rejects them.
    service.api("GET", "/invites/{code}", [&service](RequestContext &context) {
        const QJsonObject invite = inviteByCode(service, context.param("code"));
        if (invite.isEmpty())
            return inviteError(404, QStringLiteral("invites.not_found"), QStringLiteral("Invite not found."));
        if (!service.state().table("servers").contains(invite.value("serverId").toString()))
            return inviteError(404, QStringLiteral("invites.server_not_found"), QStringLiteral("The server behind this invite could not be found."));
        return Reply::json(inviteRecord(service, invite));
    });
    service.api("POST", "/invites/{code}/join", [&service](RequestContext &context) { return join(service, context); });
}

} // namespace mirvane::devservice
