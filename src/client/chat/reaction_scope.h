#pragma once
#include <QString>
#include <QVariantMap>

namespace mirvane::reactions {

// Where a message's reactions live: a server channel or a conversation.
struct ReactionScope {
    enum class Kind { Channel, Conversation };
    Kind kind = Kind::Channel;
    QString channelId;
    QString serverId;
    QString conversationId;

    // The list key of the message in its store.
    QString listKey() const { return kind == Kind::Channel ? channelId : conversationId; }
    bool isValid() const { return !listKey().isEmpty(); }

    // From the views: {kind: "channel", channelId, serverId} or {kind: "conversation", conversationId}.
    static ReactionScope fromVariant(const QVariantMap &map)
    {
        ReactionScope scope;
        scope.kind = map.value(QStringLiteral("kind")).toString() == u"conversation" ? Kind::Conversation : Kind::Channel;
        scope.channelId = map.value(QStringLiteral("channelId")).toString();
        scope.serverId = map.value(QStringLiteral("serverId")).toString();
        scope.conversationId = map.value(QStringLiteral("conversationId")).toString();
        return scope;
    }
};

} // namespace mirvane::reactions
