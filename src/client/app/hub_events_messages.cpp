// Message, reaction and typing events of channels and conversations.
#include "client/app/hub_events.h"

#include "client/api/json_read.h"
#include "client/realtime/hub_service.h"
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/unread_store.h"

namespace mirvane {

namespace {

// A typing entry holds just these texts, whatever else the payload carries.
QJsonObject typingEntry(const QString &scopeId, const QJsonObject &payload)
{
    // Only these four members are kept. userId follows the non-blank rule, username and
    // displayName use json::text, and the scope id is stored under channelId even for a
    // conversation.
    return QJsonObject{
        {QStringLiteral("channelId"), scopeId},
        {QStringLiteral("userId"), hubevent::id(payload, u"userId")},
        {QStringLiteral("username"), json::text(payload, u"username")},
        {QStringLiteral("displayName"), json::text(payload, u"displayName")},
    };
}

// The reactions of a reaction event; none when the payload names no message or
// carries no list.
std::optional<QJsonArray> reactionsOf(const QJsonObject &payload, QStringView scopeKey)
{
    // Both the scope id (channelId or conversationId) and the message id must be non-blank;
    // callers read them again from the payload, so the ids they pass match what was checked here.
    if (hubevent::id(payload, scopeKey).isEmpty() || hubevent::id(payload, u"messageId").isEmpty())
        return std::nullopt;
    const QJsonValue reactions = payload.value(u"reactions");
    if (!reactions.isArray())
        return std::nullopt;
    QJsonArray objects;
    // The array is rebuilt from what json::objects yields, so an array holding no objects still
    // gives an empty list rather than none.
    for (const QJsonObject &reaction : json::objects(reactions))
        objects.append(reaction);
    return objects;
}

} // namespace

void HubEvents::onNewMessage(const QJsonObject &message)
{
    const QString channelId = hubevent::id(message, u"channelId");
    const QString messageId = hubevent::id(message, u"id");
    if (channelId.isEmpty() || messageId.isEmpty())
        return;
    // A copy already listed (a history page or an earlier delivery) is not news.
    if (!m.channelMessages.appendMessage(message))
        return;
    // Uses the auth store's user, so the user's own messages never raise the unread count.
    const QString me = signedInUserId();
    if (!me.isEmpty() && hubevent::id(message, u"authorId") == me)
        return;
    // The message counts as unread unless the viewport is on this channel and at the bottom; the
    // same channel scrolled up still increments.
    if (m.unread.viewportChannelId() != channelId || !m.unread.viewportAtBottom())
        m.unread.incrementFromMessage(channelId, messageId, json::text(message, u"createdAt"));
}

void HubEvents::onMessageUpdated(const QJsonObject &message)
{
    const QString channelId = hubevent::id(message, u"channelId");
    const QString messageId = hubevent::id(message, u"id");
    if (channelId.isEmpty() || messageId.isEmpty())
        return;
    // A message not loaded here may still be listed in the pins panel, so any update of
    // one the store does not hold counts as a possible pin change.
    const QJsonObject *held = m.channelMessages.findMessage(channelId, messageId);
    // Compares QJsonValues, so an absent pinnedAt (undefined) differs from null or text; going
    // from pinned to absent counts as a pin change.
    const bool pinChange = !held || held->value(u"pinnedAt") != message.value(u"pinnedAt");
    // The update is applied before the signal, so listeners that read the store see the new state.
    m.channelMessages.updateMessage(message);
    if (pinChange)
        emit pinChanged(channelId, messageId);
}

void HubEvents::onMessageReactionUpdated(const QJsonObject &payload)
{
    // Runs only when reactionsOf accepted the payload.
    if (const auto reactions = reactionsOf(payload, u"channelId"))
        m.channelMessages.setMessageReactions(hubevent::id(payload, u"channelId"),
                                              hubevent::id(payload, u"messageId"), *reactions);
}

void HubEvents::onMessageDeleted(const QJsonObject &payload)
{
    const QString channelId = hubevent::id(payload, u"channelId");
    const QString messageId = hubevent::id(payload, u"messageId");
    // Both ids must be non-blank, or the event is dropped.
    if (!channelId.isEmpty() && !messageId.isEmpty())
        m.channelMessages.deleteMessage(channelId, messageId);
}

void HubEvents::onTypingStarted(const QJsonObject &payload)
{
    const QString channelId = hubevent::id(payload, u"channelId");
    // A typing event that names no user is dropped; the reduced entry is shown under the channel
    // id.
    if (!channelId.isEmpty() && !hubevent::id(payload, u"userId").isEmpty())
        m.hub.showTyping(channelId, typingEntry(channelId, payload));
}

void HubEvents::onConversationMessageCreated(const QJsonObject &message)
{
    // Unlike channel messages, no own-message or unread check is made here.
    if (!hubevent::id(message, u"conversationId").isEmpty() && !hubevent::id(message, u"id").isEmpty())
        m.conversations.appendMessage(message);
}

void HubEvents::onConversationMessageUpdated(const QJsonObject &message)
{
    if (!hubevent::id(message, u"conversationId").isEmpty() && !hubevent::id(message, u"id").isEmpty())
        m.conversations.updateMessage(message);
}

void HubEvents::onConversationMessageReactionUpdated(const QJsonObject &payload)
{
    if (const auto reactions = reactionsOf(payload, u"conversationId"))
        m.conversations.setConversationMessageReactions(hubevent::id(payload, u"conversationId"),
                                                        hubevent::id(payload, u"messageId"), *reactions);
}

void HubEvents::onConversationMessageDeleted(const QJsonObject &payload)
{
    const QString conversationId = hubevent::id(payload, u"conversationId");
    const QString messageId = hubevent::id(payload, u"messageId");
    if (!conversationId.isEmpty() && !messageId.isEmpty())
        m.conversations.deleteMessage(conversationId, messageId);
}

void HubEvents::onConversationTypingStarted(const QJsonObject &payload)
{
    const QString conversationId = hubevent::id(payload, u"conversationId");
    // Follows the same rule as channel typing, keyed by conversation id.
    if (!conversationId.isEmpty() && !hubevent::id(payload, u"userId").isEmpty())
        m.hub.showTyping(conversationId, typingEntry(conversationId, payload));
}

void HubEvents::onConversationUpdated(const QJsonObject &payload)
{
    // The conversation summary is fetched again; an empty or unaddressable id is dropped inside
    // reloadConversation.
    reloadConversation(hubevent::id(payload, u"conversationId"));
}

} // namespace mirvane
