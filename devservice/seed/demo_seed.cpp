#include "seed/demo_seed.h"

#include "auth/passwords.h"
#include "core/clock.h"
#include "core/service.h"
#include "messages/notifications.h"
#include "servers/permissions.h"
#include "servers/server_access.h"
#include "servers/server_routes.h"
#include "social/conversation_records.h"

#include <QJsonArray>

namespace mirvane::devservice {

namespace {

struct DemoUser
{
    const char *username;
    const char *displayName;
    const char *status;
};

const DemoUser kUsers[] = {
    {"mira", "Mira Aydın", "online"},
    {"deniz", "Deniz Kaya", "online"},
    {"arda", "Arda Demir", "idle"},
    {"selin", "Selin Yılmaz", "dnd"},
    {"kaan", "Kaan Şahin", "online"},
};

class Seeder
{
public:
    explicit Seeder(Service &service) : m_service(service), m_state(service.state()) {}

    void run()
    {
        const QString hash = hashPassword(m_service.options().demoPassword);
        for (const DemoUser &user : kUsers)
            m_users.insert(QString::fromLatin1(user.username), addUser(user, hash, false));
        m_users.insert("helper", addUser({"helper", "Helper Bot", "online"}, QString(), true));
        seedHeadquarters();
        seedStudyGroup();
        seedFriends();
        seedConversations();
        // Members joined before the seeded history, so that it counts as unread.
        const QString joined = isoTime(QDateTime::currentDateTimeUtc().addDays(-1));
        for (QJsonObject member : m_state.table("members").all()) {
            member.insert("joinedAt", joined);
            m_state.table("members").put(member);
        }
        m_state.changed();
    }

private:
    QString id(const char *username) const { return m_users.value(QString::fromLatin1(username)); }

    QString addUser(const DemoUser &user, const QString &hash, bool bot)
    {
        const QString userId = newId();
        m_state.table("users").put(QJsonObject{
            {"id", userId}, {"username", user.username}, {"displayName", QString::fromUtf8(user.displayName)},
            {"email", QString::fromLatin1(user.username) + "@demo.mirvane.test"}, {"avatarUrl", QJsonValue()},
            {"status", user.status}, {"isPlatformAdmin", false}, {"allowDirectMessagesFromNonFriends", true},
            {"isBot", bot}, {"passwordHash", hash}, {"createdAt", nowIso()}});
        return userId;
    }

    // Message rows a few minutes apart, ending about now.
    QString post(const QString &key, const QString &containerId, const char *author, const QString &content,
                 const QString &replyTo = {}, QJsonArray attachments = {})
    {
        const QString messageId = newId();
        m_state.table("messages").put(QJsonObject{
            {"id", messageId}, {key, containerId}, {"authorId", id(author)}, {"content", content},
            {"createdAt", isoTime(QDateTime::currentDateTimeUtc().addSecs(-60 * (60 - m_clock++)))},
            {"editedAt", QJsonValue()}, {"pinnedAt", QJsonValue()}, {"isDeleted", false},
            {"replyToId", replyTo.isEmpty() ? QJsonValue() : QJsonValue(replyTo)}, {"linkPreview", QJsonValue()},
            {"attachments", attachments}, {"reactions", QJsonArray()}});
        return messageId;
    }

    void react(const QString &messageId, const QString &emoji, const QStringList &users)
    {
        QJsonObject row = m_state.table("messages").get(messageId);
        QJsonArray reactions = row.value("reactions").toArray();
        QJsonArray ids;
        for (const QString &user : users)
            ids.append(id(user.toLatin1().constData()));
        reactions.append(QJsonObject{{"key", emoji}, {"kind", "unicode"}, {"unicodeEmoji", emoji},
                                     {"customEmojiId", QJsonValue()}, {"userIds", ids}});
        row.insert("reactions", reactions);
        m_state.table("messages").put(row);
    }

    void pin(const QString &messageId)
    {
        QJsonObject row = m_state.table("messages").get(messageId);
        row.insert("pinnedAt", nowIso());
        m_state.table("messages").put(row);
    }

    QString addRole(const QString &serverId, const QString &name, const QString &colour, int position,
                    const QStringList &permissions, bool hoisted)
    {
        const QString roleId = newId();
        m_state.table("roles").put(QJsonObject{
            {"id", roleId}, {"serverId", serverId}, {"name", name}, {"colorHex", colour}, {"position", position},
            {"permissions", QJsonArray::fromStringList(permissions)}, {"displaySeparately", hoisted},
            {"mentionable", true}, {"isSystemDefault", false}});
        return roleId;
    }

    void giveRoles(const QString &serverId, const char *user, const QStringList &roleIds)
    {
        QJsonObject member = m_state.table("members").get(memberKey(serverId, id(user)));
        member.insert("roleIds", QJsonArray::fromStringList(roleIds));
        m_state.table("members").put(member);
    }

    QJsonObject channelNamed(const QString &serverId, const QString &name)
    {
        for (const QJsonObject &channel : rowsOfServer(m_service, "channels", serverId))
            if (channel.value("name").toString() == name)
                return channel;
        return {};
    }

    QString addChannel(const QString &serverId, const QString &name, const QString &type, const QJsonValue &categoryId,
                       int position, const QString &topic = {})
    {
        const QString channelId = newId();
        m_state.table("channels").put(QJsonObject{
            {"id", channelId}, {"serverId", serverId}, {"name", name}, {"type", type},
            {"topic", topic.isEmpty() ? QJsonValue() : QJsonValue(topic)}, {"categoryId", categoryId}, {"position", position}});
        return channelId;
    }

    QJsonArray storedAttachment(const QString &channelId, const char *owner, const QString &fileName, const QByteArray &data)
    {
        const QString objectKey = "attachments/" + newId() + "/" + fileName;
        m_service.files().put(objectKey, data);
        m_state.table("uploads").put(QJsonObject{
            {"id", objectKey}, {"ownerId", id(owner)}, {"purpose", "attachments"}, {"scopeId", channelId},
            {"fileName", fileName}, {"contentType", "text/plain"}, {"declaredSize", double(data.size())},
            {"uploaded", true}, {"sizeBytes", double(data.size())}, {"createdAt", nowIso()}});
        return QJsonArray{QJsonObject{{"id", newId()}, {"objectKey", objectKey}, {"fileName", fileName},
                                      {"contentType", "text/plain"}, {"sizeBytes", double(data.size())}}};
    }

    void seedHeadquarters()
    {
        const QString serverId = createServer(m_service, id("mira"), QStringLiteral("Mirvane HQ"));
        for (const char *user : {"deniz", "arda", "selin", "kaan", "helper"})
            addMember(m_service, serverId, id(user));
        const QString admin = addRole(serverId, "Admin", "#e5484d", 3, {"Administrator"}, true);
        const QString moderator = addRole(serverId, "Moderator", "#f76b15", 2,
            {"ManageMessages", "KickMembers", "MuteMembers", "TimeoutMembers", "MoveMembers", "ManageReactions", "CreateInvites"}, true);
        const QString regular = addRole(serverId, "Regular", "#30a46c", 1, {"UseExternalEmoji"}, false);
        giveRoles(serverId, "deniz", {admin});
        giveRoles(serverId, "arda", {moderator, regular});
        giveRoles(serverId, "selin", {regular});

        const QJsonObject general = channelNamed(serverId, "general");
        const QJsonValue textCategory = general.value("categoryId");
        const QJsonValue voiceCategory = channelNamed(serverId, "General").value("categoryId");
        const QString announcements = addChannel(serverId, "announcements", "text", textCategory, 1, "News from the team");
        const QString random = addChannel(serverId, "random", "text", textCategory, 2);
        addChannel(serverId, "Gaming", "voice", voiceCategory, 1);
        const QString staff = addChannel(serverId, "staff", "text", QJsonValue(), 2, "Moderators only");
        // Only moderators speak in announcements; staff is hidden from everyone else.
        const auto overwrite = [&](const QString &channelId, const QString &type, const QString &roleId,
                                   const QStringList &allow, const QStringList &deny) {
            m_state.table("overwrites").put(QJsonObject{
                {"id", newId()}, {"serverId", serverId}, {"scopeType", "channel"}, {"scopeId", channelId},
                {"targetType", type}, {"targetRoleId", roleId.isEmpty() ? QJsonValue() : QJsonValue(roleId)},
                {"targetUserId", QJsonValue()}, {"allowPermissions", QJsonArray::fromStringList(allow)},
                {"denyPermissions", QJsonArray::fromStringList(deny)}});
        };
        overwrite(announcements, "Everyone", {}, {}, {"SendMessages"});
        overwrite(announcements, "Role", moderator, {"SendMessages"}, {});
        overwrite(staff, "Everyone", {}, {}, {"ViewChannel"});
        overwrite(staff, "Role", moderator, {"ViewChannel"}, {});

        m_state.table("commands").put(QJsonObject{
            {"id", newId()}, {"serverId", serverId}, {"name", "echo"}, {"description", "Repeats what you say"},
            {"botDisplayName", "Helper Bot"}, {"botAvatarUrl", QJsonValue()}, {"botUserId", id("helper")},
            {"options", QJsonArray{QJsonObject{{"name", "text"}, {"required", true}}}}});

        const QString generalId = general.value("id").toString();
        const QString welcome = post("channelId", generalId, "mira", "Welcome to Mirvane HQ! Say hi 👋");
        react(welcome, "👋", {"deniz", "arda", "selin"});
        pin(welcome);
        const QString question = post("channelId", generalId, "deniz", "<@" + id("arda") + "> did you push the new build?");
        post("channelId", generalId, "arda", "Yes, it is on the staging server now.", question);
        const QString notes = post("channelId", generalId, "selin", "Meeting notes attached.", {},
                                   storedAttachment(generalId, "selin", "meeting-notes.txt", "Agenda\n- demo\n- release\n"));
        react(notes, "🙏", {"mira"});
        post("channelId", generalId, "kaan", "Ping <@&" + moderator + "> — the voice channel is echoing.");
        post("channelId", generalId, "deniz", "Lunch at 12:30, <@" + id("mira") + "> are you in?");
        post("channelId", announcements, "arda", "Release 0.1 is out. See #general for feedback.");
        post("channelId", random, "kaan", "Anyone watching the match tonight?");
        post("channelId", staff, "arda", "Reminder: review the reports queue.");

        const QJsonObject channel{{"serverId", serverId}, {"serverName", "Mirvane HQ"}, {"channelId", generalId},
                                  {"channelName", "general"}};
        QJsonObject tag = channel;
        tag.insert("messageId", question);
        tag.insert("title", QStringLiteral("Deniz Kaya in #general"));
        tag.insert("body", QStringLiteral("did you push the new build?"));
        notify(m_service, id("arda"), "user_tagged", id("deniz"), tag);
        tag.insert("title", QStringLiteral("Deniz Kaya in #general"));
        tag.insert("body", QStringLiteral("Lunch at 12:30, are you in?"));
        notify(m_service, id("mira"), "user_tagged", id("deniz"), tag);
        QJsonObject reaction = channel;
        reaction.insert("messageId", notes);
        reaction.insert("title", QStringLiteral("Mira Aydın"));
        reaction.insert("body", QStringLiteral("🙏"));
        notify(m_service, id("selin"), "message_reacted", id("mira"), reaction);
    }

    void seedStudyGroup()
    {
        const QString serverId = createServer(m_service, id("deniz"), QStringLiteral("Study Group"));
        addMember(m_service, serverId, id("mira"));
        addMember(m_service, serverId, id("kaan"));
        const QString general = channelNamed(serverId, "general").value("id").toString();
        post("channelId", general, "deniz", "Chapter 4 exercises are due Friday.");
        post("channelId", general, "kaan", "Can someone explain question 7?");
    }

    void friendship(const char *requester, const char *addressee, bool accepted)
    {
        m_state.table("friendships").put(QJsonObject{
            {"id", newId()}, {"requesterId", id(requester)}, {"addresseeId", id(addressee)},
            {"status", accepted ? "accepted" : "pending"}, {"createdAt", nowIso()},
            {"acceptedAt", accepted ? QJsonValue(nowIso()) : QJsonValue()}});
    }

    void seedFriends()
    {
        friendship("mira", "deniz", true);
        friendship("arda", "mira", true);
        friendship("selin", "mira", false);
        friendship("mira", "kaan", false);
        const auto requests = m_state.table("friendships").where([&](const QJsonObject &row) {
            return row.value("requesterId").toString() == id("selin");
        });
        notify(m_service, id("mira"), "friend_request_received", id("selin"),
               QJsonObject{{"friendshipId", requests.first().value("id")}, {"title", "Selin Yılmaz"},
                           {"body", "sent you a friend request"}});
    }

    void seedConversations()
    {
        const QJsonObject direct = createConversation(m_service, "direct", id("mira"), {id("mira"), id("deniz")}, QJsonValue());
        const QString directId = direct.value("id").toString();
        post("conversationId", directId, "deniz", "Hey! Are we still on for tomorrow?");
        const QString answer = post("conversationId", directId, "mira", "Yes, 10am at the café.");
        react(answer, "👍", {"deniz"});
        const QJsonObject group = createConversation(m_service, "group", id("arda"), {id("arda"), id("mira"), id("deniz")},
                                                     QStringLiteral("Weekend plans"));
        const QString groupId = group.value("id").toString();
        post("conversationId", groupId, "arda", "Hiking on Saturday?");
        const QString last = post("conversationId", groupId, "deniz", "I'm in, weather looks great.");
        for (const QJsonObject &conversation : {direct, group}) {
            QJsonObject row = m_state.table("conversations").get(conversation.value("id").toString());
            row.insert("lastMessageAt", m_state.table("messages").get(conversation == direct ? answer : last).value("createdAt"));
            m_state.table("conversations").put(row);
        }
        notify(m_service, id("mira"), "conversation_message_received", id("deniz"),
               QJsonObject{{"conversationId", groupId}, {"conversationName", "Weekend plans"},
                           {"conversationMessageId", last}, {"title", "Deniz Kaya"}, {"body", "I'm in, weather looks great."}});
    }

    Service &m_service;
    StateStore &m_state;
    QHash<QString, QString> m_users;
    int m_clock = 0;
};

} // namespace

void seedDemo(Service &service)
{
    Seeder(service).run();
}

} // namespace mirvane::devservice
