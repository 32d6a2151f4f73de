/*
 * Seeds the views' fixture with data for the server s-1's settings tabs, both in the workspace
 * store and in a map of canned answers keyed by request path. The function first edits one member
 * record in place and writes the member list back. It then stores arrays parsed from inline JSON
 * for the bans, moderation log, invites and emojis paths. Both timestamps are computed from the
 * current UTC time, so timeout and expiry texts stay in the future whenever the tests run.
 */
#pragma once
// What the server settings tabs of the views' fixture load for s-1: bans, the moderation
// log, invites and emojis, plus Arda in a timeout for the next two hours.
#include "client/api/json_read.h"
#include "client/state/workspace_store.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace mirvane::test {

// A test calls this before the views load. The answers map is keyed by request path, and each
// value is the array a fake request to that path returns.
inline void seedServerSettings(WorkspaceStore &workspace, QHash<QString, QJsonValue> &answers)
{
    // Parses a JSON array literal. A text that does not parse as an array yields an empty array.
    const auto parse = [](const char *text) { return QJsonDocument::fromJson(text).array(); };
    // Two hours from now (7200 s), written in ISO form; the member timeout uses it.
    const QString later = QDateTime::currentDateTimeUtc().addSecs(7200).toString(Qt::ISODate);
    // 25 × 3600 + 1800 = 91800 s, i.e. 25.5 hours from now; the first invite's expiry uses it.
    const QString soon = QDateTime::currentDateTimeUtc().addSecs(25 * 3600 + 1800).toString(Qt::ISODate);
    // Copies the member records of s-1, edits the copy and stores it back through setMembers.
    // Editing the copy alone would change nothing in the store.
    RecordList members = workspace.members().value(QStringLiteral("s-1"));
    // Matches on userId, so only the record with the id u-arda gets a timedOutUntil value; every
    // other member is left untimed.
    for (QJsonObject &member : members)
        if (member.value(QStringLiteral("userId")).toString() == QLatin1String("u-arda"))
            member.insert(QStringLiteral("timedOutUntil"), later);
    workspace.setMembers(QStringLiteral("s-1"), members);
    // One ban is active. The other is lifted, with a liftedAt time and a null reason, so both
    // states of the ban list get data.
    answers.insert(QStringLiteral("/servers/s-1/bans"), parse(R"json([
        {"id": "b-1", "userId": "u-x1", "username": "spamhaus", "displayName": "Spam Haus", "actorDisplayName": "Mira",
         "reason": "Selling accounts", "isActive": true, "createdAt": "2026-03-01T09:30:00Z", "liftedAt": null},
        {"id": "b-2", "userId": "u-x2", "username": "loudmouth", "displayName": "Loud Mouth", "actorDisplayName": "Deniz Aksoy",
         "reason": null, "isActive": false, "createdAt": "2026-02-11T18:05:00Z", "liftedAt": "2026-02-20T10:00:00Z"}])json"));
    // Each of the four log entries has a different actionType (timeout, ban, ban_lifted, kick).
    // Two entries have a null reason.
    answers.insert(QStringLiteral("/servers/s-1/moderation/logs"), parse(R"json([
        {"id": "l-1", "actionType": "timeout", "actorDisplayName": "Mira", "targetDisplayName": "Arda (QA)",
         "reason": "Cool down", "createdAt": "2026-03-01T10:00:00Z"},
        {"id": "l-2", "actionType": "ban", "actorDisplayName": "Mira", "targetDisplayName": "Spam Haus",
         "reason": "Selling accounts", "createdAt": "2026-03-01T09:30:00Z"},
        {"id": "l-3", "actionType": "ban_lifted", "actorDisplayName": "Deniz Aksoy", "targetDisplayName": "Loud Mouth",
         "reason": null, "createdAt": "2026-02-20T10:00:00Z"},
        {"id": "l-4", "actionType": "kick", "actorDisplayName": "Deniz Aksoy", "targetDisplayName": "Noisy Guest",
         "reason": null, "createdAt": "2026-02-18T21:12:00Z"}])json"));
    // The first invite has no expiresAt field in the literal; it gets the relative "soon" value
    // below. The second invite has an explicit null expiry and a use limit.
    QJsonArray invites = parse(R"json([
        {"id": "i-1", "code": "K7Q2MX", "serverId": "s-1", "serverName": "Mirvane HQ", "memberCount": 5,
         "maxUses": null, "useCount": 3, "creatorDisplayName": "Mira", "createdAt": "2026-03-01T08:00:00Z"},
        {"id": "i-2", "code": "PERM42", "serverId": "s-1", "serverName": "Mirvane HQ", "memberCount": 5,
         "expiresAt": null, "maxUses": 10, "useCount": 1, "creatorDisplayName": "Deniz Aksoy",
         "createdAt": "2026-02-14T12:30:00Z"}])json");
    // QJsonArray::at returns a copy, so the object is edited and then put back with replace;
    // inserting into the copy alone would not reach the array.
    QJsonObject first = invites.at(0).toObject();
    first.insert(QStringLiteral("expiresAt"), soon);
    invites.replace(0, first);
    answers.insert(QStringLiteral("/servers/s-1/invites"), invites);
    // Every emoji has an empty imageUrl. The third is marked external, with a different source
    // server name.
    answers.insert(QStringLiteral("/servers/s-1/emojis"), parse(R"json([
        {"id": "e-1", "name": "party_cat", "imageUrl": "", "isAnimated": true, "isExternal": false, "sourceServerName": "Mirvane HQ"},
        {"id": "e-2", "name": "shipit", "imageUrl": "", "isAnimated": false, "isExternal": false, "sourceServerName": "Mirvane HQ"},
        {"id": "e-3", "name": "wave", "imageUrl": "", "isAnimated": false, "isExternal": true, "sourceServerName": "Design Club"}])json"));
}

} // namespace mirvane::test
