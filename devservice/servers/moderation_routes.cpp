/*
 * Registers the moderation routes for one server: mute, timeout, kick, ban and unban, voice moves,
 * and reading bans and moderation logs. Member-targeted actions go through onMember, which opens
 * the server for the caller, loads the target's membership row and applies canModerate before the
 * action lambda receives a Target. Actions then write the members or bans table, append a
 * moderationLogs row through log, and push events to the target user, the server group, or both.
 * Unban and voice moves run their own checks, because a ban removes the membership row and a move
 * may target the caller themself.
 */
#include "core/body_reader.h"
#include "core/clock.h"
#include "core/events.h"
#include "core/service.h"
#include "servers/server_access.h"
#include "servers/server_areas.h"
#include "servers/server_routes.h"
#include "users/user_records.h"
#include "voice/voice_events.h"

#include <QDateTime>
#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// 28 days in minutes (40320). It bounds both durationMinutes and an absolute untilUtc.
constexpr int kMaxTimeoutMinutes = 28 * 24 * 60;

// Non-string entries in roleIds become empty strings instead of being skipped.
QStringList roleIdsOf(const QJsonObject &member)
{
    QStringList ids;
    for (const QJsonValue &id : member.value("roleIds").toArray())
        ids << id.toString();
    return ids;
}

// The service's own copy of the rule the client offers actions by: owner over everyone but
// themself; others need the permission and a strictly higher top role than the target.
bool canModerate(const ServerScope &scope, const QString &targetId, const QJsonObject &target, const QString &permission)
{
    // This test comes before the owner test, so not even the owner can moderate themself.
    if (targetId == scope.userId())
        return false;
    if (scope.isOwner())
        return true;
    // A non-owner can never act on the server owner, whatever their roles.
    if (!scope.can(permission) || scope.server.value("ownerId").toString() == targetId)
        return false;
    // Strictly higher: a moderator whose top role is at 5 cannot act on a member whose top role is
    // also at 5. A target with no non-default roles sits at 0.
    return highestRolePosition(roleIdsOf(target), scope.roles) < scope.highestPosition();
}

// Appends one log row per action, with both display names looked up and stored at write time.
// Reason is null when none was given.
void log(Service &service, const ServerScope &scope, const QString &action, const QString &targetId, const QJsonValue &reason)
{
    service.state().table("moderationLogs").put(QJsonObject{
        {"id", newId()}, {"serverId", scope.id()}, {"actionType", action},
        {"actorDisplayName", findUser(service, scope.userId()).value("displayName")},
        {"targetDisplayName", findUser(service, targetId).value("displayName")},
        {"targetUserId", targetId}, {"reason", reason}, {"createdAt", nowIso()}});
    service.state().changed();
}

// Who sees the logs and bans tabs of the server settings, and so may load them.
bool mayReadModeration(const ServerScope &scope)
{
    // Any one of these five permissions is enough. The logs route additionally accepts
    // ManageServerSettings.
    for (const char *permission : {"ManageRoles", "KickMembers", "MuteMembers", "BanMembers", "TimeoutMembers"})
        if (scope.can(QLatin1String(permission)))
            return true;
    return false;
}

// Empty or whitespace-only reasons become null. Others are trimmed, then cut to 500 characters.
QJsonValue reasonOf(BodyReader &body)
{
    const QString reason = body.text("reason").trimmed();
    return reason.isEmpty() ? QJsonValue() : QJsonValue(reason.left(500));
}

// Loads server, target member and the permission check shared by every action on a member.
struct Target
{
    ServerScope scope;
    // The target's user id, taken from the route path.
    QString userId;
    // A copy of the target's membership row as loaded; actions edit it before saving.
    QJsonObject member;
};

// Wraps an action into a route handler. An unknown server gives serverNotFound, no membership row
// for the path user gives memberNotFound, and failing canModerate with the given permission gives
// forbidden. Only then does the action run. Service is captured by reference, so it must outlive
// the registered routes.
template <typename Action>
Handler onMember(Service &service, const QString &permission, Action action)
{
    return [&service, permission, action](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        const QString userId = context.param("userId");
        // An empty object from the members table means the path user has no membership in this
        // server.
        const QJsonObject member = service.state().table("members").get(memberKey(scope->id(), userId));
        if (member.isEmpty())
            return memberNotFound();
        if (!canModerate(*scope, userId, member, permission))
            return errors::forbidden();
        return action(Target{*scope, userId, member}, context);
    };
}

// Pairs the put with changed(), as the other table writes in these routes do.
void saveMember(Service &service, const QJsonObject &member)
{
    service.state().table("members").put(member);
    service.state().changed();
}

// The server's group and the member themself (who may not have the server open).
void timeoutChanged(Service &service, const QString &serverId, const QString &userId, const QJsonValue &until)
{
    // until is null when a timeout is cleared, and an ISO time string otherwise.
    const QJsonObject payload{{"serverId", serverId}, {"userId", userId}, {"timedOutUntil", until}};
    service.events().toGroupAndUsers(serverGroup(serverId), {userId}, QStringLiteral("ServerTimeoutStateChanged"), payload);
}

// Accepts exactly one of durationMinutes (1 to 40320) or untilUtc (an ISO time with milliseconds).
// Sending both, sending neither, or sending an out-of-range number leaves end invalid, so all of
// these fall into the single error below. For example, durationMinutes 90 at 12:00 UTC sets
// timedOutUntil to 13:30 UTC.
Reply applyTimeout(Service &service, Target target, RequestContext &context)
{
    BodyReader body(context.body);
    const auto minutes = body.optionalNumber("durationMinutes");
    const auto until = body.optionalText("untilUtc");
    const QJsonValue reason = reasonOf(body);
    if (body.failed())
        return body.error();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime end;
    if (minutes && !until && *minutes >= 1 && *minutes <= kMaxTimeoutMinutes)
        end = now.addSecs(qint64(*minutes * 60));
    else if (until && !minutes)
        end = QDateTime::fromString(*until, Qt::ISODateWithMs);
    // One check covers every bad input: an unparsable or missing time, a time not after now, or a
    // time beyond the 28-day cap, which also catches a far-future untilUtc.
    if (!end.isValid() || end <= now || end > now.addSecs(qint64(kMaxTimeoutMinutes) * 60))
        return errors::badRequest(QStringLiteral("moderation.timeout_duration_invalid"), QStringLiteral("Choose a valid timeout duration."),
                                  QJsonObject{{"maxMinutes", kMaxTimeoutMinutes}});
    target.member.insert("timedOutUntil", isoTime(end));
    saveMember(service, target.member);
    log(service, target.scope, QStringLiteral("timeout"), target.userId, reason);
    timeoutChanged(service, target.scope.id(), target.userId, isoTime(end));
    // A timed-out member is also taken out of voice in this server, after the row, log and event
    // are written.
    leaveVoiceIn(service, target.userId, target.scope.id());
    return Reply::empty();
}

// Only asks the member's client to move; no voice state changes here. The member must be in a
// channel room of this server, and the destination must be a different voice channel of the same
// server. If so, VoiceChannelMoveRequested goes to that user alone.
Reply moveMember(Service &service, const ServerScope &scope, const QString &userId, RequestContext &context)
{
    BodyReader body(context.body);
    const QString channelId = body.text("channelId");
    if (body.failed())
        return body.error();
    // section takes the text after the first colon as a channel id. The "channel:" prefix test
    // below rejects an empty room or a room of another kind, even if its suffix happens to name a
    // channel.
    const QString room = service.voice().roomOf(userId);
    const QJsonObject from = service.state().table("channels").get(room.section(u':', 1));
    if (!room.startsWith(QLatin1String("channel:")) || from.value("serverId").toString() != scope.id())
        return errors::badRequest(QStringLiteral("moderation.move_target_member_not_in_voice"), QStringLiteral("The member is not in voice."));
    const QJsonObject to = service.state().table("channels").get(channelId);
    // A missing channel gives an empty object whose serverId never matches, so unknown channels
    // and channels of other servers both report not found.
    if (to.value("serverId").toString() != scope.id())
        return errors::notFound(QStringLiteral("moderation.move_target_channel_not_found"), QStringLiteral("The destination voice channel could not be found."));
    // Moving a member into the channel they are already in is rejected as invalid.
    if (to.value("type").toString() != QLatin1String("voice") || channelId == from.value("id").toString())
        return errors::badRequest(QStringLiteral("moderation.move_target_channel_invalid"), QStringLiteral("The destination channel is not valid for moving."));
    service.events().toUsers({userId}, QStringLiteral("VoiceChannelMoveRequested"),
                             QJsonObject{{"fromChannelId", from.value("id")}, {"toChannelId", channelId}});
    return Reply::empty();
}

// Names come from the users table at request time, whereas log rows keep the names stored when
// they were written.
QJsonObject banRecord(Service &service, const QJsonObject &ban)
{
    const QJsonObject user = findUser(service, ban.value("userId").toString());
    return QJsonObject{{"id", ban.value("id")}, {"userId", ban.value("userId")}, {"username", user.value("username")},
                       {"displayName", user.value("displayName")},
                       {"actorDisplayName", findUser(service, ban.value("actorId").toString()).value("displayName")},
                       {"reason", ban.value("reason")}, {"isActive", ban.value("isActive")},
                       {"createdAt", ban.value("createdAt")}, {"liftedAt", ban.value("liftedAt")}};
}

// Returns a list because the unban route deactivates every active row it finds for the pair.
QList<QJsonObject> activeBans(Service &service, const QString &serverId, const QString &userId)
{
    return service.state().table("bans").where([&](const QJsonObject &row) {
        return row.value("serverId").toString() == serverId && row.value("userId").toString() == userId
               && row.value("isActive").toBool();
    });
}

void banStateChanged(Service &service, const QString &serverId, const QString &userId, bool active)
{
    const QJsonObject payload{{"serverId", serverId}, {"userId", userId}, {"isActive", active}};
    service.events().toGroupAndUsers(serverGroup(serverId), {userId}, QStringLiteral("ServerBanStateChanged"), payload);
}

} // namespace

void registerModerationRoutes(Service &service)
{
    // Only muting is logged, not unmuting. The target gets ServerMuteStateChanged directly, and
    // announceServerChange reports ServerMembersChanged.
    service.api("PUT", "/servers/{serverId}/members/{userId}/mute", onMember(service, "MuteMembers", [&service](Target target, RequestContext &context) {
        if (!context.body.value("isMuted").isBool())
            return errors::badRequest(QStringLiteral("request.invalid"), QStringLiteral("isMuted is a boolean."));
        const bool muted = context.body.value("isMuted").toBool();
        target.member.insert("isMuted", muted);
        saveMember(service, target.member);
        if (muted)
            log(service, target.scope, QStringLiteral("mute"), target.userId, QJsonValue());
        service.events().toUsers({target.userId}, QStringLiteral("ServerMuteStateChanged"),
                                 QJsonObject{{"serverId", target.scope.id()}, {"isMuted", muted}});
        announceServerChange(service, target.scope.id(), QStringLiteral("ServerMembersChanged"));
        return Reply::empty();
    }));
    service.api("PUT", "/servers/{serverId}/members/{userId}/timeout", onMember(service, "TimeoutMembers", [&service](Target target, RequestContext &context) {
        return applyTimeout(service, target, context);
    }));
    // Clearing stores null, logs and emits the event even when no timeout was set.
    service.api("DELETE", "/servers/{serverId}/members/{userId}/timeout", onMember(service, "TimeoutMembers", [&service](Target target, RequestContext &) {
        target.member.insert("timedOutUntil", QJsonValue());
        saveMember(service, target.member);
        log(service, target.scope, QStringLiteral("timeout_cleared"), target.userId, QJsonValue());
        timeoutChanged(service, target.scope.id(), target.userId, QJsonValue());
        return Reply::empty();
    }));
    // The ServerRemoved event is sent to the user before removeMember deletes the membership.
    service.api("DELETE", "/servers/{serverId}/members/{userId}", onMember(service, "KickMembers", [&service](Target target, RequestContext &) {
        log(service, target.scope, QStringLiteral("kick"), target.userId, QJsonValue());
        leaveVoiceIn(service, target.userId, target.scope.id());
        service.events().toUsers({target.userId}, QStringLiteral("ServerRemoved"), QJsonObject{{"serverId", target.scope.id()}});
        removeMember(service, target.scope.id(), target.userId);
        return Reply::empty();
    }));
    service.api("PUT", "/servers/{serverId}/members/{userId}/ban", onMember(service, "BanMembers", [&service](Target target, RequestContext &context) {
        BodyReader body(context.body);
        const QJsonValue reason = reasonOf(body);
        if (body.failed())
            return body.error();
        // If an active ban already exists, no second row is added, but logging, voice removal, the
        // event and member removal still happen.
        if (activeBans(service, target.scope.id(), target.userId).isEmpty())
            service.state().table("bans").put(QJsonObject{
                {"id", newId()}, {"serverId", target.scope.id()}, {"userId", target.userId}, {"actorId", target.scope.userId()},
                {"reason", reason}, {"isActive", true}, {"createdAt", nowIso()}, {"liftedAt", QJsonValue()}});
        log(service, target.scope, QStringLiteral("ban"), target.userId, reason);
        leaveVoiceIn(service, target.userId, target.scope.id());
        banStateChanged(service, target.scope.id(), target.userId, true);
        removeMember(service, target.scope.id(), target.userId);
        return Reply::empty();
    }));
    // Does not use onMember, because the banned user no longer has a membership row. Only the
    // caller's BanMembers permission is checked here, with no role-position comparison.
    service.api("DELETE", "/servers/{serverId}/members/{userId}/ban", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        if (!scope->can("BanMembers"))
            return errors::forbidden();
        const QString userId = context.param("userId");
        const auto bans = activeBans(service, scope->id(), userId);
        if (bans.isEmpty())
            return errors::notFound(QStringLiteral("moderation.ban_not_found"), QStringLiteral("This user is not banned."));
        // Every active ban row for the user is deactivated, and each is stamped with its own
        // nowIso time.
        for (QJsonObject ban : bans) {
            ban.insert("isActive", false);
            ban.insert("liftedAt", nowIso());
            service.state().table("bans").put(ban);
        }
        log(service, *scope, QStringLiteral("ban_lifted"), userId, QJsonValue());
        banStateChanged(service, scope->id(), userId, false);
        return Reply::empty();
    });
    service.api("PUT", "/servers/{serverId}/members/{userId}/voice-channel", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        const QString userId = context.param("userId");
        const QJsonObject member = service.state().table("members").get(memberKey(scope->id(), userId));
        if (member.isEmpty())
            return memberNotFound();
        // Moving oneself needs only MoveMembers. Moving someone else also needs canModerate's
        // ownership and role-position rule.
        const bool allowed = userId == context.userId ? scope->can("MoveMembers") : canModerate(*scope, userId, member, "MoveMembers");
        if (!allowed)
            return errors::forbidden();
        return moveMember(service, *scope, userId, context);
    });
    service.api("GET", "/servers/{serverId}/bans", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        if (!mayReadModeration(*scope))
            return errors::forbidden();
        QJsonArray out;
        for (const QJsonObject &ban : rowsOfServer(service, "bans", scope->id()))
            out.append(banRecord(service, ban));
        return Reply::json(out);
    });
    service.api("GET", "/servers/{serverId}/moderation/logs", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        if (!mayReadModeration(*scope) && !scope->can("ManageServerSettings"))
            return errors::forbidden();
        QList<QJsonObject> rows = rowsOfServer(service, "moderationLogs", scope->id());
        std::reverse(rows.begin(), rows.end());
        QJsonArray out;
        for (QJsonObject row : rows) {
            // serverId and targetUserId are stripped, so readers see display names but not the
            // target's user id.
            row.remove("serverId");
            row.remove("targetUserId");
            out.append(row);
        }
        return Reply::json(out);
    });
}

} // namespace mirvane::devservice
