/*
 * Maps channel message operations to REST calls on the given transport, with each per-message
 * address built by messagePath and then extended with a suffix. Body and query building shared
 * with other message calls comes from helpers such as draftBody, historyQuery and the apicall
 * reaction calls, so this file adds only the channel-specific parts. Deleting, reporting, running
 * a command and clearing all reactions return only an outcome; the other calls hand back the
 * reply.
 */
#include "client/api/message_api.h"

#include "client/api/api_call.h"
#include "client/api/message_calls.h"

#include <QJsonArray>

namespace mirvane::messageApi {

using namespace apicall;

namespace {

QString messagePath(const QString &channelId, const QString &messageId)
{
    // Channel id and message id fill the two placeholders in that order.
    return path(u"/channels/{channelId}/messages/{messageId}", {channelId, messageId});
}

} // namespace

ReplyTask getMessages(RestTransport &rest, const QString &channelId, const std::optional<QString> &before, int limit)
{
    return call(rest, "GET", path(u"/channels/{channelId}/messages", {channelId}), std::nullopt,
                historyQuery(before, limit));
}

ReplyTask getMessageContext(RestTransport &rest, const QString &channelId, const QString &messageId, int before,
                            int after)
{
    // The literal suffix is appended to the already built message path, so only the two ids pass
    // through path.
    return call(rest, "GET", messagePath(channelId, messageId) + QStringLiteral("/context"), std::nullopt,
                contextQuery(before, after));
}

ReplyTask createAttachmentUploadSession(RestTransport &rest, const QString &channelId, const UploadFile &file)
{
    return call(rest, "POST", path(u"/channels/{channelId}/messages/attachments/upload-session", {channelId}),
                uploadFileBody(file));
}

ReplyTask getAttachmentAccessUrl(RestTransport &rest, const QString &channelId, const QString &messageId,
                                 const QString &attachmentId)
{
    // The attachment part comes from a second path call joined to the message path, giving
    // /channels/{channelId}/messages/{messageId}/attachments/{attachmentId}/access-url.
    return call(rest, "GET",
                messagePath(channelId, messageId) + path(u"/attachments/{attachmentId}/access-url", {attachmentId}));
}

ReplyTask send(RestTransport &rest, const QString &channelId, const ChannelMessageDraft &draft)
{
    // The attachments member is always sent, as an empty array when the draft has none; each entry
    // carries only objectKey and fileName.
    QJsonArray attachments;
    for (const AttachmentRef &attachment : draft.attachments)
        attachments.append(QJsonObject{{"objectKey", attachment.objectKey}, {"fileName", attachment.fileName}});
    // Reply and attachment members are inserted on top of the shared draft body, replacing any
    // members of the same names it already holds.
    QJsonObject body = draftBody(draft.message);
    body.insert("replyToMessageId", orNull(draft.replyToMessageId));
    body.insert("attachments", attachments);
    return call(rest, "POST", path(u"/channels/{channelId}/messages", {channelId}), body);
}

OutcomeTask executeCommand(RestTransport &rest, const QString &channelId, const QString &commandId,
                           const QString &rawInput)
{
    // The input is trimmed before sending, so "  /roll 2 " goes out as "/roll 2".
    return callDiscarding(rest, "POST", path(u"/channels/{channelId}/interactions/commands", {channelId}),
                          QJsonObject{{"commandId", commandId}, {"rawInput", rawInput.trimmed()}});
}

ReplyTask edit(RestTransport &rest, const QString &channelId, const QString &messageId, const QString &content,
               bool suppressLinkPreview)
{
    return call(rest, "PATCH", messagePath(channelId, messageId), editBody(content, suppressLinkPreview));
}

OutcomeTask delete_(RestTransport &rest, const QString &channelId, const QString &messageId)
{
    return callDiscarding(rest, "DELETE", messagePath(channelId, messageId));
}

OutcomeTask report(RestTransport &rest, const QString &channelId, const QString &messageId, const QString &reason)
{
    // The reason member is always present; trimmedOrNull chooses between the trimmed text and
    // null.
    return callDiscarding(rest, "POST", messagePath(channelId, messageId) + QStringLiteral("/report"),
                          QJsonObject{{"reason", trimmedOrNull(reason)}});
}

OutcomeTask clearAllReactions(RestTransport &rest, const QString &channelId, const QString &messageId)
{
    // Reaction calls hand the built message path to the shared apicall calls of the same names.
    return apicall::clearAllReactions(rest, messagePath(channelId, messageId));
}

ReplyTask getReactionDetails(RestTransport &rest, const QString &channelId, const QString &messageId,
                             const ReactionKey &key)
{
    return apicall::getReactionDetails(rest, messagePath(channelId, messageId), key);
}

ReplyTask addReaction(RestTransport &rest, const QString &channelId, const QString &messageId, const ReactionKey &key)
{
    return apicall::addReaction(rest, messagePath(channelId, messageId), key);
}

ReplyTask removeReaction(RestTransport &rest, const QString &channelId, const QString &messageId,
                         const ReactionKey &key)
{
    return apicall::removeReaction(rest, messagePath(channelId, messageId), key);
}

ReplyTask removeUserReaction(RestTransport &rest, const QString &channelId, const QString &messageId,
                             const QString &userId, const ReactionKey &key)
{
    // Removing another user's reaction is a DELETE that carries the reaction key's body.
    return call(rest, "DELETE", messagePath(channelId, messageId) + path(u"/reactions/users/{userId}", {userId}),
                key.toBody());
}

ReplyTask getReadState(RestTransport &rest, const QString &channelId)
{
    return call(rest, "GET", path(u"/channels/{channelId}/read-state", {channelId}));
}

ReplyTask updateReadState(RestTransport &rest, const QString &channelId, const QString &lastReadMessageId)
{
    // PUT sets the read marker to the given message id, which is sent as text even when empty.
    return call(rest, "PUT", path(u"/channels/{channelId}/read-state", {channelId}),
                QJsonObject{{"lastReadMessageId", lastReadMessageId}});
}

ReplyTask getPins(RestTransport &rest, const QString &channelId)
{
    return call(rest, "GET", path(u"/channels/{channelId}/pins", {channelId}));
}

ReplyTask pin(RestTransport &rest, const QString &channelId, const QString &messageId)
{
    // Pin and unpin share one address and differ only in method, PUT or DELETE; both go through
    // call so the reply can be read.
    return call(rest, "PUT", messagePath(channelId, messageId) + QStringLiteral("/pin"));
}

ReplyTask unpin(RestTransport &rest, const QString &channelId, const QString &messageId)
{
    return call(rest, "DELETE", messagePath(channelId, messageId) + QStringLiteral("/pin"));
}

ReplyTask search(RestTransport &rest, const QString &channelId, const MessageSearch &search)
{
    // The limit becomes text only when set and stays absent otherwise, like the other optional
    // items, while q is always included.
    const std::optional<QString> limit = search.limit ? std::optional(QString::number(*search.limit)) : std::nullopt;
    const QList<QueryItem> query{{"q", search.q},
                                 {"authorId", search.authorId},
                                 {"beforeMessageId", search.beforeMessageId},
                                 {"limit", limit}};
    return call(rest, "GET", path(u"/channels/{channelId}/messages/search", {channelId}), std::nullopt, query);
}

} // namespace mirvane::messageApi
