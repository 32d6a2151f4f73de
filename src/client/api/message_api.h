#pragma once
#include "client/api/api_types.h"

#include <QList>
#include <QString>
#include <optional>

// Channel messages: history, attachments, commands, reactions, pins, read state, search.
namespace mirvane::messageApi {

struct AttachmentRef {
    QString objectKey;
    QString fileName;
};

struct ChannelMessageDraft {
    MessageDraft message;
    std::optional<QString> replyToMessageId; // sent as null when not a reply
    QList<AttachmentRef> attachments;
};

// Only `q` is required; the rest are sent only when given.
struct MessageSearch {
    QString q;
    std::optional<QString> authorId;
    std::optional<QString> beforeMessageId;
    std::optional<int> limit;
};

// `before` is the oldest message id held; none for the newest page.
ReplyTask getMessages(RestTransport &rest, const QString &channelId,
                      const std::optional<QString> &before = std::nullopt, int limit = 50);
ReplyTask getMessageContext(RestTransport &rest, const QString &channelId, const QString &messageId,
                            int before = 25, int after = 25);
ReplyTask createAttachmentUploadSession(RestTransport &rest, const QString &channelId, const UploadFile &file);
// Yields {url}: a short-lived address for viewing or downloading.
ReplyTask getAttachmentAccessUrl(RestTransport &rest, const QString &channelId, const QString &messageId,
                                 const QString &attachmentId);
ReplyTask send(RestTransport &rest, const QString &channelId, const ChannelMessageDraft &draft);
// `rawInput` is the composer's text as typed; it is sent trimmed.
OutcomeTask executeCommand(RestTransport &rest, const QString &channelId, const QString &commandId,
                           const QString &rawInput);
ReplyTask edit(RestTransport &rest, const QString &channelId, const QString &messageId, const QString &content,
               bool suppressLinkPreview = false);
OutcomeTask delete_(RestTransport &rest, const QString &channelId, const QString &messageId);
// `reason` is sent trimmed, or null when empty. Status 409: already reported.
OutcomeTask report(RestTransport &rest, const QString &channelId, const QString &messageId, const QString &reason);

OutcomeTask clearAllReactions(RestTransport &rest, const QString &channelId, const QString &messageId);
ReplyTask getReactionDetails(RestTransport &rest, const QString &channelId, const QString &messageId,
                             const ReactionKey &key);
// Both yield {reactions} or an empty body.
ReplyTask addReaction(RestTransport &rest, const QString &channelId, const QString &messageId,
                      const ReactionKey &key);
ReplyTask removeReaction(RestTransport &rest, const QString &channelId, const QString &messageId,
                         const ReactionKey &key);
ReplyTask removeUserReaction(RestTransport &rest, const QString &channelId, const QString &messageId,
                             const QString &userId, const ReactionKey &key);

ReplyTask getReadState(RestTransport &rest, const QString &channelId);
ReplyTask updateReadState(RestTransport &rest, const QString &channelId, const QString &lastReadMessageId);

ReplyTask getPins(RestTransport &rest, const QString &channelId);
// Both yield the message or an empty body.
ReplyTask pin(RestTransport &rest, const QString &channelId, const QString &messageId);
ReplyTask unpin(RestTransport &rest, const QString &channelId, const QString &messageId);

ReplyTask search(RestTransport &rest, const QString &channelId, const MessageSearch &search);

} // namespace mirvane::messageApi
