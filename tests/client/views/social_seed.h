/*
 * Builds the JSON records of the social home that a test hands to the client as if they came from
 * the service. Small builders (`person`, `member`, `lastMessage`, `conversation`, `message`) fill
 * in every field of a record, and the functions after them combine these into the inbox, a group's
 * messages, invite lookups, a search result, a profile and the friends overview. Times come from
 * `ago`, which reads the current UTC clock, so each call yields new timestamps while the ages they
 * show stay the same. Ids are Latin-1 and display names and text UTF-8, so names with non-ASCII
 * letters keep them.
 */
#pragma once
// The social home as the screenshots show it: a busy inbox of direct and group
// conversations, a group conversation with invite cards in every state, and friends with
// requests both ways. Records are shaped as the service sends them.
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace mirvane::test::social {

// Counts back from the current time in seconds: ago(95) is now minus 5700 seconds. Two calls a
// moment apart can give different strings.
inline QString ago(qint64 minutes)
{
    return QDateTime::currentDateTimeUtc().addSecs(-minutes * 60).toString(Qt::ISODate);
}

// The username is the first word of the display name, lowercased: "Ann Ersoy" gives "ann", and an
// empty name gives an empty username.
inline QJsonObject person(const char *id, const char *name, const char *status = "online")
{
    const QString display = QString::fromUtf8(name);
    return QJsonObject{{"userId", QString::fromLatin1(id)},
                       {"username", display.section(u' ', 0, 0).toLower()},
                       {"displayName", display},
                       {"avatarUrl", QJsonValue::Null},
                       {"status", QString::fromLatin1(status)}};
}

// The same person record plus an isOwner flag, false unless asked.
inline QJsonObject member(const char *id, const char *name, bool owner = false)
{
    QJsonObject record = person(id, name);
    record.insert("isOwner", owner);
    return record;
}

inline QJsonObject lastMessage(const char *authorId, const char *author, const QString &content)
{
    return QJsonObject{{"authorId", QString::fromLatin1(authorId)},
                       {"authorDisplayName", QString::fromUtf8(author)},
                       {"content", content}};
}

// lastMessageAt is null when there is no last message, but updatedAt is always dated; cv-arda
// below has no message and is still dated 12960 minutes (nine days) back.
inline QJsonObject conversation(const char *id, const char *type, const QJsonValue &name, const QJsonArray &members,
                                const QJsonValue &last, qint64 minutesAgo)
{
    return QJsonObject{{"id", QString::fromLatin1(id)},
                       {"type", QString::fromLatin1(type)},
                       {"name", name},
                       {"members", members},
                       {"lastMessage", last},
                       {"lastMessageAt", last.isNull() ? QJsonValue::Null : QJsonValue(ago(minutesAgo))},
                       {"updatedAt", ago(minutesAgo)}};
}

// Every message starts unedited, not deleted, without reply, preview or reactions; `crewMessages`
// changes one of them afterwards.
inline QJsonObject message(const char *conversationId, const QString &id, const char *authorId, const char *author,
                           const QString &content, qint64 minutesAgo)
{
    return QJsonObject{{"id", id},
                       {"conversationId", QString::fromLatin1(conversationId)},
                       {"authorId", QString::fromLatin1(authorId)},
                       {"authorDisplayName", QString::fromUtf8(author)},
                       {"authorAvatarUrl", QJsonValue::Null},
                       {"content", content},
                       {"createdAt", ago(minutesAgo)},
                       {"editedAt", QJsonValue::Null},
                       {"isDeleted", false},
                       {"replyTo", QJsonValue::Null},
                       {"linkPreview", QJsonValue::Null},
                       {"reactions", QJsonArray{}}};
}

// The same id given to the user's own member record and to the user's own messages below.
inline const char *me = "u-mira";

inline QList<QJsonObject> conversations()
{
    // One record shared by every conversation it is in, always with isOwner true.
    const QJsonObject mira = member("u-mira", "Mira Kaya", true);
    // Listed newest first by age: 3, 18, 95, 1560 (26 hours) and 12960 minutes. cv-hike has no
    // name, a member with an empty name and a last message with line breaks and extra spaces; the
    // direct conversation with u-deniz ends with an invite text.
    return {
        conversation("cv-crew", "group", "Release crew",
                     QJsonArray{mira, member("u-deniz", "Deniz Yıldız"), member("u-selin", "Selin Aksoy"),
                                member("u-arda", "Arda")},
                     lastMessage("u-deniz", "Deniz Yıldız",
                                 "The build is green again, so I tagged 0.1.4 and wrote the notes for Friday's "
                                 "release party"),
                     3),
        conversation("cv-deniz", "direct", QJsonValue::Null, QJsonArray{mira, member("u-deniz", "Deniz Yıldız")},
                     lastMessage("u-mira", "Mira Kaya", "mirvane-invite:NIGHT-OWLS"), 18),
        conversation("cv-hike", "group", QJsonValue::Null,
                     QJsonArray{member("u-kaan", "Kaan", true), mira, member("u-x", ""), member("u-selin", "Selin Aksoy"),
                                member("u-ann", "Ann Ersoy")},
                     lastMessage("u-kaan", "Kaan", "Sunday,\n\n   8 am at the  north gate?"), 95),
        conversation("cv-ann", "direct", QJsonValue::Null, QJsonArray{mira, member("u-ann", "Ann Ersoy")},
                     lastMessage("u-ann", "Ann Ersoy", QStringLiteral("See you at the trailhead at eight, bring warm socks too!")),
                     60 * 26),
        conversation("cv-arda", "direct", QJsonValue::Null, QJsonArray{mira, member("u-arda", "Arda")}, QJsonValue::Null,
                     60 * 24 * 9),
    };
}

// The group's messages: grouping, an own run, and an invite card in each state.
inline QJsonArray crewMessages()
{
    // cm-1 and cm-2 are one minute apart from one author; cm-3 to cm-5 are the user's own run;
    // cm-5 has spaces around the prefix and inside it; cm-6 to cm-8 each point at a code looked up
    // by `invites`.
    QJsonArray list;
    list << message("cv-crew", "cm-1", "u-deniz", "Deniz Yıldız", "Morning! Who takes the release notes?", 70)
         << message("cv-crew", "cm-2", "u-deniz", "Deniz Yıldız", "I can do the changelog part.", 69)
         << message("cv-crew", "cm-3", "u-mira", "Mira Kaya", "I'll write the intro. Invites for the party servers:", 40)
         << message("cv-crew", "cm-4", "u-mira", "Mira Kaya", "mirvane-invite:NIGHT-OWLS", 39)
         << message("cv-crew", "cm-5", "u-mira", "Mira Kaya", "  mirvane-invite:  STUDIO  ", 39)
         << message("cv-crew", "cm-6", "u-selin", "Selin Aksoy", "mirvane-invite:OLD-PARTY", 20)
         << message("cv-crew", "cm-7", "u-selin", "Selin Aksoy", "mirvane-invite:FULL-HOUSE", 20)
         << message("cv-crew", "cm-8", "u-arda", "Arda", "mirvane-invite:GONE", 10)
         << message("cv-crew", "cm-9", "u-deniz", "Deniz Yıldız",
                    "The build is green again, so I tagged 0.1.4 and wrote the notes for Friday's release party", 3);
    // `at` returns a value, so the second message is changed as a copy and written back at index
    // 1. It gets one thumbs-up reaction with a count of 2 that the current user has made, and an
    // edit time 68 minutes ago, a minute after it was sent.
    QJsonObject reacted = list.at(1).toObject();
    reacted.insert("reactions", QJsonArray{QJsonObject{{"key", QStringLiteral("👍")}, {"kind", "unicode"},
                                                       {"unicodeEmoji", QStringLiteral("👍")}, {"count", 2},
                                                       {"reactedByCurrentUser", true}}});
    reacted.insert("editedAt", ago(68));
    list[1] = reacted;
    return list;
}

// Invite lookups by code (GONE fails).
inline QHash<QString, QJsonObject> invites()
{
    // Builds one lookup result; a null expiry or max-use count is passed through as null.
    const auto invite = [](const char *serverId, const char *name, int members, const QJsonValue &expires,
                           const QJsonValue &maxUses, int uses) {
        return QJsonObject{{"serverId", QString::fromLatin1(serverId)}, {"serverName", QString::fromUtf8(name)},
                           {"serverIconUrl", QJsonValue::Null}, {"memberCount", members}, {"expiresAt", expires},
                           {"maxUses", maxUses}, {"useCount", uses}};
    };
    // 20 hours ahead, so the invite is still valid on the same test run.
    const QString tomorrow = QDateTime::currentDateTimeUtc().addSecs(20 * 3600).toString(Qt::ISODate);
    // NIGHT-OWLS expires in 20 hours with 4 uses; STUDIO has no expiry, maxUses 0 and 7 uses;
    // OLD-PARTY expired an hour ago; FULL-HOUSE has used 5 of 5. No entry is given for GONE.
    return {
        {"NIGHT-OWLS", invite("s-9", "Night Owls club", 128, tomorrow, QJsonValue::Null, 4)},
        {"STUDIO", invite("s-1", "Mirvane Studio", 12, QJsonValue::Null, 0, 7)},
        {"OLD-PARTY", invite("s-8", "New Year party", 40, ago(60), QJsonValue::Null, 2)},
        {"FULL-HOUSE", invite("s-7", "Board games", 9, QJsonValue::Null, 5, 5)},
    };
}

// What a search for "de" finds: one of each relationship.
inline QJsonArray searchResults()
{
    // Every result is online; friendshipId is set only where one is passed, which here means the
    // incoming (f-9) and outgoing (f-8) requests.
    const auto found = [](const char *id, const char *name, const char *state, const char *friendshipId) {
        QJsonObject record = person(id, name, "online");
        record.insert("relationshipState", QString::fromLatin1(state));
        record.insert("friendshipId", friendshipId ? QJsonValue(QString::fromLatin1(friendshipId)) : QJsonValue::Null);
        return record;
    };
    // All five display names start with "De", and each relationship state appears exactly once.
    return QJsonArray{found("u-deniz", "Deniz Yıldız", "friends", nullptr), found("u-defne", "Defne Acar", "none", nullptr),
                      found("u-demir", "Demir Ok", "incoming", "f-9"), found("u-derya", "Derya Su", "outgoing", "f-8"),
                      found("u-dede", "Dede Korkut", "blocked", nullptr)};
}

// Deniz's profile as Mira sees it, opened from Mirvane Studio.
inline QJsonObject denizProfile()
{
    // directConversationId matches the direct conversation in `conversations`, and the one mutual
    // friend is u-arda, who is also in that list.
    return QJsonObject{
        {"userId", "u-deniz"}, {"username", "deniz"}, {"displayName", "Deniz Yıldız"}, {"avatarUrl", QJsonValue::Null},
        {"status", "online"}, {"isBot", false}, {"isCurrentUser", false}, {"isFriend", true},
        {"friendsSince", "2025-05-01T10:00:00Z"}, {"directConversationId", "cv-deniz"},
        {"mutualServers", QJsonArray{QJsonObject{{"serverId", "s-1"}, {"name", "Mirvane Studio"}, {"iconUrl", QJsonValue::Null},
                                                 {"memberCount", 1240}}}},
        {"mutualFriends", QJsonArray{QJsonObject{{"userId", "u-arda"}, {"username", "arda"}, {"displayName", "Arda"},
                                                 {"avatarUrl", QJsonValue::Null}}}},
    };
}

// Friends, the requests each way and empty block lists, as one record.
inline QJsonObject friendsOverview()
{
    // Each friend has been a friend for 200 days (288000 minutes); the direct conversation id is
    // null for those without one in `conversations`.
    const auto friendOf = [](const char *id, const char *name, const char *status, const char *dm) {
        QJsonObject record = person(id, name, status);
        record.insert("directConversationId", dm ? QJsonValue(QString::fromLatin1(dm)) : QJsonValue::Null);
        record.insert("friendsSince", ago(60 * 24 * 200));
        return record;
    };
    const auto request = [](const char *id, const QJsonObject &user, qint64 minutes) {
        return QJsonObject{{"friendshipId", QString::fromLatin1(id)}, {"createdAt", ago(minutes)}, {"user", user}};
    };
    // Six friends across the online, idle, dnd and offline statuses; incoming requests 12 minutes
    // and 30 hours old, and one outgoing request 5 hours old. The friendship ids f-1 to f-3 differ
    // from those in `searchResults`.
    return QJsonObject{
        {"friends", QJsonArray{friendOf("u-deniz", "Deniz Yıldız", "online", "cv-deniz"),
                               friendOf("u-selin", "Selin Aksoy", "idle", nullptr),
                               friendOf("u-arda", "Arda", "dnd", "cv-arda"),
                               friendOf("u-ann", "Ann Ersoy", "offline", "cv-ann"),
                               friendOf("u-kaan", "Kaan", "online", nullptr),
                               friendOf("u-eda", "Eda Şahin", "offline", nullptr)}},
        {"incomingRequests", QJsonArray{request("f-1", person("u-bora", "Bora Tekin", "online"), 12),
                                        request("f-2", person("u-ilke", "İlke", "offline"), 60 * 30)}},
        {"outgoingRequests", QJsonArray{request("f-3", person("u-ozan", "Ozan Demir", "idle"), 60 * 5)}},
        {"blockedUsers", QJsonArray{}},
        {"blockedByUsers", QJsonArray{}},
    };
}

} // namespace mirvane::test::social
