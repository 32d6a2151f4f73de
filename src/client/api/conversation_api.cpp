/*
 * Maps each conversation operation to a method and a path under /conversations; apicall::path
 * percent-encodes the ids into it. Calls whose reply body is not needed go through callDiscarding
 * and return an OutcomeTask. History, context and draft bodies come from the message_calls
 * helpers. The reaction calls hand the message path to the apicall reaction functions. An id that
 * is empty, "." or ".." yields a 404 failure without any request being sent.
 */
#include "client/api/conversation_api.h"

#include "client/api/api_call.h"
#include "client/api/message_calls.h"

#include <QJsonArray>

namespace mirvane::conversationApi {

using namespace apicall;

namespace {

QString messagePath(const QString &conversationId, const QString &messageId)
{
    // The ids "c1" and "m1" give "/conversations/c1/messages/m1". An id "a/b" becomes "a%2Fb", so
    // it stays one segment.
    return path(u"/conversations/{conversationId}/messages/{messageId}", {conversationId, messageId});
}

QJsonObject withName(QJsonObject body, const std::optional<QString> &name)
{
    // The name is added only when given, and an empty name that is given is still sent. The rest
    // of the body is left as it is.
    if (name)
        body.insert("name", *name);
    return body;
}

} // namespace

ReplyTask getAll(RestTransport &rest)
{
    return call(rest, "GET", path(u"/conversations"));
}

ReplyTask getConversation(RestTransport &rest, const QString &conversationId)
{
    return call(rest, "GET", path(u"/conversations/{conversationId}", {conversationId}));
}

ReplyTask createDirectConversation(RestTransport &rest, const QString &userId)
{
    // A POST with no body: the user id in the path is the only input.
    return call(rest, "POST", path(u"/conversations/direct/{userId}", {userId}));
}

ReplyTask createGroupConversation(RestTransport &rest, const QStringList &memberUserIds,
                                  const std::optional<QString> &name)
{
    // The member ids are sent as a JSON array of strings in the given order.
    const QJsonObject body{{"memberUserIds", QJsonArray::fromStringList(memberUserIds)}};
    return call(rest, "POST", path(u"/conversations/group"), withName(body, name));
}

ReplyTask addMembers(RestTransport &rest, const QString &conversationId, const QStringList &userIds,
                     const std::optional<QString> &name)
{
    const QJsonObject body{{"userIds", QJsonArray::fromStringList(userIds)}};
    return call(rest, "POST", path(u"/conversations/{conversationId}/members", {conversationId}),
                withName(body, name));
}

ReplyTask updateConversation(RestTransport &rest, const QString &conversationId, const QString &name)
{
    // Here the name is always sent, unlike in group creation and addMembers where it is optional.
    return call(rest, "PATCH", path(u"/conversations/{conversationId}", {conversationId}),
                QJsonObject{{"name", name}});
}

ReplyTask getMessages(RestTransport &rest, const QString &conversationId, const std::optional<QString> &before,
                      int limit)
{
    // A GET with no body. before and limit become query items through historyQuery, and call drops
    // any item that has no value.
    return call(rest, "GET", path(u"/conversations/{conversationId}/messages", {conversationId}), std::nullopt,
                historyQuery(before, limit));
}

ReplyTask getMessageContext(RestTransport &rest, const QString &conversationId, const QString &messageId, int before,
                            int after)
{
    // The "/context" suffix is appended after the path is built, so it is never encoded as a
    // parameter.
    return call(rest, "GET", messagePath(conversationId, messageId) + QStringLiteral("/context"), std::nullopt,
                contextQuery(before, after));
}

ReplyTask sendMessage(RestTransport &rest, const QString &conversationId, const MessageDraft &draft)
{
    return call(rest, "POST", path(u"/conversations/{conversationId}/messages", {conversationId}),
                draftBody(draft));
}

ReplyTask editMessage(RestTransport &rest, const QString &conversationId, const QString &messageId,
                      const QString &content, bool suppressLinkPreview)
{
    return call(rest, "PATCH", messagePath(conversationId, messageId), editBody(content, suppressLinkPreview));
}

OutcomeTask deleteMessage(RestTransport &rest, const QString &conversationId, const QString &messageId)
{
    // Only the error of the DELETE matters; the reply body is discarded.
    return callDiscarding(rest, "DELETE", messagePath(conversationId, messageId));
}

OutcomeTask reportMessage(RestTransport &rest, const QString &conversationId, const QString &messageId,
                          const std::optional<QString> &reason)
{
    // The reason is left out when absent, but the body is still sent, possibly as an empty object.
    QJsonObject body;
    if (reason)
        body.insert("reason", *reason);
    return callDiscarding(rest, "POST", messagePath(conversationId, messageId) + QStringLiteral("/report"), body);
}

OutcomeTask clearAllReactions(RestTransport &rest, const QString &conversationId, const QString &messageId)
{
    // Reaction calls take the full message path and build their own suffix and body from it.
    return apicall::clearAllReactions(rest, messagePath(conversationId, messageId));
}

ReplyTask getReactionDetails(RestTransport &rest, const QString &conversationId, const QString &messageId,
                             const ReactionKey &key)
{
    return apicall::getReactionDetails(rest, messagePath(conversationId, messageId), key);
}

ReplyTask addReaction(RestTransport &rest, const QString &conversationId, const QString &messageId,
                      const ReactionKey &key)
{
    return apicall::addReaction(rest, messagePath(conversationId, messageId), key);
}

ReplyTask removeReaction(RestTransport &rest, const QString &conversationId, const QString &messageId,
                         const ReactionKey &key)
{
    return apicall::removeReaction(rest, messagePath(conversationId, messageId), key);
}

ReplyTask joinVoice(RestTransport &rest, const QString &conversationId)
{
    // Joining returns the reply body, while leaving and pinging discard theirs.
    return call(rest, "POST", path(u"/conversations/{conversationId}/voice/join", {conversationId}));
}

OutcomeTask leaveVoice(RestTransport &rest, const QString &conversationId)
{
    return callDiscarding(rest, "POST", path(u"/conversations/{conversationId}/voice/leave", {conversationId}));
}

ReplyTask getVoiceParticipants(RestTransport &rest, const QString &conversationId)
{
    return call(rest, "GET", path(u"/conversations/{conversationId}/voice/participants", {conversationId}));
}

OutcomeTask pingVoice(RestTransport &rest, const QString &conversationId)
{
    return callDiscarding(rest, "POST", path(u"/conversations/{conversationId}/voice/ping", {conversationId}));
}

} // namespace mirvane::conversationApi
