#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace mirvane::devservice {

class Service;
class StateStore;

// A file the demo stores as if someone had uploaded it.
struct DemoFile
{
    QString fileName;
    QString contentType;
    QByteArray data;
};

// Writes demo rows straight into the state: users, roles, channels, messages, reactions, files.
// Users are named by their user name; every helper takes those names, not ids.
class DemoBuilder
{
public:
    explicit DemoBuilder(Service &service);

    Service &service() { return m_service; }
    StateStore &state() { return m_state; }
    QString id(const QString &username) const { return m_users.value(username); }
    QDateTime start() const { return m_start; }

    // A user; an empty password hash means the user cannot sign in.
    QString addUser(const QString &username, const QString &displayName, const QString &status,
                    const QString &passwordHash, bool bot = false, bool fixedPresence = false);

    // A message row at the given time.
    QString post(const QString &key, const QString &containerId, const QString &author, const QString &content,
                 const QDateTime &at, const QString &replyTo = {}, const QJsonArray &attachments = {});
    void edit(const QString &messageId, const QString &content, const QDateTime &at);
    void remove(const QString &messageId);
    void pin(const QString &messageId);
    void setPreview(const QString &messageId, const QJsonValue &preview);
    void react(const QString &messageId, const QString &emoji, const QStringList &users);
    void reactCustom(const QString &messageId, const QString &emojiId, const QStringList &users);

    QString addRole(const QString &serverId, const QString &name, const QString &colour, int position,
                    const QStringList &permissions, bool hoisted);
    void giveRoles(const QString &serverId, const QString &user, const QStringList &roleIds);
    void updateMember(const QString &serverId, const QString &user, const QJsonObject &fields);
    QJsonObject channelNamed(const QString &serverId, const QString &name);
    QString addChannel(const QString &serverId, const QString &name, const QString &type, const QJsonValue &categoryId,
                       int position, const QString &topic = {});
    QString addCategory(const QString &serverId, const QString &name, int position);
    // A permission rule on a channel or category ("channel" or "category").
    void addRule(const QString &serverId, const QString &scopeType, const QString &scopeId, const QString &targetType,
                 const QString &targetId, const QStringList &allow, const QStringList &deny);

    // Stores the bytes with an upload row; returns the object key.
    QString storeFile(const QString &purpose, const QString &scopeId, const QString &owner, const DemoFile &file);
    // The attachment entry of a message row for a stored file.
    QJsonObject attachment(const QString &channelId, const QString &owner, const DemoFile &file);
    QString addEmoji(const QString &serverId, const QString &owner, const QString &name, const DemoFile &file, bool animated);

private:
    void addReaction(const QString &messageId, QJsonObject reaction, const QStringList &users);

    Service &m_service;
    StateStore &m_state;
    QHash<QString, QString> m_users;
    QDateTime m_start;
};

} // namespace mirvane::devservice
