#pragma once
#include "client/api/api_types.h"

#include <QString>
#include <QStringList>
#include <optional>

// Direct and group conversations, their messages, reactions, reports and voice.
namespace mirvane::conversationApi {

ReplyTask getAll(RestTransport &rest);
ReplyTask getConversation(RestTransport &rest, const QString &conversationId);
// Yields the existing direct conversation when there is one.
ReplyTask createDirectConversation(RestTransport &rest, const QString &userId);
// `name` is sent only when given.
ReplyTask createGroupConversation(RestTransport &rest, const QStringList &memberUserIds,
                                  const std::optional<QString> &name = std::nullopt);
// Adding to a direct conversation turns it into a group.
ReplyTask addMembers(RestTransport &rest, const QString &conversationId, const QStringList &userIds,
                     const std::optional<QString> &name = std::nullopt);
ReplyTask updateConversation(RestTransport &rest, const QString &conversationId, const QString &name);

// `before` is the oldest message id held; none for the newest page.
ReplyTask getMessages(RestTransport &rest, const QString &conversationId,
                      const std::optional<QString> &before = std::nullopt, int limit = 50);
ReplyTask getMessageContext(RestTransport &rest, const QString &conversationId, const QString &messageId,
                            int before = 25, int after = 25);
ReplyTask sendMessage(RestTransport &rest, const QString &conversationId, const MessageDraft &draft);
ReplyTask editMessage(RestTransport &rest, const QString &conversationId, const QString &messageId,
                      const QString &content, bool suppressLinkPreview = false);
OutcomeTask deleteMessage(RestTransport &rest, const QString &conversationId, const QString &messageId);
// An empty object is sent without a reason. Status 409: already reported.
OutcomeTask reportMessage(RestTransport &rest, const QString &conversationId, const QString &messageId,
                          const std::optional<QString> &reason = std::nullopt);

OutcomeTask clearAllReactions(RestTransport &rest, const QString &conversationId, const QString &messageId);
ReplyTask getReactionDetails(RestTransport &rest, const QString &conversationId, const QString &messageId,
                             const ReactionKey &key);
// Both yield {reactions} or an empty body.
ReplyTask addReaction(RestTransport &rest, const QString &conversationId, const QString &messageId,
                      const ReactionKey &key);
ReplyTask removeReaction(RestTransport &rest, const QString &conversationId, const QString &messageId,
                         const ReactionKey &key);

ReplyTask joinVoice(RestTransport &rest, const QString &conversationId);
OutcomeTask leaveVoice(RestTransport &rest, const QString &conversationId);
ReplyTask getVoiceParticipants(RestTransport &rest, const QString &conversationId);
// Rings the other members.
OutcomeTask pingVoice(RestTransport &rest, const QString &conversationId);

} // namespace mirvane::conversationApi
