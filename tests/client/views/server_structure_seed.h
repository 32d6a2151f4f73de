/*
 * Seeds the open server used by the views' tests through the same store calls the client uses. It
 * takes the first server already in the workspace store, sets its owner and permission list, and
 * writes it back. It then fills categories, channels, roles and members under the literal id
 * "s-1", and feeds the voice, unread and notification stores their snapshots. Every JSON text goes
 * through `parse`, which swaps short placeholder ids for the UUIDs in `demoIds` before parsing.
 * The workspace must already hold at least one server, because `first()` is called on its list
 * unchecked.
 */
#pragma once
// The open server (s-1) of the views' fixture as the demo world shows it: a top-level channel,
// two categories, voice channels with people in them, and the user ("u-mira") as the owner
// unless `owner` is false (then only the listed permissions). Kept out of view_fixture.h:
// moc reads that header and cannot take raw string literals.
#include "client/api/json_read.h"
#include "client/state/notification_store.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mirvane::test {

// The people and the role the chat's messages mention: the server's members carry the same
// ids, so mentions resolve to names (mention ids are 36-character UUIDs).
namespace demoIds {
// Fixed values, so a test can compare against them; `parse` puts them in place of "u-deniz",
// "u-selin" and "r-design" in every seed text below.
inline const QString deniz = QStringLiteral("d1e2f3a4-0000-4000-8000-000000000001");
inline const QString selin = QStringLiteral("5e11a000-0000-4000-8000-000000000002");
inline const QString designRole = QStringLiteral("a0000000-0000-4000-8000-00000000d351");
} // namespace demoIds

inline void seedDemoServerStructure(WorkspaceStore &workspace, VoiceStore &voice, UnreadStore &unread,
                                NotificationStore &notifications, bool owner, const QStringList &permissions)
{
    // The quotes are part of each match, so only whole JSON strings are replaced ("u-deniz" but
    // not a longer id that starts with it). "u-mira", "u-arda", "u-bot" and the other role ids
    // stay as written. A text that fails to parse gives a null document, whose `array()` is empty.
    const auto parse = [](const char *text) {
        QString json = QString::fromUtf8(text);
        json.replace(QStringLiteral("\"u-deniz\""), u'"' + demoIds::deniz + u'"');
        json.replace(QStringLiteral("\"u-selin\""), u'"' + demoIds::selin + u'"');
        json.replace(QStringLiteral("\"r-design\""), u'"' + demoIds::designRole + u'"');
        return QJsonDocument::fromJson(json.toUtf8());
    };
    // A copy: the changes reach the store only through `updateServer` below.
    QJsonObject server = workspace.servers().first();
    // The non-owner case names the member given the Maintainers and Design roles; the owner case
    // uses the same literal id as the first member record.
    server.insert(QStringLiteral("ownerId"), owner ? QStringLiteral("u-mira") : demoIds::deniz);
    // Written in both cases, so an owner gets the given list too.
    server.insert(QStringLiteral("currentUserPermissions"), QJsonArray::fromStringList(permissions));
    workspace.updateServer(server);
    const QString id = QStringLiteral("s-1");
    // Category positions 1 and 3 fall between the top-level channel positions 0 and 2, giving the
    // order general (0), Studio (1), announcements (2), Voice rooms (3).
    workspace.setCategories(id, json::objects(parse(R"json([
        {"id": "k-1", "name": "Studio", "position": 1},
        {"id": "k-2", "name": "Voice rooms", "position": 3}])json").array()));
    // Top-level channels carry a null categoryId; inside each category positions start again at 0.
    workspace.setChannels(id, json::objects(parse(R"json([
        {"id": "c-1", "serverId": "s-1", "name": "general", "type": "text", "position": 0, "categoryId": null,
         "topic": "Everything about the 0.1.4 release"},
        {"id": "c-6", "serverId": "s-1", "name": "announcements", "type": "text", "position": 2, "categoryId": null},
        {"id": "c-2", "serverId": "s-1", "name": "design", "type": "text", "position": 0, "categoryId": "k-1"},
        {"id": "c-4", "serverId": "s-1", "name": "releases", "type": "text", "position": 1, "categoryId": "k-1"},
        {"id": "c-3", "serverId": "s-1", "name": "Lounge", "type": "voice", "position": 0, "categoryId": "k-2"},
        {"id": "c-5", "serverId": "s-1", "name": "Stand-up", "type": "voice", "position": 1, "categoryId": "k-2"}])json")
                                                .array()));
    // Only "r-design" is rewritten, to `demoIds::designRole`, so mentions of that role resolve;
    // the other two role ids keep their short form.
    workspace.setRoles(id, json::objects(parse(R"json([
        {"id": "r-everyone", "name": "@everyone", "position": 0, "isSystemDefault": true, "permissions": []},
        {"id": "r-maint", "name": "Maintainers", "position": 2, "colorHex": "#1ABC9C", "displaySeparately": true,
         "permissions": []},
        {"id": "r-design", "name": "Design", "position": 1, "colorHex": "#e0803a", "permissions": []}])json").array()));
    // Parsed once and used twice below, so the member list and the directory page hold the same
    // records.
    const QJsonArray members = parse(R"json([
        {"userId": "u-mira", "displayName": "Mira", "username": "mira", "status": "online", "roleIds": []},
        {"userId": "u-deniz", "displayName": "Deniz Aksoy", "username": "deniz", "status": "online",
         "roleIds": ["r-maint", "r-design"], "joinedAt": "2025-11-03T09:30:00Z"},
        {"userId": "u-arda", "displayName": "Arda", "nickname": "Arda (QA)", "username": "arda", "status": "idle",
         "roleIds": []},
        {"userId": "u-bot", "displayName": "Release bot", "username": "releasebot", "status": "online",
         "isBot": true, "roleIds": []},
        {"userId": "u-selin", "displayName": "Selin", "username": "selin", "status": "offline", "roleIds": [],
         "isMuted": true}])json").array();
    workspace.setMembers(id, json::objects(members));
    // A null nextCursor makes this one page the whole directory.
    workspace.setMemberDirectoryPage(id, QJsonObject{{QStringLiteral("members"), members},
                                                     {QStringLiteral("nextCursor"), QJsonValue()}});
    // Both voice channels are named in the first argument, but only c-3 gets participants, so c-5
    // is a voice channel with nobody in it.
    voice.setChannelParticipantsSnapshot(
        {QStringLiteral("c-3"), QStringLiteral("c-5")},
        {{QStringLiteral("c-3"), json::objects(parse(R"json([
             {"userId": "u-arda", "displayName": "Arda (QA)", "isMuted": false, "isSpeaking": false},
             {"userId": "u-deniz", "displayName": "Deniz Aksoy", "isMuted": false, "isSpeaking": true},
             {"userId": "u-bot", "displayName": "Release bot", "isMuted": false, "isSpeaking": false}])json").array())}});
    // Three unread messages in "releases", a channel inside the Studio category.
    unread.applySnapshot(QJsonObject{{QStringLiteral("channelId"), QStringLiteral("c-4")}, {QStringLiteral("unreadCount"), 3}});
    // The first count is 0; the map gives "announcements" 150.
    notifications.applyCountsSnapshot(0, {{QStringLiteral("c-6"), 150}});
    // Both calls use the same text channel, so the general channel is open and is also the active
    // text channel.
    workspace.setActiveChannel(QStringLiteral("c-1"));
    workspace.setActiveTextChannel(QStringLiteral("c-1"));
}

} // namespace mirvane::test
