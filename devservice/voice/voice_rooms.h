#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace mirvane::devservice {

// Who is in which voice room right now (not persisted: rooms empty at every start).
// A room key is "channel:<id>" or "conversation:<id>"; a user is in at most one room.
class VoiceRooms
{
public:
    static QString channelRoom(const QString &id) { return QStringLiteral("channel:") + id; }
    static QString conversationRoom(const QString &id) { return QStringLiteral("conversation:") + id; }

    // Puts the user in the room; returns the room they left for it, if any.
    QString join(const QString &room, const QJsonObject &participant);
    // Takes the user out of their room; returns that room or empty.
    QString leave(const QString &userId);
    QString roomOf(const QString &userId) const { return m_roomOfUser.value(userId); }
    QJsonArray participants(const QString &room) const;

private:
    QHash<QString, QHash<QString, QJsonObject>> m_rooms; // room → user → {userId, displayName, avatarUrl}
    QHash<QString, QString> m_roomOfUser;
};

} // namespace mirvane::devservice
