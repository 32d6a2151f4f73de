/*
 * Keeps two maps in step, each room's participants by user id and each user's room, so a user is
 * in at most one room.
 */
#include "voice/voice_rooms.h"

namespace mirvane::devservice {

QString VoiceRooms::join(const QString &room, const QJsonObject &participant)
{
    const QString userId = participant.value("userId").toString();
    QString previous = roomOf(userId);
    // Joining the same room again replaces the participant record and returns empty, since no room
    // was left.
    if (previous == room)
        previous.clear();
    else
        leave(userId);
    m_rooms[room].insert(userId, participant);
    m_roomOfUser.insert(userId, room);
    return previous;
}

QString VoiceRooms::leave(const QString &userId)
{
    const QString room = m_roomOfUser.take(userId);
    if (room.isEmpty())
        return {};
    auto it = m_rooms.find(room);
    if (it != m_rooms.end()) {
        it->remove(userId);
        // Rooms are removed once empty, so no empty key remains.
        if (it->isEmpty())
            m_rooms.erase(it);
    }
    return room;
}

QJsonArray VoiceRooms::participants(const QString &room) const
{
    QJsonArray out;
    for (const QJsonObject &participant : m_rooms.value(room))
        out.append(participant);
    return out;
}

} // namespace mirvane::devservice
