/*
 * Backs the reaction details dialog as a flat list model of the users who reacted with one entry
 * of a message. open records the scope, message and entry, then reload asks the conversation or
 * channel API for the details and flattens every returned entry's users into rows. Each
 * asynchronous step captures m_generation and drops its result when close or a later reload has
 * raised it, and a QPointer drops it when the model was destroyed during the await. Removals and
 * clear-all go through ReactionActions; only a successful outcome leads to a reload or a close.
 */
#include "client/chat/reaction_details.h"

#include "client/api/conversation_api.h"
#include "client/api/json_read.h"
#include "client/api/message_api.h"
#include "client/chat/reaction_actions.h"
#include "client/chat/reactions.h"
#include "client/i18n/api_error_message.h"

#include <QPointer>

namespace mirvane {

using reactions::ReactionScope;

ReactionDetails::ReactionDetails(RestTransport &rest, ReactionActions &actions, QObject *parent)
    : QAbstractListModel(parent), m_rest(rest), m_actions(actions)
{
}

void ReactionDetails::open(const QVariantMap &scope, const QString &messageId, const QJsonObject &entry)
{
    m_scope = ReactionScope::fromVariant(scope);
    m_messageId = messageId;
    m_entry = entry;
    // Rows and error are cleared before the fetch, so the previous message's users never show
    // under the new entry while it loads.
    setUsers({});
    setError(QString());
    emit isOpenChanged();
    reload();
}

void ReactionDetails::close()
{
    // Raising the generation makes any reload or action still awaiting discard its answer instead
    // of refilling a closed dialog.
    ++m_generation;
    // An empty entry is what makes isOpen false.
    m_entry = {};
    setUsers({});
    setLoading(false);
    setError(QString());
    emit isOpenChanged();
}

QCoro::Task<void> ReactionDetails::reload()
{
    // Nothing to fetch when the dialog is closed or the scope carries no channel or conversation
    // id for its kind.
    if (!isOpen() || !m_scope.isValid())
        co_return;
    QPointer<ReactionDetails> self(this);
    // Every reload takes a new generation, so of two overlapping reloads only the later applies:
    // with answers for 4 and 5 in flight, the answer for 4 finds m_generation at 5 and returns.
    const quint64 generation = ++m_generation;
    const reactions::ReactionRequest request = reactions::requestFor(m_entry);
    const ReactionKey key = request.toApiKey();
    setLoading(true);
    ReplyTask call = m_scope.kind == ReactionScope::Kind::Conversation
                         ? conversationApi::getReactionDetails(m_rest, m_scope.conversationId, m_messageId, key)
                         : messageApi::getReactionDetails(m_rest, m_scope.channelId, m_messageId, key);
    const ApiReply reply = co_await std::move(call);
    // Loading is left as it is here; the newer reload or close owns it.
    if (!self || generation != m_generation)
        co_return;
    setLoading(false);
    if (!reply.ok()) {
        // Cancelled requests and ended sessions set no error text; the rows stay as they were.
        if (!reply.error->cancelled && !reply.error->sessionEnded)
            setError(i18n::apiErrorMessage(*reply.error, QStringLiteral("chat.reactionUsersLoadFailed")));
        co_return;
    }
    setError(QString());
    QList<QJsonObject> users;
    // Users of every detail object are appended in order; a user listed under two details gives
    // two rows.
    for (const QJsonObject &detail : json::objects(reply.body.toObject(), u"reactions")) {
        for (const QJsonObject &user : json::objects(detail, u"users"))
            users.append(user);
    }
    setUsers(std::move(users));
}

void ReactionDetails::removeOwn()
{
    // The returned task is not awaited; the coroutine runs on by itself.
    removeOwnThenReload();
}

QCoro::Task<void> ReactionDetails::removeOwnThenReload()
{
    QPointer<ReactionDetails> self(this);
    // Read without raising it, so the outcome is dropped when the dialog closed or any reload
    // started meanwhile.
    const quint64 generation = m_generation;
    const bool removed = co_await m_actions.apply(m_scope, m_messageId, reactions::requestFor(m_entry), true);
    if (!self || generation != m_generation || !removed)
        co_return;
    co_await reload();
}

void ReactionDetails::clearAll()
{
    clearAllThenClose();
}

QCoro::Task<void> ReactionDetails::clearAllThenClose()
{
    QPointer<ReactionDetails> self(this);
    const quint64 generation = m_generation;
    const bool cleared = co_await m_actions.clearAll(m_scope, m_messageId);
    // Closes only the dialog that asked; a dialog reopened meanwhile has a newer generation and
    // stays open.
    if (self && cleared && generation == m_generation)
        close();
}

void ReactionDetails::removeUser(const QString &userId)
{
    removeUserThenReload(userId);
}

QCoro::Task<void> ReactionDetails::removeUserThenReload(QString userId)
{
    // In a conversation these buttons do nothing.
    if (m_scope.kind != ReactionScope::Kind::Channel)
        co_return;
    QPointer<ReactionDetails> self(this);
    const quint64 generation = m_generation;
    const bool removed =
        co_await m_actions.removeUserReaction(m_scope, m_messageId, userId, reactions::requestFor(m_entry));
    if (!self || generation != m_generation || !removed)
        co_return;
    co_await reload();
}

void ReactionDetails::setUsers(QList<QJsonObject> users)
{
    // A full reset rather than row inserts; countChanged is emitted because the count property
    // reads rowCount.
    beginResetModel();
    m_users = std::move(users);
    endResetModel();
    emit countChanged();
}

void ReactionDetails::setLoading(bool loading)
{
    // Equal values emit nothing.
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ReactionDetails::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

int ReactionDetails::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_users.size());
}

QVariant ReactionDetails::data(const QModelIndex &index, int role) const
{
    // Indexes outside the rows or from another model give an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject &user = m_users.at(index.row());
    switch (role) {
    case UserIdRole:
        return json::text(user, u"userId");
    case DisplayNameRole:
        return json::text(user, u"displayName");
    case UsernameRole:
        return json::text(user, u"username");
    case AvatarUrlRole:
        return json::text(user, u"avatarUrl");
    case IsCurrentUserRole:
        return json::boolean(user, u"isCurrentUser");
    default:
        return {};
    }
}

QHash<int, QByteArray> ReactionDetails::roleNames() const
{
    // The names QML delegates use for the roles; they match the JSON fields read in data.
    return {{UserIdRole, "userId"},
            {DisplayNameRole, "displayName"},
            {UsernameRole, "username"},
            {AvatarUrlRole, "avatarUrl"},
            {IsCurrentUserRole, "isCurrentUser"}};
}

} // namespace mirvane
