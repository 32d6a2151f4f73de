#pragma once

#include "seed/demo_builder.h"

namespace mirvane::devservice {

// What the later parts of the demo need to know about Mirvane HQ.
struct DemoHeadquarters
{
    QString serverId;
    QString textCategoryId;
    QString generalId;
    QHash<QString, QString> roles; // by name
};

// A few hundred people across hoisted roles and presences, with nicknames, timeouts, bans, a
// moderation log and people talking in a voice channel.
void seedCrowd(DemoBuilder &demo, const DemoHeadquarters &hq);
// A channel with several hundred messages, for paging and search.
void seedLounge(DemoBuilder &demo, const DemoHeadquarters &hq);
// Custom and external emojis, pictures and files, edits, a reply to a deleted message, link
// previews, slash commands of two bots, invites and invite cards, permission rules.
void seedShowcase(DemoBuilder &demo, const DemoHeadquarters &hq);

// The crowd's usernames, in a fixed order (the same at every start).
QStringList crowdUsernames();
// Puts these people in a voice channel now and again at every later start.
void seatVoiceOccupants(DemoBuilder &demo, const QString &channelId, const QStringList &usernames);

// Numbers that look random but are the same at every start.
class DemoDice
{
public:
    explicit DemoDice(quint32 seed) : m_state(seed) {}
    int roll(int sides)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return int((m_state >> 8) % quint32(sides));
    }

private:
    quint32 m_state;
};

} // namespace mirvane::devservice
