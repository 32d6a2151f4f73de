/*
 * Adds a "lounge" text channel to the headquarters server and fills it with kLoungeMessages
 * generated messages. Authors mix five named regulars with the first 60 crowd members, and lines
 * come from kLines. Some lines get a mention prefix, each gets a link preview, and every seventh
 * gets a reaction. All these users must exist already, so seedCrowd has to run first.
 */
#include "messages/message_routes.h"
#include "seed/demo_parts.h"

namespace mirvane::devservice {

namespace {

constexpr int kLoungeMessages = 420;

const char *const kLines[] = {
    "Good morning everyone ☀️",
    "Has anyone tried the new build on Wayland yet?",
    "The voice quality in the last call was great.",
    "I pushed a fix for the reconnect banner.",
    "Coffee break, back in ten.",
    "Who is up for a game tonight?",
    "The release notes draft is in #announcements.",
    "Does noise suppression work for you with a USB headset?",
    "Found a typo in the Turkish settings page.",
    "Screen sharing a whole monitor works nicely now.",
    "I keep forgetting to mute before typing 😅",
    "Weekly sync moved to Thursday.",
    "Nice work on the member list, it scrolls smoothly now.",
    "Reading the design doc, will leave comments.",
    "Anyone know a good mechanical keyboard under 100?",
    "Push-to-talk on F13 is the way to go.",
    "Testing link previews: https://mirvane.app/blog/voice",
    "The search finds messages by mention names too.",
    "Brb, the cat is on the keyboard again.",
    "Merged! Thanks for the reviews.",
    "Is the staging server down or is it just me?",
    "It's back up now.",
    "Tea > coffee, change my mind.",
    "Uploading the recordings to the shared drive.",
    "Happy Friday! 🎉",
};

const char *const kReactions[] = {"👍", "😂", "🎉", "❤️", "👀", "🔥"};

} // namespace

void seedLounge(DemoBuilder &demo, const DemoHeadquarters &hq)
{
    const QString channelId = demo.addChannel(hq.serverId, "lounge", "text", hq.textCategoryId, 3,
                                              "Everything and nothing");
    const QStringList crowd = crowdUsernames().mid(0, 60);
    const QStringList regulars{"mira", "deniz", "arda", "selin", "kaan"};
    DemoDice dice(7);
    // Three days of talk, a message every ten minutes or so, ending an hour and a half ago.
    const QDateTime first = demo.start().addDays(-3);
    // (259200 − 5400) / 420 = 604 seconds after integer division. Message i sits at step × i plus
    // up to 302 seconds of jitter, so order is kept. The last one, 419 × 604 = 253076 plus under
    // 302, lands before 253800, about an hour and a half before start.
    const qint64 step = (3 * 24 * 3600 - 90 * 60) / kLoungeMessages;
    const int lines = int(std::size(kLines));
    for (int i = 0; i < kLoungeMessages; ++i) {
        // Every fifth message, i = 0, 5, 10 and so on, comes from a regular.
        const QString author = i % 5 == 0 ? regulars[dice.roll(regulars.size())] : crowd[dice.roll(crowd.size())];
        QString content = QString::fromUtf8(kLines[dice.roll(lines)]);
        // Indexes 3, 20, 37 and so on get a "<@id> " mention of a random crowd member in front.
        if (i % 17 == 3)
            content = "<@" + demo.id(crowd[dice.roll(crowd.size())]) + "> " + content;
        const QString messageId = demo.post("channelId", channelId, author, content,
                                            first.addSecs(step * i + dice.roll(int(step / 2))));
        // The preview is worked out from the final content, mention prefix included.
        demo.setPreview(messageId, linkPreviewOfContent(content));
        if (i % 7 == 0) {
            QStringList who;
            // One to six picks; removing duplicates can leave fewer users, and all go into one
            // reaction entry.
            for (int n = 1 + dice.roll(6); n > 0; --n)
                who << crowd[dice.roll(crowd.size())];
            who.removeDuplicates();
            demo.react(messageId, QString::fromUtf8(kReactions[dice.roll(int(std::size(kReactions)))]), who);
        }
    }
}

} // namespace mirvane::devservice
