/*
 * Derives who should hear about changes to a user and sends them the events. friendIdsOf scans the
 * friendships table for accepted rows that involve the user. broadcastPresence sends
 * PresenceChanged to the group of every server the user is a member of, and FriendPresenceChanged
 * to the friends. broadcastProfile does the same with UserProfileUpdated, and also reaches the
 * user and the members of every conversation the user is in. Each call scans the whole table on
 * every run.
 */
#include "users/presence.h"

#include "core/events.h"
#include "core/service.h"
#include "users/user_records.h"

#include <QJsonArray>
#include <QJsonObject>

namespace mirvane::devservice {

QStringList friendIdsOf(Service &service, const QString &userId)
{
    QStringList ids;
    // Only accepted rows count, and the other side of the pair is taken, whichever of requester or
    // addressee the user is.
    for (const QJsonObject &friendship : service.state().table(QStringLiteral("friendships")).all()) {
        if (friendship.value("status").toString() != QLatin1String("accepted"))
            continue;
        const QString requester = friendship.value("requesterId").toString();
        const QString addressee = friendship.value("addresseeId").toString();
        if (requester == userId)
            ids << addressee;
        else if (addressee == userId)
            ids << requester;
    }
    return ids;
}

void broadcastPresence(Service &service, const QString &userId)
{
    const QJsonObject user = findUser(service, userId);
    // For an unknown user nothing is sent.
    if (user.isEmpty())
        return;
    const QJsonObject payload{{"userId", userId}, {"status", presenceOf(service, user)}};
    for (const QJsonObject &member : service.state().table(QStringLiteral("members")).all())
        if (member.value("userId").toString() == userId)
            service.events().toGroup(serverGroup(member.value("serverId").toString()),
                                     QStringLiteral("PresenceChanged"), payload);
    service.events().toUsers(friendIdsOf(service, userId), QStringLiteral("FriendPresenceChanged"), payload);
}

void broadcastProfile(Service &service, const QString &userId)
{
    const QJsonObject user = findUser(service, userId);
    if (user.isEmpty())
        return;
    const QJsonObject payload{{"userId", userId}, {"displayName", user.value("displayName")},
                              {"avatarUrl", user.value("avatarUrl")}, {"username", user.value("username")}};
    for (const QJsonObject &member : service.state().table(QStringLiteral("members")).all())
        if (member.value("userId").toString() == userId)
            service.events().toGroup(serverGroup(member.value("serverId").toString()),
                                     QStringLiteral("UserProfileUpdated"), payload);
    QStringList recipients = friendIdsOf(service, userId);
    // The user is added so their own other sessions also see the new profile.
    recipients << userId;
    for (const QJsonObject &conversation : service.state().table(QStringLiteral("conversations")).all()) {
        const QJsonArray members = conversation.value("memberIds").toArray();
        // Every member of the conversation is added, the user included, and a person can appear
        // more than once.
        if (members.contains(userId))
            for (const QJsonValue &id : members)
                recipients << id.toString();
    }
    service.events().toUsers(recipients, QStringLiteral("UserProfileUpdated"), payload);
}

} // namespace mirvane::devservice
