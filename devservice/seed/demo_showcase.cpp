/*
 * Adds the richer demo content on top of the servers Seeder has already built. This covers custom
 * emojis on HQ and Study Group, bot slash commands, and a Projects category with permission rules.
 * It also adds a run of #general messages with pictures, files, edits, a deleted message and link
 * previews, a Design Guild server, and invites shown as cards in mira's conversations.
 * seedShowcase is the entry point and calls the steps so each finds what it needs: Study Group is
 * looked up by name, the emoji ids feed the #general posts, and the guild id feeds the invites.
 */
#include "core/clock.h"
#include "core/service.h"
#include "messages/message_routes.h"
#include "seed/demo_images.h"
#include "seed/demo_parts.h"
#include "servers/server_access.h"
#include "servers/server_routes.h"
#include "storage/file_storage.h"

namespace mirvane::devservice {

namespace {

// Custom emoji ids: the first three belong to HQ, the last two to Study Group, so those two count
// as external when used in HQ.
struct Emojis
{
    QString logo, shipIt, party;   // Mirvane HQ
    QString bookworm, brainSpin;   // Study Group, external in HQ
};

// Scans the servers table for an exact name match and returns the first one found, or an empty
// string when none matches.
QString serverNamed(DemoBuilder &demo, const QString &name)
{
    for (const QJsonObject &server : demo.state().table("servers").all())
        if (server.value("name").toString() == name)
            return server.value("id").toString();
    return {};
}

// The last argument of addEmoji is true only for the two animated GIF emojis.
Emojis seedEmojis(DemoBuilder &demo, const DemoHeadquarters &hq, const QString &studyId)
{
    Emojis emojis;
    emojis.logo = demo.addEmoji(hq.serverId, "mira", "mirvane", demoEmoji("mirvane.png", 0x3E63DD, 0xE0E7FF), false);
    emojis.shipIt = demo.addEmoji(hq.serverId, "deniz", "ship_it", demoEmoji("ship_it.png", 0x30A46C, 0x0B3D24), false);
    emojis.party = demo.addEmoji(hq.serverId, "mira", "party",
                                 demoAnimatedEmoji("party.gif", {0xE5484D, 0xF76B15, 0xFFC53D, 0x30A46C, 0x3E63DD}), true);
    emojis.bookworm = demo.addEmoji(studyId, "deniz", "bookworm", demoEmoji("bookworm.png", 0x8E4EC6, 0xF3E8FF), false);
    emojis.brainSpin = demo.addEmoji(studyId, "deniz", "brain_spin",
                                     demoAnimatedEmoji("brain_spin.gif", {0xD6409F, 0x8E4EC6, 0x3E63DD}), true);
    return emojis;
}

// Writes one commands row per entry, bound to the bot's user id. Both bots define poll, so HQ ends
// up with two commands of that name.
void seedCommands(DemoBuilder &demo, const QString &serverId)
{
    const struct
    {
        const char *bot;
        const char *botName;
        const char *name;
        const char *description;
        QJsonArray options;
    } commands[] = {
        {"helper", "Helper Bot", "echo", "Repeats what you say", {QJsonObject{{"name", "text"}, {"required", true}}}},
        {"helper", "Helper Bot", "poll", "Starts a quick yes/no poll",
         {QJsonObject{{"name", "question"}, {"required", true}}}},
        {"helper", "Helper Bot", "remind", "Reminds you later",
         {QJsonObject{{"name", "when"}, {"required", true}}, QJsonObject{{"name", "what"}, {"required", false}}}},
        {"quizzy", "Quiz Master", "poll", "Starts a multiple-choice poll",
         {QJsonObject{{"name", "question"}, {"required", true}}, QJsonObject{{"name", "choices"}, {"required", false}}}},
        {"quizzy", "Quiz Master", "trivia", "Asks a trivia question", {QJsonObject{{"name", "topic"}, {"required", false}}}},
    };
    // Each row gets a fresh id and a null botAvatarUrl; options are stored as given, each with a
    // name and a required flag.
    for (const auto &command : commands)
        demo.state().table("commands").put(QJsonObject{
            {"id", newId()}, {"serverId", serverId}, {"name", command.name}, {"description", command.description},
            {"botDisplayName", command.botName}, {"botAvatarUrl", QJsonValue()}, {"botUserId", demo.id(command.bot)},
            {"options", command.options}});
}

// Inserts an invite dated two days before start and returns its code, so callers can put the code
// into invite cards. A null expiresAt or maxUses is stored as null.
QString addInvite(DemoBuilder &demo, const QString &serverId, const QString &creator, const QString &code,
                  const QJsonValue &expiresAt, const QJsonValue &maxUses, int useCount)
{
    demo.state().table("invites").put(QJsonObject{
        {"id", newId()}, {"code", code}, {"serverId", serverId}, {"creatorId", demo.id(creator)},
        {"createdAt", isoTime(demo.start().addDays(-2))}, {"expiresAt", expiresAt}, {"maxUses", maxUses},
        {"useCount", useCount}});
    return code;
}

// Design Guild: a server Mira is not in yet, behind the invite cards she was sent.
QString seedDesignGuild(DemoBuilder &demo)
{
    Service &service = demo.service();
    const QString serverId = createServer(service, demo.id("selin"), QStringLiteral("Design Guild"));
    // mira is not added, so the guild invite card points to a server she is not yet in; crowd
    // people 100 to 139 fill it out.
    for (const char *user : {"deniz", "arda"})
        addMember(service, serverId, demo.id(QString::fromLatin1(user)));
    for (const QString &person : crowdUsernames().mid(100, 40))
        addMember(service, serverId, demo.id(person));
    demo.addEmoji(serverId, "selin", "palette", demoEmoji("palette.png", 0xFFC53D, 0x7A4A00), false);
    const QString general = demo.channelNamed(serverId, "general").value("id").toString();
    // The two posts sit five hours and four hours fifty minutes before start, earlier than the HQ
    // showcase posts.
    const QDateTime at = demo.start().addSecs(-5 * 3600);
    demo.post("channelId", general, "selin", "Welcome! Share what you are working on 🎨", at);
    demo.post("channelId", general, "deniz", "New icon set draft is up.", at.addSecs(600));
    return serverId;
}

// Adds a top-level Projects category at position 3, holding design, dev and a Standup voice
// channel at positions 0 to 2.
void seedPermissionRules(DemoBuilder &demo, const DemoHeadquarters &hq)
{
    const QString serverId = hq.serverId;
    const QString projects = demo.addCategory(serverId, "Projects", 3);
    const QString design = demo.addChannel(serverId, "design", "text", projects, 0, "Mockups and feedback");
    demo.addChannel(serverId, "dev", "text", projects, 1, "Builds, bugs and reviews");
    demo.addChannel(serverId, "Standup", "voice", projects, 2);
    // Contributors (and Selin by name) write in Projects; everyone else reads along.
    demo.addRule(serverId, "category", projects, "Everyone", {}, {}, {"SendMessages"});
    demo.addRule(serverId, "category", projects, "Role", hq.roles.value("Contributor"), {"SendMessages"}, {});
    demo.addRule(serverId, "category", projects, "Member", demo.id("selin"), {"SendMessages", "ManageMessages"}, {});
    // A member rule on a single channel: kaan is denied AddReactions in design only.
    demo.addRule(serverId, "channel", design, "Member", demo.id("kaan"), {}, {"AddReactions"});
    demo.post("channelId", design, "selin", "First pass at the new settings layout, comments welcome.",
              demo.start().addSecs(-4 * 3600));
}

// Posts eight messages in HQ general, 150 seconds apart, with reactions, attachments, edits and
// previews.
void seedGeneralShowcase(DemoBuilder &demo, const DemoHeadquarters &hq, const Emojis &emojis)
{
    const QString channel = hq.generalId;
    QDateTime at = demo.start().addSecs(-30 * 60);
    // next advances at and returns it, so after each post at holds that post's time. The eight
    // posts land at start minus 1650, 1500 and so on down to 600 seconds.
    const auto next = [&] { return at = at.addSecs(150); };
    const QStringList crowd = crowdUsernames();

    const QString roadmap = demo.post("channelId", channel, "deniz", "Roadmap for the next release 🗺️", next(), {},
        {demo.attachment(channel, "deniz", demoPicture("roadmap.png", 480, 270, 0x1B1D3B, 0x3E63DD))});
    demo.reactCustom(roadmap, emojis.logo, {"mira", "arda", "selin", "kaan"});
    // react takes usernames, so crowd people can be mixed with the named accounts.
    demo.react(roadmap, "🔥", {"deniz", crowd[5], crowd[8]});

    const QString photo = demo.post("channelId", channel, "selin", "Team photo from the offsite!", next(), {},
        {demo.attachment(channel, "selin", demoPicture("team-photo.jpg", 480, 320, 0xF76B15, 0xFFC53D))});
    demo.reactCustom(photo, emojis.party, {crowd[1], crowd[2], crowd[3], crowd[9], crowd[12]});
    demo.reactCustom(photo, emojis.bookworm, {"mira"}); // an emoji from another server
    demo.react(photo, "😍", {"arda"});

    demo.post("channelId", channel, "kaan", "Checklist and the crash report from last night:", next(), {},
        {demo.attachment(channel, "kaan", {"release-checklist.md", "text/markdown",
                                           "# Release\n\n- [x] translations\n- [ ] notarise\n- [ ] update feed\n"}),
         demo.attachment(channel, "kaan", {"crash-report.json", "application/json",
                                           R"({"version":"0.1.3","signal":"SIGSEGV","thread":"audio"})"})});

    // Posted and then removed, so that the next message replies to a deleted one.
    const QString gone = demo.post("channelId", channel, "arda", "Posting the admin password here, one sec", next());
    demo.remove(gone);
    const QString reply = demo.post("channelId", channel, "kaan", "Good call deleting that 😅", next(), gone);
    demo.reactCustom(reply, emojis.shipIt, {"arda", "deniz"});

    const QString code = demo.post("channelId", channel, "mira", "The code lives at https://github.com/mirvane", next());
    // Edits are stamped relative to at, which still holds the edited post's time: 60 s later here,
    // 90 s later for the meeting message.
    demo.edit(code, "The code lives at https://github.com/mirvane (mirror on the intranet too)", at.addSecs(60));
    // This preview is built from the URL alone; the blog preview below is written out by hand.
    demo.setPreview(code, linkPreviewOfContent("https://github.com/mirvane"));

    const QString meeting = demo.post("channelId", channel, "deniz", "Retro is at 15:00 today.", next());
    demo.edit(meeting, "Retro is at 16:00 today (moved).", at.addSecs(90));

    // A preview with a picture, as the service would have resolved it.
    const QString cover = demo.storeFile("previews", hq.serverId, "mira",
                                         demoPicture("release-cover.png", 400, 210, 0x0B3D24, 0x30A46C));
    // The cover file was stored just above, so its public URL can go into this preview's imageUrl.
    const QString blog = demo.post("channelId", channel, "mira", "Blog post is live: https://mirvane.app/blog/release-0-2", next());
    demo.setPreview(blog, QJsonObject{{"url", "https://mirvane.app/blog/release-0-2"}, {"siteName", "Mirvane"},
                                      {"title", "Mirvane 0.2: voice that just works"},
                                      {"description", "Noise suppression, push-to-talk and screen sharing, all in a small native app."},
                                      {"imageUrl", publicUrl(demo.service(), cover)}});
    demo.reactCustom(blog, emojis.brainSpin, {"deniz"});
    demo.react(blog, "🚀", {"arda", "selin", crowd[0], crowd[6]});
}

void seedInvites(DemoBuilder &demo, const DemoHeadquarters &hq, const QString &studyId, const QString &guildId)
{
    // Six invites: mirvane-hq and study-group have no limits; hq-launch expires in 20 hours with 3
    // of 10 uses taken; hq-old expired a day ago; design-guild expires in 22 hours; guild-spring
    // has expired.
    const QDateTime now = demo.start();
    addInvite(demo, hq.serverId, "mira", "mirvane-hq", QJsonValue(), QJsonValue(), 42);
    addInvite(demo, hq.serverId, "deniz", "hq-launch", isoTime(now.addSecs(20 * 3600)), 10, 3);
    addInvite(demo, hq.serverId, "arda", "hq-old", isoTime(now.addDays(-1)), QJsonValue(), 7);
    addInvite(demo, studyId, "deniz", "study-group", QJsonValue(), QJsonValue(), 2);
    const QString guild = addInvite(demo, guildId, "deniz", "design-guild", isoTime(now.addSecs(22 * 3600)), QJsonValue(), 0);
    const QString expired = addInvite(demo, guildId, "selin", "guild-spring", isoTime(now.addDays(-3)), QJsonValue(), 12);

    // Invite cards in Mira's conversations: one she can use, one that has expired.
    const auto conversationWith = [&](const QString &type, const QString &member) {
        // Returns the first conversation of the given type that lists both the member and mira, or
        // an empty object.
        for (const QJsonObject &row : demo.state().table("conversations").all())
            if (row.value("type").toString() == type && row.value("memberIds").toArray().contains(demo.id(member))
                && row.value("memberIds").toArray().contains(demo.id("mira")))
                return row;
        return QJsonObject();
    };
    // Each card is a message posted into a found conversation a set number of minutes before
    // start; content of the form mirvane-invite:<code> carries the invite.
    const struct
    {
        QJsonObject conversation;
        const char *author;
        QString content;
        int minutesAgo;
    } cards[] = {
        {conversationWith("direct", "deniz"), "deniz", "mirvane-invite:" + guild, 20},
        {conversationWith("direct", "deniz"), "deniz", "Join us there, Selin runs it 🎨", 19},
        {conversationWith("group", "arda"), "arda", "mirvane-invite:" + expired, 15},
    };
    // The row is read again after posting instead of reusing the copy found earlier, and
    // lastMessageAt is set to the card's time (20, 19 and 15 minutes ago).
    for (const auto &card : cards) {
        QJsonObject conversation = card.conversation;
        const QDateTime at = now.addSecs(-60 * card.minutesAgo);
        demo.post("conversationId", conversation.value("id").toString(), card.author, card.content, at);
        conversation = demo.state().table("conversations").get(conversation.value("id").toString());
        conversation.insert("lastMessageAt", isoTime(at));
        demo.state().table("conversations").put(conversation);
    }
}

} // namespace

void seedShowcase(DemoBuilder &demo, const DemoHeadquarters &hq)
{
    // Study Group comes from the earlier Seeder pass; crowd people 60 to 79 join it before the
    // emojis and invites are made.
    const QString studyId = serverNamed(demo, QStringLiteral("Study Group"));
    for (const QString &person : crowdUsernames().mid(60, 20))
        addMember(demo.service(), studyId, demo.id(person));
    const Emojis emojis = seedEmojis(demo, hq, studyId);
    seedCommands(demo, hq.serverId);
    seedPermissionRules(demo, hq);
    seedGeneralShowcase(demo, hq, emojis);
    const QString guildId = seedDesignGuild(demo);
    seedInvites(demo, hq, studyId, guildId);
    // Nicknames are per server: kaan's applies in HQ, mira's in Study Group.
    demo.updateMember(hq.serverId, "kaan", {{"nickname", QStringLiteral("Kaan 🎧")}});
    demo.updateMember(studyId, "mira", {{"nickname", QStringLiteral("Mira (notes)")}});
}

} // namespace mirvane::devservice
