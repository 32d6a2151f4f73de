/*
 * Seeds the headquarters server's crowd. crowd() deterministically makes kCrowdSize + 4 distinct
 * people from the name tables. Each becomes a user with fixed presence, and the first kCrowdSize
 * become members with random join times, role tiers and a few nicknames. The last four stay
 * outside as targets of ban and kick history. Timeouts, a mute, moderation log entries and ban
 * rows follow, and the first four are seated in the "Gaming" channel. Because crowd() is
 * deterministic, crowdUsernames() yields the same names seedCrowd adds, which demo_lounge relies
 * on. The users "deniz", "arda" and "mira" must already exist, since log and ban rows look them
 * up.
 */
#include "core/clock.h"
#include "core/service.h"
#include "seed/demo_parts.h"
#include "servers/server_access.h"
#include "servers/server_routes.h"

namespace mirvane::devservice {

namespace {

// Number of members; four more people are generated for the ban and kick history.
constexpr int kCrowdSize = 300;

struct Name
{
    const char *shown;
    const char *plain; // for the username
};

const Name kFirstNames[] = {
    {"Ayşe", "ayse"}, {"Emre", "emre"}, {"Zeynep", "zeynep"}, {"Burak", "burak"}, {"Elif", "elif"},
    {"Can", "can"}, {"Ece", "ece"}, {"Mert", "mert"}, {"Defne", "defne"}, {"Oğuz", "oguz"},
    {"İrem", "irem"}, {"Barış", "baris"}, {"Nil", "nil"}, {"Tolga", "tolga"}, {"Gizem", "gizem"},
    {"Alex", "alex"}, {"Sam", "sam"}, {"Priya", "priya"}, {"Jonas", "jonas"}, {"Lena", "lena"},
    {"Marco", "marco"}, {"Yuki", "yuki"}, {"Noah", "noah"}, {"Sofia", "sofia"}, {"Omar", "omar"},
    {"Hannah", "hannah"}, {"Leo", "leo"}, {"Mia", "mia"}, {"Ravi", "ravi"}, {"Chloe", "chloe"},
    {"Cem", "cem"}, {"Derya", "derya"}, {"Umut", "umut"}, {"Pelin", "pelin"}, {"Kerem", "kerem"},
    {"Nora", "nora"}, {"Felix", "felix"}, {"Iris", "iris"}, {"Tariq", "tariq"}, {"Ada", "ada"},
};

const Name kLastNames[] = {
    {"Öztürk", "ozturk"}, {"Çelik", "celik"}, {"Arslan", "arslan"}, {"Doğan", "dogan"}, {"Koç", "koc"},
    {"Kurt", "kurt"}, {"Aksoy", "aksoy"}, {"Güneş", "gunes"}, {"Polat", "polat"}, {"Erdem", "erdem"},
    {"Miller", "miller"}, {"Novak", "novak"}, {"Rossi", "rossi"}, {"Tanaka", "tanaka"}, {"Silva", "silva"},
    {"Berg", "berg"}, {"Khan", "khan"}, {"Dubois", "dubois"}, {"Walsh", "walsh"}, {"Costa", "costa"},
    {"Yıldız", "yildiz"}, {"Aydemir", "aydemir"}, {"Karaca", "karaca"}, {"Tekin", "tekin"},
    {"Meyer", "meyer"}, {"Park", "park"}, {"Fischer", "fischer"}, {"Lund", "lund"}, {"Ortiz", "ortiz"},
};

const char *const kNicknames[] = {"pixel", "Night Owl", "captain k", "debugger", "tea enjoyer", "Sunny",
                                  "the archivist", "rubber duck", "Moonwalker", "synth", "Lucky 7",
                                  "quietstorm", "Mapmaker", "bass line", "cloud"};

struct CrowdPerson
{
    QString username;
    QString displayName;
};

// Index i picks a first name with stride 7 over 40 entries and a last name with stride 11, plus
// i/40, over 29 entries. For example, i = 0 gives "ayse.ozturk" and i = 1 gives "mert.novak". A
// username already taken is skipped without counting, and the loop stops at kCrowdSize + 4 people.
QList<CrowdPerson> crowd()
{
    QList<CrowdPerson> people;
    QSet<QString> taken;
    const int firsts = int(std::size(kFirstNames));
    const int lasts = int(std::size(kLastNames));
    for (int i = 0; people.size() < kCrowdSize + 4; ++i) {
        const Name &first = kFirstNames[(i * 7) % firsts];
        const Name &last = kLastNames[(i * 11 + i / firsts) % lasts];
        const QString username = QString::fromLatin1(first.plain) + u'.' + QString::fromLatin1(last.plain);
        if (taken.contains(username))
            continue;
        taken.insert(username);
        people << CrowdPerson{username, QString::fromUtf8(first.shown) + u' ' + QString::fromUtf8(last.shown)};
    }
    return people;
}

// Thresholds on a roll: below 32 is online, 32–43 idle, 44–51 dnd, and the rest offline; a roll of
// 40, for example, gives idle.
const char *presenceFor(int roll)
{
    if (roll < 32)
        return "online";
    if (roll < 44)
        return "idle";
    if (roll < 52)
        return "dnd";
    return "offline";
}

// Indexes 0–2 are Moderator, 3–14 Contributor and 15–44 Supporter. From 45 on, every third index
// (45, 48, …) is Regular and the others get no role, for example 46. These names are looked up in
// hq.roles and must match its keys.
QString roleFor(int index)
{
    if (index < 3)
        return QStringLiteral("Moderator");
    if (index < 15)
        return QStringLiteral("Contributor");
    if (index < 45)
        return QStringLiteral("Supporter");
    return index % 3 == 0 ? QStringLiteral("Regular") : QString();
}

// Display names are copied into the log row when it is written, read from the users table through
// the builder's id map.
void logEntry(DemoBuilder &demo, const QString &serverId, const QString &action, const QString &actor,
              const QString &target, const QJsonValue &reason, const QDateTime &at)
{
    const auto nameOf = [&](const QString &username) {
        return demo.state().table("users").get(demo.id(username)).value("displayName");
    };
    demo.state().table("moderationLogs").put(QJsonObject{
        {"id", newId()}, {"serverId", serverId}, {"actionType", action}, {"actorDisplayName", nameOf(actor)},
        {"targetDisplayName", nameOf(target)}, {"targetUserId", demo.id(target)}, {"reason", reason},
        {"createdAt", isoTime(at)}});
}

// The default invalid liftedAt makes an active ban with a null liftedAt; a valid one makes a
// lifted, inactive ban.
void ban(DemoBuilder &demo, const QString &serverId, const QString &target, const QString &actor,
         const QJsonValue &reason, const QDateTime &at, const QDateTime &liftedAt = {})
{
    demo.state().table("bans").put(QJsonObject{
        {"id", newId()}, {"serverId", serverId}, {"userId", demo.id(target)}, {"actorId", demo.id(actor)},
        {"reason", reason}, {"isActive", !liftedAt.isValid()}, {"createdAt", isoTime(at)},
        {"liftedAt", liftedAt.isValid() ? QJsonValue(isoTime(liftedAt)) : QJsonValue()}});
}

} // namespace

// crowd() yields 304 people; the trim keeps only the members and drops the four outsiders.
QStringList crowdUsernames()
{
    QStringList names;
    for (const CrowdPerson &person : crowd())
        names << person.username;
    return names.mid(0, kCrowdSize);
}

void seedCrowd(DemoBuilder &demo, const DemoHeadquarters &hq)
{
    Service &service = demo.service();
    const QDateTime now = demo.start();
    const QList<CrowdPerson> people = crowd();
    // Rolls are drawn in a fixed order: presence for every person, then join day and join second
    // for members only. Adding or moving a roll shifts every later value.
    DemoDice dice(20240611);
    QStringList inVoice;
    for (int i = 0; i < people.size(); ++i) {
        const CrowdPerson &person = people[i];
        const bool member = i < kCrowdSize;
        // The first few are talking in a voice channel, so they are online.
        const char *status = i < 4 ? "online" : presenceFor(dice.roll(100));
        // The empty password hash keeps these users from signing in, and fixedPresence pins their
        // status.
        const QString userId = demo.addUser(person.username, person.displayName, status, QString(), false, true);
        if (!member)
            continue; // banned or kicked earlier: in the log, not in the server
        addMember(service, hq.serverId, userId);
        // Join time is 2 + roll(400) days before start, minus roll(86400) seconds. Rolls of 10 and
        // 3600 give 12 days and one hour back, so no member joined within the last two days.
        QJsonObject fields{{"joinedAt", isoTime(now.addDays(-2 - dice.roll(400)).addSecs(-dice.roll(86400)))}};
        const QString role = roleFor(i);
        if (!role.isEmpty())
            fields.insert("roleIds", QJsonArray{hq.roles.value(role)});
        // Nicknames go to indexes 4, 15, 26 and so on. (i / 11) % 15 picks the entry: index 4 gets
        // "pixel" and index 15 gets "Night Owl".
        if (i % 11 == 4)
            fields.insert("nickname", QString::fromUtf8(kNicknames[(i / 11) % int(std::size(kNicknames))]));
        demo.updateMember(hq.serverId, person.username, fields);
        if (i < 4)
            inVoice << person.username;
    }

    // Moderation: two active timeouts, a server mute, bans (one lifted) and a kick, in the log.
    const QString serverId = hq.serverId;
    // All four indexes are below kCrowdSize, so each is a member whose row updateMember can
    // change. The cleared person gets no timedOutUntil, since that timeout is over.
    const QString timedOut = people[20].username;
    const QString longTimeout = people[57].username;
    const QString muted = people[33].username;
    const QString cleared = people[90].username;
    // Timeouts end 2 hours and 3 days after start.
    demo.updateMember(serverId, timedOut, {{"timedOutUntil", isoTime(now.addSecs(2 * 3600))}});
    demo.updateMember(serverId, longTimeout, {{"timedOutUntil", isoTime(now.addDays(3))}});
    demo.updateMember(serverId, muted, {{"isMuted", true}});
    // The four people past kCrowdSize, users but never members.
    const QString bannedA = people[kCrowdSize].username;
    const QString bannedB = people[kCrowdSize + 1].username;
    const QString unbanned = people[kCrowdSize + 2].username;
    const QString kicked = people[kCrowdSize + 3].username;
    // Log history, oldest first, with each age in hours converted to a time before start.
    const struct
    {
        const char *action;
        const char *actor;
        QString target;
        const char *reason;
        int hoursAgo;
    } history[] = {
        {"ban", "deniz", unbanned, "Spam links in #general", 240},
        {"kick", "arda", kicked, nullptr, 170},
        {"ban", "deniz", bannedA, "Repeated harassment after warnings", 130},
        {"ban_lifted", "mira", unbanned, nullptr, 100},
        {"timeout", "arda", cleared, "Flooding the voice channel", 60},
        {"timeout_cleared", "arda", cleared, nullptr, 58},
        {"mute", "arda", muted, nullptr, 30},
        {"ban", "mira", bannedB, "Selling accounts", 20},
        {"timeout", "arda", longTimeout, "Cooling off after an argument", 6},
        {"timeout", "deniz", timedOut, "Off-topic spam", 1},
    };
    // Entries without a reason get a null reason.
    for (const auto &entry : history)
        logEntry(demo, serverId, entry.action, entry.actor, entry.target,
                 entry.reason ? QJsonValue(entry.reason) : QJsonValue(), now.addSecs(-3600 * entry.hoursAgo));
    // Ban rows repeat the log's times. The first ban was set 240 hours ago and lifted 100 hours
    // ago, so it is inactive; the other two stay active. The kick has no ban row.
    ban(demo, serverId, unbanned, "deniz", "Spam links in #general", now.addSecs(-3600 * 240), now.addSecs(-3600 * 100));
    ban(demo, serverId, bannedA, "deniz", "Repeated harassment after warnings", now.addSecs(-3600 * 130));
    ban(demo, serverId, bannedB, "mira", "Selling accounts", now.addSecs(-3600 * 20));

    // The voice channel is looked up by name; if none is named "Gaming", an empty id is passed on.
    seatVoiceOccupants(demo, demo.channelNamed(serverId, "Gaming").value("id").toString(), inVoice);
}

} // namespace mirvane::devservice
