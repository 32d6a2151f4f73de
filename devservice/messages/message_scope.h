#pragma once

#include <QJsonObject>
#include <QStringList>
#include <optional>

namespace mirvane::devservice {

class Service;

// Where messages live (a text channel or a conversation) and what the viewer may do there.
struct MessageScope
{
    enum Kind { Channel, Conversation };
    Kind kind = Channel;
    QString id;
    QString viewerId;
    QJsonObject container; // the channel or conversation row
    QString serverId;      // channels only
    QString serverName;
    bool canRead = false;
    bool canSend = false;
    bool canManageMessages = false;
    bool canReact = false;
    bool canManageReactions = false;
    bool canUseExternalEmoji = false;
    QString sendBlockedCode; // set when sending is refused for a reason of its own

    QString containerKey() const { return kind == Channel ? QStringLiteral("channelId") : QStringLiteral("conversationId"); }
    QString name() const { return container.value(QStringLiteral("name")).toString(); }
};

std::optional<MessageScope> openChannelMessages(Service &service, const QString &channelId, const QString &userId);
std::optional<MessageScope> openConversationMessages(Service &service, const QString &conversationId, const QString &userId);

// The messages of a scope in order, oldest first, deleted ones left out (or kept when asked).
QList<QJsonObject> messagesOf(Service &service, const MessageScope &scope, bool withDeleted = false);
// A message of the scope, else empty.
QJsonObject messageIn(Service &service, const MessageScope &scope, const QString &messageId);

// Sends an event about a message to everyone who may see the scope, each with their own view.
void publishMessageEvent(Service &service, const MessageScope &scope, const QString &channelEvent,
                         const QString &conversationEvent, const std::function<QJsonValue(const QString &)> &payloadFor);

} // namespace mirvane::devservice
