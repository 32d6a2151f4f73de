/*
 * Serves the friendship and block endpoints on top of the "friendships" and "blocks" tables. A
 * friendship row links a requester and an addressee, and its status is pending, accepted or
 * rejected. Block rows are keyed "blocker:blocked", so a single lookup tells whether one user
 * blocked another. Each change puts or removes rows and calls state().changed(). It then pushes
 * FriendshipUpdated, FriendshipRemoved or UserBlockUpdated to the users involved. Sending or
 * accepting a request also leaves a notification for the other side. Blocking deletes any
 * friendship between the pair before writing the block.
 */
#include "core/body_reader.h"
#include "core/clock.h"
#include "core/events.h"
#include "core/service.h"
#include "messages/notifications.h"
#include "social/relationships.h"
#include "users/user_records.h"

#include <QJsonArray>

namespace mirvane::devservice {

namespace {

Reply userNotFound()
{
    return errors::notFound(QStringLiteral("friends.user_not_found"), QStringLiteral("User not found."));
}

Reply requestNotFound()
{
    return errors::notFound(QStringLiteral("friends.request_not_found"), QStringLiteral("Friend request not found."));
}

// Returns the addressee when userId is the requester, and the requester in every other case,
// including when userId is on neither side.
QString otherOf(const QJsonObject &friendship, const QString &userId)
{
    const QString requester = friendship.value("requesterId").toString();
    return requester == userId ? friendship.value("addresseeId").toString() : requester;
}

// Both users receive the same payload. directConversationId is added only when a direct
// conversation already exists between them.
void friendshipChanged(Service &service, const QJsonObject &friendship)
{
    const QString a = friendship.value("requesterId").toString();
    const QString b = friendship.value("addresseeId").toString();
    QJsonObject payload{{"friendshipId", friendship.value("id")}, {"status", friendship.value("status")}};
    const QJsonObject direct = directConversation(service, a, b);
    if (!direct.isEmpty())
        payload.insert("directConversationId", direct.value("id"));
    service.events().toUsers({a, b}, QStringLiteral("FriendshipUpdated"), payload);
}

// key names the column that holds the other user, blockedId or blockerId, depending on which side
// the caller is on.
QJsonObject blockedUser(Service &service, const QJsonObject &block, const QString &key)
{
    const QJsonObject user = findUser(service, block.value(key).toString());
    return QJsonObject{{"userId", user.value("id")}, {"username", user.value("username")},
                       {"displayName", user.value("displayName")}, {"avatarUrl", user.value("avatarUrl")},
                       {"blockedAt", block.value("createdAt")}};
}

// Builds the whole view in one pass over all friendships. Accepted rows become friend entries with
// the direct conversation id, or null when there is none. Pending rows go to incoming when the
// caller is the addressee and to outgoing otherwise. Rejected rows are left out. A second pass
// splits blocks by which side of the row the caller is on.
Reply overview(Service &service, const QString &me)
{
    QJsonArray friends, incoming, outgoing, blocked, blockedBy;
    for (const QJsonObject &row : service.state().table("friendships").all()) {
        const bool mine = row.value("requesterId").toString() == me || row.value("addresseeId").toString() == me;
        if (!mine)
            continue;
        const QString otherId = otherOf(row, me);
        const QJsonObject other = findUser(service, otherId);
        const QString status = row.value("status").toString();
        if (status == QLatin1String("accepted")) {
            QJsonObject entry = userSummary(service, other);
            const QJsonObject direct = directConversation(service, me, otherId);
            entry.insert("directConversationId", direct.isEmpty() ? QJsonValue() : direct.value("id"));
            entry.insert("friendsSince", row.value("acceptedAt"));
            friends.append(entry);
        } else if (status == QLatin1String("pending")) {
            const QJsonObject entry{{"friendshipId", row.value("id")}, {"user", userSummary(service, other)},
                                    {"createdAt", row.value("createdAt")}};
            (row.value("addresseeId").toString() == me ? incoming : outgoing).append(entry);
        }
    }
    for (const QJsonObject &block : service.state().table("blocks").all()) {
        if (block.value("blockerId").toString() == me)
            blocked.append(blockedUser(service, block, "blockedId"));
        else if (block.value("blockedId").toString() == me)
            blockedBy.append(blockedUser(service, block, "blockerId"));
    }
    return Reply::json(QJsonObject{{"friends", friends}, {"incomingRequests", incoming}, {"outgoingRequests", outgoing},
                                   {"blockedUsers", blocked}, {"blockedByUsers", blockedBy}});
}

Reply search(Service &service, RequestContext &context)
{
    // The query is trimmed and lowercased. Usernames are matched as stored, while display names
    // are lowercased before matching.
    const QString query = context.queryValue("q").trimmed().toLower();
    QJsonArray out;
    // A blank query returns an empty list, not every user.
    if (query.isEmpty())
        return Reply::json(out);
    for (const QJsonObject &user : service.state().table("users").all()) {
        const QString id = user.value("id").toString();
        // The caller and bot users are never listed.
        if (id == context.userId || user.value("isBot").toBool()
            || !(user.value("username").toString().contains(query)
                 || user.value("displayName").toString().toLower().contains(query)))
            continue;
        QJsonObject entry = userSummary(service, user);
        const QJsonObject friendship = friendshipBetween(service, context.userId, id);
        QString state = QStringLiteral("none");
        QJsonValue friendshipId;
        // A block by the caller outranks any friendship state. A block in the other direction is
        // not checked here, so such users show their friendship state.
        if (hasBlocked(service, context.userId, id)) {
            state = QStringLiteral("blocked");
        } else if (!friendship.isEmpty()) {
            const QString status = friendship.value("status").toString();
            if (status == QLatin1String("accepted")) {
                state = QStringLiteral("friends");
            } else if (status == QLatin1String("rejected")) {
                state = QStringLiteral("rejected");
            } else {
                // Pending rows report incoming or outgoing from the caller's side. They are the
                // only state that carries a friendshipId; all others send null.
                state = friendship.value("addresseeId").toString() == context.userId ? QStringLiteral("incoming") : QStringLiteral("outgoing");
                friendshipId = friendship.value("id");
            }
        }
        entry.insert("relationshipState", state);
        entry.insert("friendshipId", friendshipId);
        out.append(entry);
        // Stops at 25 matches, taken in table order.
        if (out.size() >= 25)
            break;
    }
    return Reply::json(out);
}

// Takes the row by value, marks it accepted with the current time and stores it. It then notifies
// the requester, with the addressee as the actor. Used both by the accept route and when a request
// crosses one already pending the other way.
Reply accept(Service &service, QJsonObject friendship)
{
    friendship.insert("status", "accepted");
    friendship.insert("acceptedAt", nowIso());
    service.state().table("friendships").put(friendship);
    service.state().changed();
    friendshipChanged(service, friendship);
    notify(service, friendship.value("requesterId").toString(), QStringLiteral("friend_request_accepted"),
           friendship.value("addresseeId").toString(),
           QJsonObject{{"friendshipId", friendship.value("id")},
                       {"title", findUser(service, friendship.value("addresseeId").toString()).value("displayName")},
                       {"body", QStringLiteral("accepted your friend request")}});
    return Reply::json(QJsonObject{{"friendshipId", friendship.value("id")}, {"status", "accepted"}});
}

Reply sendRequest(Service &service, RequestContext &context)
{
    BodyReader body(context.body);
    const QString target = body.text("targetUserId");
    if (body.failed())
        return body.error();
    if (target == context.userId)
        return errors::badRequest(QStringLiteral("friends.self_request"), QStringLiteral("You cannot befriend yourself."));
    const QJsonObject user = findUser(service, target);
    if (user.isEmpty() || user.value("isBot").toBool())
        return userNotFound();
    if (isBlockedEitherWay(service, context.userId, target))
        return errors::forbidden(QStringLiteral("friends.blocked"));
    QJsonObject friendship = friendshipBetween(service, context.userId, target);
    const QString status = friendship.value("status").toString();
    if (status == QLatin1String("accepted"))
        return errors::conflict(QStringLiteral("friends.already_friends"), QStringLiteral("You are already friends."));
    // A pending request from the target turns this call into accepting it. The reply then carries
    // that older row's id with status accepted.
    if (status == QLatin1String("pending")) {
        if (friendship.value("addresseeId").toString() == context.userId)
            return accept(service, friendship); // they asked first
        return errors::conflict(QStringLiteral("friends.request_pending"), QStringLiteral("The request is already pending."));
    }
    // A rejected row, or one with any other unknown status, is deleted and replaced by a fresh
    // pending row with the caller as requester. So either user may ask again after a rejection.
    if (!friendship.isEmpty())
        service.state().table("friendships").remove(friendship.value("id").toString());
    friendship = QJsonObject{{"id", newId()}, {"requesterId", context.userId}, {"addresseeId", target},
                             {"status", "pending"}, {"createdAt", nowIso()}, {"acceptedAt", QJsonValue()}};
    service.state().table("friendships").put(friendship);
    service.state().changed();
    friendshipChanged(service, friendship);
    notify(service, target, QStringLiteral("friend_request_received"), context.userId,
           QJsonObject{{"friendshipId", friendship.value("id")},
                       {"title", findUser(service, context.userId).value("displayName")},
                       {"body", QStringLiteral("sent you a friend request")}});
    return Reply::json(QJsonObject{{"friendshipId", friendship.value("id")}, {"status", "pending"}}, 201);
}

// Deletes the row first, then reports the change. An accepted friendship sends FriendshipRemoved
// to each side naming the other user. A pending or rejected row sends FriendshipUpdated carrying
// its old status.
void removeFriendship(Service &service, const QJsonObject &friendship)
{
    service.state().table("friendships").remove(friendship.value("id").toString());
    service.state().changed();
    const QString a = friendship.value("requesterId").toString();
    const QString b = friendship.value("addresseeId").toString();
    if (friendship.value("status").toString() == QLatin1String("accepted")) {
        service.events().toUsers({a}, QStringLiteral("FriendshipRemoved"), QJsonObject{{"userId", b}});
        service.events().toUsers({b}, QStringLiteral("FriendshipRemoved"), QJsonObject{{"userId", a}});
    } else {
        friendshipChanged(service, friendship);
    }
}

} // namespace

void registerFriendRoutes(Service &service)
{
    service.api("GET", "/friends", [&service](RequestContext &context) { return overview(service, context.userId); });
    service.api("GET", "/friends/search", [&service](RequestContext &context) { return search(service, context); });
    service.api("POST", "/friends/requests", [&service](RequestContext &context) { return sendRequest(service, context); });

    // Returns the row only when it is pending and the caller holds the given role. An unknown id,
    // the wrong user and an already decided request all come back empty and end as
    // requestNotFound. Accept and reject need the addressee, and cancel needs the requester.
    const auto pendingFor = [&service](RequestContext &context, const QString &role) {
        const QJsonObject friendship = service.state().table("friendships").get(context.param("friendshipId"));
        if (friendship.value("status").toString() != QLatin1String("pending")
            || friendship.value(role).toString() != context.userId)
            return QJsonObject();
        return friendship;
    };
    service.api("POST", "/friends/requests/{friendshipId}/accept", [&service, pendingFor](RequestContext &context) {
        const QJsonObject friendship = pendingFor(context, "addresseeId");
        return friendship.isEmpty() ? requestNotFound() : accept(service, friendship);
    });
    service.api("POST", "/friends/requests/{friendshipId}/reject", [&service, pendingFor](RequestContext &context) {
        QJsonObject friendship = pendingFor(context, "addresseeId");
        if (friendship.isEmpty())
            return requestNotFound();
        // Rejection keeps the row, so search shows "rejected" and the requester's next request
        // replaces it.
        friendship.insert("status", "rejected");
        service.state().table("friendships").put(friendship);
        service.state().changed();
        friendshipChanged(service, friendship);
        return Reply::empty();
    });
    service.api("DELETE", "/friends/requests/{friendshipId}", [&service, pendingFor](RequestContext &context) {
        const QJsonObject friendship = pendingFor(context, "requesterId");
        if (friendship.isEmpty())
            return requestNotFound();
        removeFriendship(service, friendship);
        return Reply::empty();
    });
    service.api("DELETE", "/friends/{userId}", [&service](RequestContext &context) {
        // Only accepted friendships are removed by user id. Pending ones go through the request
        // routes and get not-friends here.
        const QJsonObject friendship = friendshipBetween(service, context.userId, context.param("userId"));
        if (friendship.value("status").toString() != QLatin1String("accepted"))
            return errors::notFound(QStringLiteral("friends.not_friends"), QStringLiteral("You are not friends."));
        removeFriendship(service, friendship);
        return Reply::empty();
    });
    service.api("POST", "/friends/blocks", [&service](RequestContext &context) {
        BodyReader body(context.body);
        const QString target = body.text("targetUserId");
        if (body.failed())
            return body.error();
        if (target == context.userId || findUser(service, target).isEmpty())
            return userNotFound();
        // Blocking an already blocked user writes nothing and sends no event, but still answers
        // 201 with isBlocked true.
        if (!hasBlocked(service, context.userId, target)) {
            const QJsonObject friendship = friendshipBetween(service, context.userId, target);
            // A friendship in any state is removed, with its own events, before the block row is
            // written.
            if (!friendship.isEmpty())
                removeFriendship(service, friendship);
            // The id is "blocker:target", the same key hasBlocked looks up and the unblock route
            // removes. So a user holds at most one block per target.
            service.state().table("blocks").put(QJsonObject{{"id", context.userId + u':' + target},
                                                            {"blockerId", context.userId}, {"blockedId", target},
                                                            {"createdAt", nowIso()}});
            service.state().changed();
            service.events().toUsers({context.userId, target}, QStringLiteral("UserBlockUpdated"),
                                     QJsonObject{{"userId", target}, {"isBlocked", true}});
        }
        return Reply::json(QJsonObject{{"userId", target}, {"isBlocked", true}}, 201);
    });
    service.api("DELETE", "/friends/blocks/{userId}", [&service](RequestContext &context) {
        const QString target = context.param("userId");
        // Only the caller's own block can be removed. The remove result tells whether that key
        // existed, so unknown users and unblocked users both get not-found.
        if (!service.state().table("blocks").remove(context.userId + u':' + target))
            return errors::notFound(QStringLiteral("friends.block_not_found"), QStringLiteral("This user is not blocked."));
        service.state().changed();
        service.events().toUsers({context.userId, target}, QStringLiteral("UserBlockUpdated"),
                                 QJsonObject{{"userId", target}, {"isBlocked", false}});
        return Reply::empty();
    });
}

} // namespace mirvane::devservice
