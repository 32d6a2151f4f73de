/*
 * Builds contact records for the social views from friend or user records plus the server
 * membership the caller passes in. sharedServers finds the servers whose loaded member lists
 * include a user, sharedServerLabel turns that list into one line of text, and the private contact
 * helper combines both with the person's identity fields. friendContacts sorts friends by presence
 * rank and then by collated display name. contactFor reuses a friend's record when one matches and
 * otherwise builds a non-friend contact.
 */
#include "client/state/contacts.h"

#include "client/api/json_read.h"
#include "client/i18n/collation.h"
#include "client/state/presence.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>

namespace mirvane::contacts {

namespace {

const QString userIdKey = QStringLiteral("userId");

QString textOf(const QJsonObject &record, const QString &key)
{
    return json::text(record, key);
}

QJsonValue textOrNull(const QJsonObject &record, const QString &key)
{
    return json::textOrNull(record, key);
}

// Sort key for presence: online 0, idle 1, dnd 2, and anything else, including offline, unknown or
// empty, 3, so unrecognised statuses sort with offline friends.
int presenceRank(const QString &status)
{
    if (status == presence::online)
        return 0;
    if (status == presence::idle)
        return 1;
    if (status == presence::dnd)
        return 2;
    return 3;
}

QJsonObject contact(const QJsonObject &person, bool isFriend, QJsonValue directConversationId,
                    QJsonValue friendsSince, const ServerMembership &membership)
{
    const QString userId = textOf(person, userIdKey);
    // Shared servers are computed once and feed both the sharedServers array and its label, so the
    // two always describe the same list in the same order.
    const QList<QJsonObject> shared = sharedServers(userId, membership);
    QJsonArray sharedList;
    for (const QJsonObject &server : shared)
        sharedList.append(server);
    return QJsonObject{
        {userIdKey, userId},
        {QStringLiteral("username"), textOf(person, QStringLiteral("username"))},
        {QStringLiteral("displayName"), textOf(person, QStringLiteral("displayName"))},
        {QStringLiteral("avatarUrl"), textOrNull(person, QStringLiteral("avatarUrl"))},
        {QStringLiteral("status"), json::presence(person)},
        {QStringLiteral("directConversationId"), directConversationId},
        {QStringLiteral("friendsSince"), friendsSince},
        {QStringLiteral("isFriend"), isFriend},
        {QStringLiteral("sharedServers"), sharedList},
        {QStringLiteral("sharedServerLabel"), sharedServerLabel(shared)},
    };
}

} // namespace

QList<QJsonObject> sharedServers(const QString &userId, const ServerMembership &membership)
{
    QList<QJsonObject> shared;
    // An empty id would match every member record that lacks a userId, so it yields no shared
    // servers.
    if (userId.isEmpty())
        return shared;
    QSet<QString> seen;
    for (const QJsonObject &server : membership.servers) {
        const QString serverId = textOf(server, QStringLiteral("id"));
        const auto members = membership.members.constFind(serverId);
        // Servers whose member list has not been loaded are skipped rather than treated as not
        // shared. The seen set keeps a server id listed twice in membership.servers from appearing
        // twice.
        if (members == membership.members.cend() || seen.contains(serverId))
            continue;
        const bool isMember = std::any_of(members->cbegin(), members->cend(),
                                          [&](const QJsonObject &member) { return textOf(member, userIdKey) == userId; });
        if (isMember) {
            seen.insert(serverId);
            shared.append(server);
        }
    }
    // Stable sort by collated name, so servers with equal names keep their order from
    // membership.servers.
    std::stable_sort(shared.begin(), shared.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return i18n::compareText(textOf(a, QStringLiteral("name")), textOf(b, QStringLiteral("name"))) < 0;
    });
    return shared;
}

QString sharedServerLabel(const QList<QJsonObject> &servers)
{
    const auto name = [&](int index) { return textOf(servers.at(index), QStringLiteral("name")); };
    switch (servers.size()) {
    case 0:
        return QStringLiteral("Ortak sunucu yok");
    case 1:
        return name(0);
    case 2:
        return name(0) + QStringLiteral(" ve ") + name(1);
    default:
        // Three or more servers name the first two and count the rest, e.g. five servers give "A,
        // B +3".
        return name(0) + QStringLiteral(", ") + name(1) + QStringLiteral(" +") + QString::number(servers.size() - 2);
    }
}

QJsonObject friendContact(const QJsonObject &friendRecord, const ServerMembership &membership)
{
    return contact(friendRecord, true, textOrNull(friendRecord, QStringLiteral("directConversationId")),
                   textOrNull(friendRecord, QStringLiteral("friendsSince")), membership);
}

QList<QJsonObject> friendContacts(const QList<QJsonObject> &friends, const ServerMembership &membership)
{
    QList<QJsonObject> list;
    list.reserve(friends.size());
    for (const QJsonObject &entry : friends)
        list.append(friendContact(entry, membership));
    // Stable sort, so friends with equal rank and equal display name keep their order from the
    // input list.
    std::stable_sort(list.begin(), list.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const int rankA = presenceRank(textOf(a, QStringLiteral("status")));
        const int rankB = presenceRank(textOf(b, QStringLiteral("status")));
        if (rankA != rankB)
            return rankA < rankB;
        return i18n::compareText(textOf(a, QStringLiteral("displayName")), textOf(b, QStringLiteral("displayName"))) < 0;
    });
    return list;
}

QJsonObject contactFor(const QJsonObject &user, const QList<QJsonObject> &friends,
                       const std::optional<QString> &directConversationId, const ServerMembership &membership)
{
    const QString userId = textOf(user, userIdKey);
    for (const QJsonObject &entry : friends) {
        // An empty user id never matches, so a record without an id always becomes a non-friend
        // contact.
        if (!userId.isEmpty() && textOf(entry, userIdKey) == userId)
            return friendContact(entry, membership);
    }
    // Non-friends take the caller's conversation id, or null when none is given, and always a null
    // friendsSince. The friend path above ignores the passed conversation id.
    return contact(user, false, directConversationId ? QJsonValue(*directConversationId) : QJsonValue(QJsonValue::Null),
                   QJsonValue(QJsonValue::Null), membership);
}

} // namespace mirvane::contacts
