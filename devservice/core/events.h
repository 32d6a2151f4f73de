#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>

namespace mirvane::devservice {

// Where REST actions publish hub events; the hub delivers them.
class Events
{
public:
    virtual ~Events() = default;
    virtual void toGroup(const QString &group, const QString &event, const QJsonValue &payload) = 0;
    virtual void toUsers(const QStringList &userIds, const QString &event, const QJsonValue &payload) = 0;
    // A group and some users (who may be in it or not): each connection hears the event once.
    virtual void toGroupAndUsers(const QString &group, const QStringList &userIds, const QString &event,
                                 const QJsonValue &payload) = 0;
    // One payload per receiving user (records that differ per viewer); an undefined value skips the user.
    using PayloadFor = std::function<QJsonValue(const QString &userId)>;
    virtual void toGroupEach(const QString &group, const QString &event, const PayloadFor &payloadFor) = 0;
    virtual void toUsersEach(const QStringList &userIds, const QString &event, const PayloadFor &payloadFor) = 0;
    // Drops a user's connections from a group (kick, ban, leave, removal).
    virtual void removeUserFromGroup(const QString &userId, const QString &group) = 0;
};

inline QString serverGroup(const QString &id) { return QStringLiteral("server:") + id; }
inline QString channelGroup(const QString &id) { return QStringLiteral("channel:") + id; }
inline QString conversationGroup(const QString &id) { return QStringLiteral("conversation:") + id; }

} // namespace mirvane::devservice
