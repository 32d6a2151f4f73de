// The centre's actions that write: send (creating the direct conversation of a pending
// contact first), add people, rename and report.
#include "client/social/conversation_centre.h"

#include "client/api/conversation_api.h"
#include "client/api/json_read.h"
#include "client/app/voice_actions.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/social/group_conversation_reply.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_refresh.h"
#include "client/state/social_navigation_store.h"
#include "client/state/store_types.h"
#include "client/state/toast_store.h"

#include <QPointer>

namespace mirvane {

namespace {

// A reply with no error gives the error that ApiError::fromReply builds from status 200 and an
// empty body. Callers that fail on a missing id or a non-object body still get an error to show.
ApiError errorOf(const ApiReply &reply) { return reply.error.value_or(ApiError::fromReply(200, {})); }

// Failures from an ended session or a cancelled request stay silent. Any other failure toasts the
// translated error, with fallbackKey used by apiErrorMessage.
void showFailure(ToastStore &toasts, const ApiError &error, const QString &fallbackKey)
{
    if (!error.sessionEnded && !error.cancelled)
        toasts.error(i18n::apiErrorMessage(error, fallbackKey));
}

} // namespace

// Only one send runs at a time, since sending() turns away a second until finish lowers the
// counter. With no open conversation, the pending contact's direct conversation is created first.
// It is then stored and selected, and the friends overview is refreshed before the message goes
// out.
QCoro::Task<bool> ConversationCentre::sendMessage(QString text)
{
    const QString content = text.trimmed();
    if (content.isEmpty() || sending() || m_deps.currentUserId().isEmpty())
        co_return false;
    // self becomes null if the centre is destroyed during an await. Every resume checks it before
    // touching members.
    QPointer<ConversationCentre> self(this);
    setSending(1);
    // finish lowers the sending counter only while the centre still exists, and returns ok
    // unchanged.
    const auto finish = [&](bool ok) {
        if (self)
            setSending(-1);
        return ok;
    };

    QString conversationId = m_conversationId;
    if (conversationId.isEmpty()) {
        const auto contact = pendingContact();
        if (!contact)
            co_return finish(false);
        const QString userId = json::text(*contact, u"userId");
        const ApiReply created = co_await conversationApi::createDirectConversation(m_deps.rest, userId);
        // The centre is gone, so this returns without finish and there is no counter to lower.
        if (!self)
            co_return false;
        const QJsonObject summary = created.body.toObject();
        const auto id = json::nonBlankText(summary, u"id");
        // A reply that succeeds but has no non-blank id also counts as a failure. The view gets
        // back the untrimmed text it passed in.
        if (!created.ok() || !id) {
            showFailure(m_deps.toasts, errorOf(created), QStringLiteral("social.directMessageOpenFailed"));
            emit sendFailed(text);
            co_return finish(false);
        }
        conversationId = *id;
        // The new conversation is stored and selected before the message is sent, so it exists
        // even if the send below fails.
        m_deps.conversations.upsertConversationSummary(summary);
        m_deps.navigation.setSelectedConversationId(conversationId);
        co_await refreshFriendsOverview(m_deps.friends, m_deps.rest);
        if (!self)
            co_return false;
    }

    MessageDraft draft;
    draft.content = content;
    const ApiReply reply = co_await conversationApi::sendMessage(m_deps.rest, conversationId, draft);
    if (!self)
        co_return false;
    if (!reply.ok() || !reply.body.isObject()) {
        const ApiError error = errorOf(reply);
        // A 403 starts a friends-overview refresh without awaiting it, so the failure is reported
        // at once.
        if (error.status == 403)
            refreshFriendsOverview(m_deps.friends, m_deps.rest);
        emit sendFailed(text);
        showFailure(m_deps.toasts, error, QStringLiteral("chat.sendFailed"));
        co_return finish(false);
    }
    QJsonObject message = reply.body.toObject();
    // When the reply leaves out conversationId, the id the message was sent to is filled in before
    // appendMessage.
    if (!message.contains(QStringLiteral("conversationId")))
        message.insert(QStringLiteral("conversationId"), conversationId);
    m_deps.conversations.appendMessage(message);
    emit scrollToBottomRequested();
    co_return finish(true);
}

QCoro::Task<bool> ConversationCentre::submitAddPeople(QStringList userIds, QString name)
{
    const QString id = m_conversationId;
    if (id.isEmpty() || userIds.isEmpty() || m_submitting)
        co_return false;
    QPointer<ConversationCentre> self(this);
    // wasDirect is read before the request so the toast can tell a direct conversation turned into
    // a group from members added to a group.
    const bool wasDirect = !isGroup();
    setSubmitting(true);
    const std::optional<QString> groupName = groupConversations::nameToSend(name);
    const ApiReply reply = co_await conversationApi::addMembers(m_deps.rest, id, userIds, groupName);
    if (!self)
        co_return false;
    // Submitting is cleared before the result check, so the dialog unlocks on failure too.
    setSubmitting(false);
    const std::optional<QString> resultId =
        groupConversations::adoptSummary(reply, m_deps.conversations, m_deps.voiceActions);
    if (!resultId) {
        showFailure(m_deps.toasts, errorOf(reply), QStringLiteral("social.addMembersFailed"));
        co_return false;
    }
    // The id that adoptSummary returns is what gets selected, not the id that was opened.
    m_deps.navigation.setSelectedConversationId(*resultId);
    emit dialogDone();
    if (wasDirect) {
        m_deps.toasts.success(i18n::translate(QStringLiteral("social.conversationCenter.directUpgradedToGroup")));
    } else {
        // For example, adding three users passes count 3 to the translation.
        const QVariantMap params{{QStringLiteral("count"), int(userIds.size())}};
        m_deps.toasts.success(i18n::translate(QStringLiteral("social.conversationCenter.membersAdded"), params));
    }
    co_return true;
}

QCoro::Task<bool> ConversationCentre::submitRename(QString name)
{
    const QString id = m_conversationId;
    const QString trimmed = name.trimmed();
    if (id.isEmpty() || trimmed.isEmpty() || m_submitting)
        co_return false;
    QPointer<ConversationCentre> self(this);
    setSubmitting(true);
    const ApiReply reply = co_await conversationApi::updateConversation(m_deps.rest, id, trimmed);
    if (!self)
        co_return false;
    setSubmitting(false);
    const QJsonObject summary = reply.body.toObject();
    // A success whose summary names another conversation is treated as a failure.
    if (!reply.ok() || recordId(summary) != id) {
        showFailure(m_deps.toasts, errorOf(reply), QStringLiteral("social.groupRenameFailed"));
        co_return false;
    }
    m_deps.conversations.upsertConversationSummary(summary);
    emit dialogDone();
    const QVariantMap params{{QStringLiteral("name"), json::text(summary, u"name").trimmed()}};
    m_deps.toasts.success(i18n::translate(QStringLiteral("social.conversationCenter.groupRenamed"), params));
    co_return true;
}

QCoro::Task<bool> ConversationCentre::submitReport(QString messageId, QString reason)
{
    const QString id = m_conversationId;
    // Reports are not held back by m_submitting. A reason that trims to empty is sent as no
    // reason.
    if (id.isEmpty() || messageId.isEmpty())
        co_return false;
    QPointer<ConversationCentre> self(this);
    const QString trimmed = reason.trimmed();
    const std::optional<QString> why = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const ApiOutcome outcome = co_await conversationApi::reportMessage(m_deps.rest, id, messageId, why);
    if (!self)
        co_return false;
    if (outcome.ok()) {
        m_deps.toasts.success(i18n::translate(QStringLiteral("chat.reportSent")));
        emit reportFinished(messageId, true);
        co_return true;
    }
    // A 409 still closes the dialog, with an info toast instead of a success toast.
    if (outcome.error->status == 409) {
        m_deps.toasts.info(i18n::translate(QStringLiteral("chat.reportAlreadySent")));
        emit reportFinished(messageId, true);
        co_return true;
    }
    showFailure(m_deps.toasts, *outcome.error, QStringLiteral("chat.reportFailed"));
    emit reportFinished(messageId, false);
    co_return false;
}

QCoro::Task<bool> ConversationCentre::submitEdit(QString messageId, QString content)
{
    const QString id = m_conversationId;
    const QString trimmed = content.trimmed();
    if (id.isEmpty() || messageId.isEmpty() || trimmed.isEmpty())
        co_return false;
    QPointer<ConversationCentre> self(this);
    // The store's generation is compared before and after the request. If it changed, the reply is
    // dropped without touching the store.
    const quint64 session = m_deps.conversations.generation();
    const ApiReply reply = co_await conversationApi::editMessage(m_deps.rest, id, messageId, trimmed);
    if (!self || m_deps.conversations.generation() != session)
        co_return false;
    if (!reply.ok() || !reply.body.isObject()) {
        showFailure(m_deps.toasts, errorOf(reply), QStringLiteral("chat.editFailed"));
        co_return false;
    }
    QJsonObject message = reply.body.toObject();
    if (!message.contains(QStringLiteral("conversationId")))
        message.insert(QStringLiteral("conversationId"), id);
    m_deps.conversations.updateMessage(message);
    co_return true;
}

QCoro::Task<bool> ConversationCentre::submitDelete(QString messageId)
{
    const QString id = m_conversationId;
    if (id.isEmpty() || messageId.isEmpty())
        co_return false;
    QPointer<ConversationCentre> self(this);
    const quint64 session = m_deps.conversations.generation();
    const ApiOutcome outcome = co_await conversationApi::deleteMessage(m_deps.rest, id, messageId);
    // As in channels, a failed delete shows nothing; the message stays.
    if (!self || m_deps.conversations.generation() != session || !outcome.ok())
        co_return false;
    m_deps.conversations.deleteMessage(id, messageId);
    co_return true;
}

} // namespace mirvane
