/*
 * Adds, removes and clears reactions on messages in server channels or conversations, choosing the
 * store and the REST call by the scope's kind. Each request records the target store's generation;
 * after resuming it stops if the object is gone or the generation changed. The written list comes
 * from the reply when the reply holds one; otherwise the change is merged into the entries read
 * before the request. A single running key, announced through runningKeyChanged, marks the
 * reaction being applied. toggle, pick, pickUnicode and pickCustom build a request and decide
 * whether it adds or removes before calling apply.
 */
#include "client/chat/reaction_actions.h"

#include "client/api/conversation_api.h"
#include "client/api/json_read.h"
#include "client/api/message_api.h"
#include "client/api/message_pages.h"
#include "client/i18n/api_error_message.h"
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/toast_store.h"

#include <QJsonArray>
#include <QPointer>

namespace mirvane {

using reactions::ReactionRequest;
using reactions::ReactionScope;

ReactionActions::ReactionActions(ReactionActionsDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
}

MessageLists &ReactionActions::listsOf(const ReactionScope &scope) const
{
    // Conversation scopes use the conversation store; every other kind uses the channel message
    // store.
    if (scope.kind == ReactionScope::Kind::Conversation)
        return m_deps.conversations;
    return m_deps.channelMessages;
}

QList<QJsonObject> ReactionActions::storedReactions(const ReactionScope &scope, const QString &messageId) const
{
    const QJsonObject *message = listsOf(scope).findMessage(scope.listKey(), messageId);
    // A message that is not found gives an empty list.
    return message ? json::objects(*message, u"reactions") : QList<QJsonObject>();
}

void ReactionActions::writeReactions(const ReactionScope &scope, const QString &messageId,
                                     const QList<QJsonObject> &entries)
{
    QJsonArray list;
    for (const QJsonObject &entry : entries)
        list.append(entry);
    // The whole reactions list of the message is replaced with the given entries.
    if (scope.kind == ReactionScope::Kind::Conversation)
        m_deps.conversations.setConversationMessageReactions(scope.conversationId, messageId, list);
    else
        m_deps.channelMessages.setMessageReactions(scope.channelId, messageId, list);
}

void ReactionActions::showFailure(const ApiError &error, const QString &fallbackKey)
{
    // Cancelled calls and ended sessions show no toast.
    if (!error.cancelled && !error.sessionEnded)
        m_deps.toasts.error(i18n::apiErrorMessage(error, fallbackKey));
}

void ReactionActions::setRunningKey(const QString &key)
{
    if (key == m_runningKey)
        return;
    m_runningKey = key;
    emit runningKeyChanged();
}

void ReactionActions::toggle(const QVariantMap &scope, const QString &messageId, const QJsonObject &entry)
{
    const ReactionRequest request = reactions::requestFor(entry);
    const std::optional<QJsonObject> custom = json::optionalObject(entry, u"customEmoji");
    // The entry's reactedByCurrentUser flag sets the direction: true removes the reaction, false
    // adds it.
    apply(ReactionScope::fromVariant(scope), messageId, request, json::boolean(entry, u"reactedByCurrentUser"), custom);
}

void ReactionActions::pick(const ReactionScope &scope, const QString &messageId, const ReactionRequest &request,
                           const std::optional<QJsonObject> &customEmoji)
{
    bool mine = false;
    // Looks for a stored entry with the same key and the same custom-or-unicode kind; its
    // reactedByCurrentUser flag makes the pick a removal. No match adds, and if several match the
    // last one decides.
    for (const QJsonObject &entry : storedReactions(scope, messageId)) {
        if (reactions::requestFor(entry).key() == request.key() &&
            (json::text(entry, u"kind") == u"custom") == request.isCustom())
            mine = json::boolean(entry, u"reactedByCurrentUser");
    }
    apply(scope, messageId, request, mine, customEmoji);
}

void ReactionActions::pickUnicode(const QVariantMap &scope, const QString &messageId, const QString &emoji)
{
    pick(ReactionScope::fromVariant(scope), messageId, ReactionRequest{emoji, {}}, std::nullopt);
}

void ReactionActions::pickCustom(const QVariantMap &scope, const QString &messageId, const QJsonObject &emoji)
{
    // Only id, name and imageUrl are kept as the custom emoji summary handed to the local merge.
    const QJsonObject summary{{QStringLiteral("id"), emoji.value(u"id")},
                              {QStringLiteral("name"), emoji.value(u"name")},
                              {QStringLiteral("imageUrl"), emoji.value(u"imageUrl")}};
    pick(ReactionScope::fromVariant(scope), messageId, ReactionRequest{{}, json::text(emoji, u"id")}, summary);
}

QCoro::Task<bool> ReactionActions::apply(ReactionScope scope, QString messageId, ReactionRequest request, bool remove,
                                         std::optional<QJsonObject> customEmoji)
{
    const QString key = request.key();
    // An empty key or an invalid scope does nothing and returns false.
    if (key.isEmpty() || !scope.isValid())
        co_return false;
    QPointer<ReactionActions> self(this);
    MessageLists &lists = listsOf(scope);
    const quint64 session = lists.generation();
    // The merge works on the entries shown when the user acted.
    const QList<QJsonObject> shown = storedReactions(scope, messageId);
    // Only one key is shown as running; a newer apply replaces it.
    setRunningKey(key);

    const ReactionKey apiKey = request.toApiKey();
    // The lambda runs at once and picks one of four calls by scope kind and direction.
    ReplyTask call = [&]() -> ReplyTask {
        if (scope.kind == ReactionScope::Kind::Conversation)
            return remove ? conversationApi::removeReaction(m_deps.rest, scope.conversationId, messageId, apiKey)
                          : conversationApi::addReaction(m_deps.rest, scope.conversationId, messageId, apiKey);
        return remove ? messageApi::removeReaction(m_deps.rest, scope.channelId, messageId, apiKey)
                      : messageApi::addReaction(m_deps.rest, scope.channelId, messageId, apiKey);
    }();
    const ApiReply reply = co_await std::move(call);
    if (!self)
        co_return false;
    // Cleared only if no later apply has taken the running key meanwhile.
    if (m_runningKey == key)
        setRunningKey(QString());
    // A changed generation drops the result, including any error toast.
    if (lists.generation() != session)
        co_return false;
    if (!reply.ok()) {
        showFailure(*reply.error, QStringLiteral("chat.reactionApplyFailed"));
        co_return false;
    }
    const std::optional<QList<QJsonObject>> answered = reactionsFromReply(reply.body);
    // The reply's own list wins when present; otherwise the change is merged locally into the
    // entries shown when the user acted.
    writeReactions(scope, messageId, answered ? *answered : reactions::mergeReaction(shown, request, remove, customEmoji));
    co_return true;
}

QCoro::Task<bool> ReactionActions::clearAll(ReactionScope scope, QString messageId)
{
    if (!scope.isValid())
        co_return false;
    QPointer<ReactionActions> self(this);
    MessageLists &lists = listsOf(scope);
    const quint64 session = lists.generation();
    OutcomeTask call = scope.kind == ReactionScope::Kind::Conversation
                           ? conversationApi::clearAllReactions(m_deps.rest, scope.conversationId, messageId)
                           : messageApi::clearAllReactions(m_deps.rest, scope.channelId, messageId);
    const ApiOutcome outcome = co_await std::move(call);
    if (!self || lists.generation() != session)
        co_return false;
    if (!outcome.ok()) {
        showFailure(*outcome.error, QStringLiteral("chat.reactionsClearFailed"));
        co_return false;
    }
    // Success writes an empty list without asking the server for its copy.
    writeReactions(scope, messageId, {});
    co_return true;
}

QCoro::Task<bool> ReactionActions::removeUserReaction(ReactionScope scope, QString messageId, QString userId,
                                                      ReactionRequest request)
{
    // Removing another user's reaction works only for channel scopes; conversations return false.
    if (scope.kind != ReactionScope::Kind::Channel || !scope.isValid() || request.key().isEmpty())
        co_return false;
    QPointer<ReactionActions> self(this);
    const quint64 session = m_deps.channelMessages.generation();
    const ReactionKey apiKey = request.toApiKey();
    const ApiReply reply = co_await messageApi::removeUserReaction(m_deps.rest, scope.channelId, messageId, userId, apiKey);
    if (!self || m_deps.channelMessages.generation() != session)
        co_return false;
    if (!reply.ok()) {
        showFailure(*reply.error, QStringLiteral("chat.reactionRemoveFailed"));
        co_return false;
    }
    // Without a list in the reply, the stored reactions stay as they were.
    if (const std::optional<QList<QJsonObject>> answered = reactionsFromReply(reply.body))
        writeReactions(scope, messageId, *answered);
    co_return true;
}

} // namespace mirvane
