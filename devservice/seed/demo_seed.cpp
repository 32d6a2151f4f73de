/*
 * Builds the demo workspace in one pass. Seeder::run creates the users and bots, then Mirvane HQ,
 * Study Group, friendships and conversations, and backdates the memberships. It then passes the
 * shared DemoBuilder and the collected DemoHeadquarters ids to seedCrowd, seedLounge and
 * seedShowcase, which need those servers to exist already. Seeder's post helper takes its times
 * from one counter, so the order of the seed calls fixes the order of the history. Voice occupants
 * are kept as a list in the settings: seatVoiceOccupants appends to it and restoreDemoVoice
 * replays the whole list into the voice service.
 */
#include "seed/demo_seed.h"

#include "auth/passwords.h"
#include "core/clock.h"
#include "core/service.h"
#include "messages/notifications.h"
#include "seed/demo_parts.h"
#include "servers/server_access.h"
#include "servers/server_routes.h"
#include "social/conversation_records.h"

#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// One human demo account; each entry becomes a user that gets the shared demo password hash.
struct DemoUser
{
    const char *username;
    const char *displayName;
    const char *status;
};

// The five human accounts, created in this order before the bots; later code finds them by
// username through DemoBuilder::id.
const DemoUser kUsers[] = {
    {"mira", "Mira Aydın", "online"},
    {"deniz", "Deniz Kaya", "online"},
    {"arda", "Arda Demir", "idle"},
    {"selin", "Selin Yılmaz", "dnd"},
    {"kaan", "Kaan Şahin", "online"},
};

// Settings key holding a JSON array of {room, userIds} objects; seatVoiceOccupants writes it and
// restoreDemoVoice reads it.
const QString kVoiceSetting = QStringLiteral("demoVoiceOccupants");

// Holds the DemoBuilder for one seeding pass and carries the HQ ids and the message clock between
// its steps; run is its only public method.
class Seeder
{
public:
    explicit Seeder(Service &service) : m_demo(service), m_state(service.state()) {}

    void run()
    {
        // The configured demo password is hashed once, and every human account gets that same
        // hash, so all five sign in with one password.
        const QString hash = hashPassword(m_demo.service().options().demoPassword);
        for (const DemoUser &user : kUsers)
            m_demo.addUser(user.username, QString::fromUtf8(user.displayName), user.status, hash);
        // Unlike the humans, the two bots get an empty password hash and have both trailing flags
        // set.
        m_demo.addUser("helper", "Helper Bot", "online", QString(), true, true);
        m_demo.addUser("quizzy", "Quiz Master", "online", QString(), true, true);
        // The order matters: headquarters fills m_hq and starts the message clock, and the study
        // group and conversations take the minutes that follow.
        seedHeadquarters();
        seedStudyGroup();
        seedFriends();
        seedConversations();
        // Members joined before the seeded history, so that it counts as unread.
        const QString joined = isoTime(m_demo.start().addDays(-1));
        // Every member row that exists at this point (HQ and Study Group) gets a joinedAt one day
        // before start, which is earlier than the first post an hour before start. Members added
        // later by the crowd and showcase steps are not changed.
        for (QJsonObject member : m_state.table("members").all()) {
            member.insert("joinedAt", joined);
            m_state.table("members").put(member);
        }
        // These parts run last because they read m_hq and look up users, servers and conversations
        // created above.
        seedCrowd(m_demo, m_hq);
        seedLounge(m_demo, m_hq);
        seedShowcase(m_demo, m_hq);
        // Called once, after all tables have been written, rather than after each put.
        m_state.changed();
    }

private:
    // Resolves a demo username to its user id through the builder.
    QString id(const char *username) const { return m_demo.id(QString::fromLatin1(username)); }

    // Messages a minute apart, an hour ago and after.
    QString post(const QString &key, const QString &containerId, const char *author, const QString &content,
                 const QString &replyTo = {}, const QJsonArray &attachments = {})
    {
        // Each call takes the next minute: post n (counting from 0) lands 60 * (60 - n) seconds
        // before start, so post 0 is at minus 3600 s and post 5 at minus 3300 s. The fifteen posts
        // made through this helper all fall inside the hour before start.
        return m_demo.post(key, containerId, author, content, m_demo.start().addSecs(-60 * (60 - m_clock++)),
                           replyTo, attachments);
    }

    // Creates HQ with mira as owner and adds the other four people and both bots. It then defines
    // five roles, extra channels with permission rules, a short history and three notifications,
    // and records in m_hq the ids the later parts need.
    void seedHeadquarters()
    {
        const QString serverId = createServer(m_demo.service(), id("mira"), QStringLiteral("Mirvane HQ"));
        for (const char *user : {"deniz", "arda", "selin", "kaan", "helper", "quizzy"})
            addMember(m_demo.service(), serverId, id(user));
        m_hq.serverId = serverId;
        // Role positions run from 5 (Admin) down to 1 (Regular); Regular is the only role created
        // with the final flag false.
        m_hq.roles.insert("Admin", m_demo.addRole(serverId, "Admin", "#e5484d", 5, {"Administrator"}, true));
        const QString moderator = m_demo.addRole(serverId, "Moderator", "#f76b15", 4,
            {"ManageMessages", "KickMembers", "MuteMembers", "TimeoutMembers", "MoveMembers", "ManageReactions", "CreateInvites"}, true);
        m_hq.roles.insert("Moderator", moderator);
        m_hq.roles.insert("Contributor", m_demo.addRole(serverId, "Contributor", "#3E63DD", 3,
                                                        {"UseExternalEmoji", "CreateInvites"}, true));
        m_hq.roles.insert("Supporter", m_demo.addRole(serverId, "Supporter", "#D6409F", 2, {"UseExternalEmoji"}, true));
        const QString regular = m_demo.addRole(serverId, "Regular", "#30a46c", 1, {"UseExternalEmoji"}, false);
        m_hq.roles.insert("Regular", regular);
        m_demo.giveRoles(serverId, "deniz", {m_hq.roles.value("Admin")});
        m_demo.giveRoles(serverId, "arda", {moderator, regular});
        m_demo.giveRoles(serverId, "selin", {regular});

        // Relies on createServer having made a text channel named general; its category becomes
        // the home of the new text channels.
        const QJsonObject general = m_demo.channelNamed(serverId, "general");
        m_hq.generalId = general.value("id").toString();
        m_hq.textCategoryId = general.value("categoryId").toString();
        const QJsonValue textCategory = general.value("categoryId");
        // The voice category is taken the same way, from the channel named General.
        const QJsonValue voiceCategory = m_demo.channelNamed(serverId, "General").value("categoryId");
        const QString announcements = m_demo.addChannel(serverId, "announcements", "text", textCategory, 1, "News from the team");
        const QString random = m_demo.addChannel(serverId, "random", "text", textCategory, 2);
        m_demo.addChannel(serverId, "Gaming", "voice", voiceCategory, 1);
        // A null category puts staff at the top level, at position 2.
        const QString staff = m_demo.addChannel(serverId, "staff", "text", QJsonValue(), 2, "Moderators only");
        // Only moderators speak in announcements; staff is hidden from everyone else.
        m_demo.addRule(serverId, "channel", announcements, "Everyone", {}, {}, {"SendMessages"});
        // Rule arguments are target type, target id, allowed, denied: Everyone loses SendMessages
        // here and the Moderator role gets it back.
        m_demo.addRule(serverId, "channel", announcements, "Role", moderator, {"SendMessages"}, {});
        m_demo.addRule(serverId, "channel", staff, "Everyone", {}, {}, {"ViewChannel"});
        m_demo.addRule(serverId, "channel", staff, "Role", moderator, {"ViewChannel"}, {});

        const QString generalId = m_hq.generalId;
        const QString welcome = post("channelId", generalId, "mira", "Welcome to Mirvane HQ! Say hi 👋");
        m_demo.react(welcome, "👋", {"deniz", "arda", "selin"});
        m_demo.pin(welcome);
        // Mentions use the stored form <@userId>, and <@&roleId> for roles, with the ids resolved
        // at seed time.
        const QString question = post("channelId", generalId, "deniz", "<@" + id("arda") + "> did you push the new build?");
        // Passing question as replyTo makes this a reply to the message just before it.
        post("channelId", generalId, "arda", "Yes, it is on the staging server now.", question);
        const QString notes = post("channelId", generalId, "selin", "Meeting notes attached.", {},
                                   {m_demo.attachment(generalId, "selin", {"meeting-notes.txt", "text/plain",
                                                                           "Agenda\n- demo\n- release\n"})});
        m_demo.react(notes, "🙏", {"mira"});
        post("channelId", generalId, "kaan", "Ping <@&" + moderator + "> — the voice channel is echoing.");
        post("channelId", generalId, "deniz", "Lunch at 12:30, <@" + id("mira") + "> are you in?");
        post("channelId", announcements, "arda", "Release 0.1 is out. See #general for feedback.");
        post("channelId", random, "kaan", "Anyone watching the match tonight?");
        post("channelId", staff, "arda", "Reminder: review the reports queue.");

        // The notifications are written directly rather than derived from the posts, so their
        // title and body are typed to match the messages; channel holds the fields they share.
        const QJsonObject channel{{"serverId", serverId}, {"serverName", "Mirvane HQ"}, {"channelId", generalId},
                                  {"channelName", "general"}};
        QJsonObject tag = channel;
        tag.insert("messageId", question);
        tag.insert("title", QStringLiteral("Deniz Kaya in #general"));
        tag.insert("body", QStringLiteral("did you push the new build?"));
        notify(m_demo.service(), id("arda"), "user_tagged", id("deniz"), tag);
        tag.insert("title", QStringLiteral("Deniz Kaya in #general"));
        tag.insert("body", QStringLiteral("Lunch at 12:30, are you in?"));
        notify(m_demo.service(), id("mira"), "user_tagged", id("deniz"), tag);
        QJsonObject reaction = channel;
        reaction.insert("messageId", notes);
        reaction.insert("title", QStringLiteral("Mira Aydın"));
        reaction.insert("body", QStringLiteral("🙏"));
        // selin gets the reaction notice because the message that was reacted to is hers.
        notify(m_demo.service(), id("selin"), "message_reacted", id("mira"), reaction);
    }

    void seedStudyGroup()
    {
        // A second server owned by deniz; seedShowcase later finds it by this exact name.
        const QString serverId = createServer(m_demo.service(), id("deniz"), QStringLiteral("Study Group"));
        addMember(m_demo.service(), serverId, id("mira"));
        addMember(m_demo.service(), serverId, id("kaan"));
        const QString general = m_demo.channelNamed(serverId, "general").value("id").toString();
        post("channelId", general, "deniz", "Chapter 4 exercises are due Friday.");
        post("channelId", general, "kaan", "Can someone explain question 7?");
    }

    // Stores one friendship row with createdAt set to start; acceptedAt is also start when
    // accepted, and null while pending.
    void friendship(const char *requester, const char *addressee, bool accepted)
    {
        const QString now = isoTime(m_demo.start());
        m_state.table("friendships").put(QJsonObject{
            {"id", newId()}, {"requesterId", id(requester)}, {"addresseeId", id(addressee)},
            {"status", accepted ? "accepted" : "pending"}, {"createdAt", now},
            {"acceptedAt", accepted ? QJsonValue(now) : QJsonValue()}});
    }

    void seedFriends()
    {
        friendship("mira", "deniz", true);
        friendship("arda", "mira", true);
        friendship("selin", "mira", false);
        friendship("mira", "kaan", false);
        // The notification needs the id of selin's pending request; exactly one row matches, since
        // only one friendship above has selin as requester.
        const auto requests = m_state.table("friendships").where([&](const QJsonObject &row) {
            return row.value("requesterId").toString() == id("selin");
        });
        notify(m_demo.service(), id("mira"), "friend_request_received", id("selin"),
               QJsonObject{{"friendshipId", requests.first().value("id")}, {"title", "Selin Yılmaz"},
                           {"body", "sent you a friend request"}});
    }

    // Creates a direct chat and a named group chat and posts into both. It then copies each chat's
    // last message time onto its row as lastMessageAt.
    void seedConversations()
    {
        Service &service = m_demo.service();
        const QJsonObject direct = createConversation(service, "direct", id("mira"), {id("mira"), id("deniz")}, QJsonValue());
        const QString directId = direct.value("id").toString();
        post("conversationId", directId, "deniz", "Hey! Are we still on for tomorrow?");
        const QString answer = post("conversationId", directId, "mira", "Yes, 10am at the café.");
        m_demo.react(answer, "👍", {"deniz"});
        const QJsonObject group = createConversation(service, "group", id("arda"), {id("arda"), id("mira"), id("deniz")},
                                                     QStringLiteral("Weekend plans"));
        const QString groupId = group.value("id").toString();
        post("conversationId", groupId, "arda", "Hiking on Saturday?");
        const QString last = post("conversationId", groupId, "deniz", "I'm in, weather looks great.");
        for (const QJsonObject &conversation : {direct, group}) {
            QJsonObject row = m_state.table("conversations").get(conversation.value("id").toString());
            // conversation == direct compares whole JSON objects to pick each chat's last message;
            // lastMessageAt takes that message's stored createdAt.
            row.insert("lastMessageAt", m_state.table("messages").get(conversation == direct ? answer : last).value("createdAt"));
            m_state.table("conversations").put(row);
        }
        notify(service, id("mira"), "conversation_message_received", id("deniz"),
               QJsonObject{{"conversationId", groupId}, {"conversationName", "Weekend plans"},
                           {"conversationMessageId", last}, {"title", "Deniz Kaya"}, {"body", "I'm in, weather looks great."}});
    }

    // Built from the service in the constructor and passed by reference to the part functions
    // during run.
    DemoBuilder m_demo;
    StateStore &m_state;
    // Filled by seedHeadquarters and passed to the crowd, lounge and showcase parts.
    DemoHeadquarters m_hq;
    // Number of posts made so far through post; it sets their timestamps.
    int m_clock = 0;
};

} // namespace

void seedDemo(Service &service)
{
    // A temporary Seeder does the whole pass.
    Seeder(service).run();
}

// Records the users as occupants of the channel's voice room. It then seats everyone at once by
// replaying every stored room, including rooms added by earlier calls.
void seatVoiceOccupants(DemoBuilder &demo, const QString &channelId, const QStringList &usernames)
{
    QJsonArray ids;
    for (const QString &username : usernames)
        ids.append(demo.id(username));
    QJsonArray rooms = demo.state().settings().value(kVoiceSetting).toArray();
    rooms.append(QJsonObject{{"room", VoiceRooms::channelRoom(channelId)}, {"userIds", ids}});
    demo.state().setSetting(kVoiceSetting, rooms);
    restoreDemoVoice(demo.service());
}

// Joins each listed user of each stored room, passing their current display name and avatar. Ids
// whose users row comes back empty are skipped.
void restoreDemoVoice(Service &service)
{
    const QJsonArray rooms = service.state().settings().value(kVoiceSetting).toArray();
    for (const QJsonValue &room : rooms)
        for (const QJsonValue &userId : room["userIds"].toArray()) {
            const QJsonObject user = service.state().table("users").get(userId.toString());
            if (!user.isEmpty())
                service.voice().join(room["room"].toString(),
                                     QJsonObject{{"userId", userId}, {"displayName", user.value("displayName")},
                                                 {"avatarUrl", user.value("avatarUrl")}});
        }
}

} // namespace mirvane::devservice
