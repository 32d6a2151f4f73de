/*
 * Carries out message-item actions against the REST service and reflects their results in the
 * channel message store and in toasts. Each asynchronous action records the store's generation
 * before awaiting and holds a QPointer to itself, so nothing runs on a destroyed object. On
 * resuming it compares the generation, so a changed session drops store writes and most toasts.
 * Running pins and downloads are kept as sets keyed by message id and attachment id and exposed as
 * properties, so a repeat request for the same key returns at once; reports use one flag. The
 * Q_INVOKABLE entry points start the coroutines and ignore their results.
 */
#include "client/chat/message_actions.h"

#include "client/api/json_read.h"
#include "client/api/message_api.h"
#include "client/chat/attachment_download.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/state/channel_message_store.h"
#include "client/state/toast_store.h"

#include <QDateTime>
#include <QPointer>

namespace mirvane {
namespace {

// Cancelled calls and ended sessions show nothing.
bool shouldReport(const ApiError &error)
{
    return !error.cancelled && !error.sessionEnded;
}

// UTC time with milliseconds in ISO 8601 form, used for the locally filled pinnedAt and editedAt
// when a reply does not carry the message.
QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

MessageActions::MessageActions(MessageActionsDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
}

// True only when the store's generation still equals the one recorded before awaiting and the
// message is still found in that channel; every store write after a pin or edit reply depends on
// this.
bool MessageActions::targetExists(quint64 session, const QString &channelId, const QString &messageId) const
{
    return m_deps.messages.generation() == session && m_deps.messages.findMessage(channelId, messageId);
}

void MessageActions::reply(const QJsonObject &message)
{
    // Sets the reply target only for a message that has both a channelId and an id; otherwise
    // nothing happens.
    const QString channelId = json::text(message, u"channelId");
    if (!channelId.isEmpty() && !json::text(message, u"id").isEmpty())
        m_deps.messages.setReplyTarget(channelId, message);
}

void MessageActions::togglePin(const QString &channelId, const QString &messageId)
{
    // An empty pinnedAt means unpinned, so the toggle asks to pin; a set pinnedAt asks to unpin.
    // An unknown message does nothing.
    const QJsonObject *message = m_deps.messages.findMessage(channelId, messageId);
    if (message)
        setPinned(channelId, messageId, json::text(*message, u"pinnedAt").isEmpty());
}

QCoro::Task<bool> MessageActions::setPinned(QString channelId, QString messageId, bool pinned)
{
    // While this message's pin request runs, another one returns false at once, with no toast and
    // no signal.
    if (m_runningPins.contains(messageId))
        co_return false;
    QPointer<MessageActions> self(this);
    const quint64 session = m_deps.messages.generation();
    // Marked before the request so the runningPins property shows progress and a repeat click is
    // refused.
    m_runningPins.insert(messageId);
    emit runningPinsChanged();
    ReplyTask call = pinned ? messageApi::pin(m_deps.rest, channelId, messageId)
                            : messageApi::unpin(m_deps.rest, channelId, messageId);
    const ApiReply reply = co_await std::move(call);
    // If the object was destroyed while waiting, return before touching any member.
    if (!self)
        co_return false;
    // The running mark is cleared for every finished request, including one from an ended session.
    m_runningPins.remove(messageId);
    emit runningPinsChanged();
    if (!reply.ok()) {
        // The error toast appears only for the same session and only when the call was neither
        // cancelled nor ended with the session.
        if (shouldReport(*reply.error) && m_deps.messages.generation() == session)
            m_deps.toasts.error(i18n::apiErrorMessage(*reply.error, QStringLiteral("chat.pinUpdateFailed")));
        co_return false;
    }
    // The request succeeded but the session changed or the message left the store: nothing is
    // written, yet the result is true.
    if (!targetExists(session, channelId, messageId))
        co_return true;
    QJsonObject updated;
    // The reply body replaces the stored message only when it is an object whose id matches the
    // message id.
    if (reply.body.isObject() && json::text(reply.body.toObject(), u"id") == messageId)
        updated = reply.body.toObject();
    else {
        // An empty answer: the badge follows the request at once.
        updated = *m_deps.messages.findMessage(channelId, messageId);
        updated.insert(QStringLiteral("pinnedAt"), pinned ? QJsonValue(nowIso()) : QJsonValue(QJsonValue::Null));
    }
    // The written object always carries a channelId, taken from the request when the reply lacks
    // one.
    if (json::text(updated, u"channelId").isEmpty())
        updated.insert(QStringLiteral("channelId"), channelId);
    m_deps.messages.updateMessage(updated);
    emit pinChanged(channelId, messageId);
    m_deps.toasts.success(i18n::translate(pinned ? QStringLiteral("chat.pinned") : QStringLiteral("chat.unpinned")));
    co_return true;
}

void MessageActions::remove(const QString &channelId, const QString &messageId)
{
    deleteMessage(channelId, messageId);
}

QCoro::Task<bool> MessageActions::deleteMessage(QString channelId, QString messageId)
{
    QPointer<MessageActions> self(this);
    const quint64 session = m_deps.messages.generation();
    const ApiOutcome outcome = co_await messageApi::delete_(m_deps.rest, channelId, messageId);
    // A failed delete shows nothing; the message stays.
    if (!self || !outcome.ok())
        co_return false;
    // The message is removed from the store only in the same session; the call still counts as
    // done.
    if (m_deps.messages.generation() == session)
        m_deps.messages.deleteMessage(channelId, messageId);
    co_return true;
}

void MessageActions::report(const QString &channelId, const QString &messageId, const QString &reason)
{
    submitReport(channelId, messageId, reason);
}

QCoro::Task<MessageActions::ReportOutcome> MessageActions::submitReport(QString channelId, QString messageId,
                                                                        QString reason)
{
    // While one report is in flight, further reports return Failed at once and emit no
    // reportFinished.
    if (m_reportSubmitting)
        co_return ReportOutcome::Failed;
    QPointer<MessageActions> self(this);
    const quint64 session = m_deps.messages.generation();
    setReportSubmitting(true);
    // The reason is cut to its first 500 characters before sending.
    const ApiOutcome outcome = co_await messageApi::report(m_deps.rest, channelId, messageId, reason.left(500));
    if (!self)
        co_return ReportOutcome::Failed;
    setReportSubmitting(false);
    // Toasts depend on the session being unchanged, but reportFinished is emitted in every case so
    // the dialog learns the result.
    const bool sameSession = m_deps.messages.generation() == session;
    if (outcome.ok()) {
        if (sameSession)
            m_deps.toasts.success(i18n::translate(QStringLiteral("chat.reportSent")));
        emit reportFinished(messageId, true);
        co_return ReportOutcome::Sent;
    }
    // A 409 status is treated as a report that already exists: an info toast, and the dialog
    // closes as after success.
    if (outcome.error->status == 409) {
        if (sameSession)
            m_deps.toasts.info(i18n::translate(QStringLiteral("chat.reportAlreadySent")));
        emit reportFinished(messageId, true);
        co_return ReportOutcome::AlreadySent;
    }
    if (sameSession && shouldReport(*outcome.error))
        m_deps.toasts.error(i18n::apiErrorMessage(*outcome.error, QStringLiteral("chat.reportFailed")));
    emit reportFinished(messageId, false);
    co_return ReportOutcome::Failed;
}

void MessageActions::edit(const QString &channelId, const QString &messageId, const QString &encodedText)
{
    saveEdit(channelId, messageId, encodedText);
}

QCoro::Task<bool> MessageActions::saveEdit(QString channelId, QString messageId, QString encodedText)
{
    const QJsonObject *stored = m_deps.messages.findMessage(channelId, messageId);
    const QString content = encodedText.trimmed();
    // Trimmed content equal to the stored content, or a message no longer stored, ends edit mode
    // without any request.
    if (!stored || content == json::text(*stored, u"content")) {
        emit editFinished(messageId, true);
        co_return true;
    }
    QPointer<MessageActions> self(this);
    const quint64 session = m_deps.messages.generation();
    const ApiReply reply = co_await messageApi::edit(m_deps.rest, channelId, messageId, content);
    if (!self)
        co_return false;
    if (!reply.ok()) {
        // Edit failures show a fixed message, not the server's error text.
        if (shouldReport(*reply.error) && m_deps.messages.generation() == session)
            m_deps.toasts.error(i18n::translate(QStringLiteral("chat.editFailed")));
        emit editFinished(messageId, false);
        co_return false;
    }
    if (targetExists(session, channelId, messageId)) {
        QJsonObject updated = reply.body.toObject();
        // When the reply is not this message, the stored copy gets the new content and a local
        // editedAt instead.
        if (json::text(updated, u"id") != messageId) {
            updated = *m_deps.messages.findMessage(channelId, messageId);
            updated.insert(QStringLiteral("content"), content);
            updated.insert(QStringLiteral("editedAt"), nowIso());
        }
        if (json::text(updated, u"channelId").isEmpty())
            updated.insert(QStringLiteral("channelId"), channelId);
        m_deps.messages.updateMessage(updated);
    }
    // Emitted even when the session changed or the message vanished, so edit mode still ends after
    // a successful request.
    emit editFinished(messageId, true);
    co_return true;
}

void MessageActions::download(const QString &channelId, const QString &messageId, const QString &attachmentId,
                              const QString &fileName)
{
    downloadAttachment(channelId, messageId, attachmentId, fileName);
}

QCoro::Task<QString> MessageActions::attachmentAddress(QString channelId, QString messageId, QString attachmentId)
{
    const ApiReply reply = co_await messageApi::getAttachmentAccessUrl(m_deps.rest, channelId, messageId, attachmentId);
    // Empty on a failed request or on a body that is not an object; otherwise the body's url
    // field, which may itself be empty.
    if (!reply.ok() || !reply.body.isObject())
        co_return QString();
    co_return json::text(reply.body.toObject(), u"url");
}

void MessageActions::requestImageAddress(const QString &channelId, const QString &messageId,
                                         const QString &attachmentId)
{
    // The lambda takes its arguments by value, so they are copied into the coroutine frame and
    // outlive this call; the QPointer is checked after the await, before emitting.
    [](QPointer<MessageActions> self, QString channelId, QString messageId, QString attachmentId) -> QCoro::Task<void> {
        const QString url = co_await self->attachmentAddress(channelId, messageId, attachmentId);
        // An empty address keeps the attachment's own `url` in place.
        if (self && !url.isEmpty())
            emit self->imageAddressReady(attachmentId, url);
    }(QPointer<MessageActions>(this), channelId, messageId, attachmentId);
}

QCoro::Task<void> MessageActions::downloadAttachment(QString channelId, QString messageId, QString attachmentId,
                                                     QString fileName)
{
    // A download already running for this attachment is ignored.
    if (m_downloading.contains(attachmentId))
        co_return;
    QPointer<MessageActions> self(this);
    const quint64 session = m_deps.messages.generation();
    m_downloading.insert(attachmentId);
    emit downloadingAttachmentsChanged();

    const ApiReply reply = co_await messageApi::getAttachmentAccessUrl(m_deps.rest, channelId, messageId, attachmentId);
    if (!self)
        co_return;
    DownloadOutcome outcome;
    // The failure toast defaults to a generic message, replaced by the server's error message when
    // that is not blank.
    QString failure = i18n::translate(QStringLiteral("chat.fileSaveFailed"));
    const QString url = reply.ok() ? json::text(reply.body.toObject(), u"url") : QString();
    if (!reply.ok()) {
        if (reply.error->message && !reply.error->message->trimmed().isEmpty())
            failure = *reply.error->message;
    } else if (!url.isEmpty()) {
        outcome = co_await mirvane::downloadAttachment(m_deps.host, url, fileName, m_deps.openInBrowser);
        if (!self)
            co_return;
    }
    // The downloading mark is cleared before the session check, so a changed session still clears
    // it.
    m_downloading.remove(attachmentId);
    emit downloadingAttachmentsChanged();
    if (m_deps.messages.generation() != session)
        co_return;
    switch (outcome.kind) {
    case DownloadOutcome::Kind::Cancelled:
        break;
    case DownloadOutcome::Kind::Saved:
        // An empty path gives the downloadStarted toast, a saved path the fileSaved toast.
        m_deps.toasts.success(i18n::translate(outcome.path.isEmpty() ? QStringLiteral("chat.downloadStarted")
                                                                     : QStringLiteral("chat.fileSaved")));
        break;
    case DownloadOutcome::Kind::Failed:
        // A failed access request that was cancelled or ended with the session shows no toast;
        // every other failure shows the failure text.
        if (!reply.ok() && !shouldReport(*reply.error))
            break;
        m_deps.toasts.error(failure);
        break;
    }
}

void MessageActions::setReportSubmitting(bool submitting)
{
    // Emits only on a real change.
    if (submitting == m_reportSubmitting)
        return;
    m_reportSubmitting = submitting;
    emit reportSubmittingChanged();
}

} // namespace mirvane
