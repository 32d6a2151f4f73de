// The send flow of the composer: a command invocation, or uploads one after another and
// then the message.
#include "client/composer/composer.h"

#include "client/api/json_read.h"
#include "client/api/message_api.h"
#include "client/chat/draft_link_preview.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/state/channel_message_store.h"
#include "client/state/toast_store.h"

#include <QPointer>

namespace mirvane {
namespace {

// Cancelled requests and ended sessions produce no toast; every other service error is shown, both
// for command runs and for message sends.
bool shouldReport(const ApiError &error)
{
    return !error.cancelled && !error.sessionEnded;
}

} // namespace

// The returned task is not awaited, so the view gets no result here; the outcome reaches it
// through sendingChanged, textReplaced, focusInputRequested and toasts.
void Composer::send()
{
    sendDraft();
}

// m_sending is a counter, so the signals fire only when it crosses zero; attachmentsChanged is
// emitted too because canAttach reads sending().
void Composer::setSending(int delta)
{
    const bool was = sending();
    m_sending += delta;
    if (was != sending()) {
        emit sendingChanged();
        emit attachmentsChanged();
    }
}

// The editor reset also emits textReplaced, so the input shows the empty draft.
void Composer::clearAfterSend()
{
    m_chosenCommandId.clear();
    m_editor->reset(QString());
    clearReply();
    clearPending();
}

QCoro::Task<void> Composer::sendDraft()
{
    // The trimmed display text is what a command receives as its input; the trimmed encoded text,
    // with mention tokens, is what a message stores.
    const QString display = text().trimmed();
    const QString encodedText = encoded().trimmed();
    // Nothing is done for a blank draft with no attachments, while a send is running, or with no
    // channel.
    if ((display.isEmpty() && m_pending.isEmpty()) || sending() || m_channelId.isEmpty())
        co_return;
    const std::optional<commands::ParsedCommand> parsed = commands::parseCommand(text());
    const std::optional<QJsonObject> command = resolvedCommand();
    // A typed command name that matches more than one server command, with none resolved, is
    // refused rather than guessed.
    if (parsed && !command && commands::exactMatches(serverCommands(), parsed->name).size() > 1) {
        m_deps.toasts.error(i18n::translate(QStringLiteral("chat.command.ambiguous")));
        co_return;
    }
    // A command run carries neither attachments nor a reply target.
    if (command && (!m_pending.isEmpty() || hasReply())) {
        m_deps.toasts.error(i18n::translate(QStringLiteral("chat.command.attachmentsUnsupported")));
        co_return;
    }

    // current() holds only while the composer exists, the channel is the same, and the message
    // store's generation is unchanged; a result that arrives after any of these changed is
    // dropped.
    QPointer<Composer> self(this);
    const QString channelId = m_channelId;
    const quint64 session = m_deps.messages.generation();
    const auto current = [&] {
        return self && m_channelId == channelId && m_deps.messages.generation() == session;
    };
    // Raised before the first await, so a second send during this one returns at the guard above.
    setSending(1);

    if (command) {
        const QString commandId = json::text(*command, u"id");
        const ApiOutcome outcome = co_await messageApi::executeCommand(m_deps.rest, channelId, commandId, display);
        // The composer is gone, so no member, not even the counter, may be touched.
        if (!self)
            co_return;
        if (current()) {
            if (outcome.ok())
                clearAfterSend();
            else if (shouldReport(*outcome.error))
                m_deps.toasts.error(i18n::apiErrorMessage(*outcome.error, QStringLiteral("chat.sendFailed")));
        }
        setSending(-1);
        emit focusInputRequested();
        co_return;
    }

    bool uploadFailed = false;
    std::optional<ApiError> serviceError;
    const bool uploaded = co_await uploadPending(channelId, session, &uploadFailed, &serviceError);
    if (!self)
        co_return;
    // Stale result: the draft is left alone, but the counter still has to come down.
    if (!current()) {
        setSending(-1);
        co_return;
    }

    bool sent = false;
    if (uploaded) {
        messageApi::ChannelMessageDraft draft;
        draft.message.content = encodedText;
        // A preview still loading is not sent; a suppressed one sends only the flag.
        if (m_linkPreview->suppressed())
            draft.message.suppressLinkPreview = true;
        else if (m_linkPreview->preview() && !m_linkPreview->loading())
            draft.message.linkPreview = *m_linkPreview->preview();
        const QJsonObject target = m_deps.messages.replyTargets().value(channelId);
        if (!json::text(target, u"id").isEmpty())
            draft.replyToMessageId = json::text(target, u"id");
        // uploadPending returned true, so each pending entry here has its objectKey.
        for (const Pending &pending : std::as_const(m_pending))
            draft.attachments.append({pending.objectKey, pending.file.name});
        const ApiReply reply = co_await messageApi::send(m_deps.rest, channelId, draft);
        if (!self)
            co_return;
        if (!current()) {
            setSending(-1);
            co_return;
        }
        sent = reply.ok();
        if (!sent)
            serviceError = reply.error;
    }

    if (sent) {
        clearAfterSend();
    } else {
        // The draft is decoded back from the encoded text, so mentions return as labels and the
        // input is told of the text.
        reset(encodedText);
        if (!serviceError || shouldReport(*serviceError)) {
            // Example: the upload session request failed, so uploadFailed is set and serviceError
            // holds that error, giving its message with "chat.uploadFailed" as fallback; a failed
            // message send leaves uploadFailed false and falls back to "chat.sendFailed".
            const QString fallback = uploadFailed ? QStringLiteral("chat.uploadFailed") : QStringLiteral("chat.sendFailed");
            m_deps.toasts.error(serviceError ? i18n::apiErrorMessage(*serviceError, fallback)
                                             : i18n::translate(fallback));
        }
    }
    setSending(-1);
    emit focusInputRequested();
}

QCoro::Task<bool> Composer::uploadPending(QString channelId, quint64 session, bool *uploadFailed,
                                          std::optional<ApiError> *serviceError)
{
    QPointer<Composer> self(this);
    // The ids are copied first so the loop walks a fixed list even if attachments are removed
    // during an upload.
    const QStringList ids = [&] {
        QStringList list;
        for (const Pending &pending : std::as_const(m_pending))
            list.append(pending.id);
        return list;
    }();
    // Each step finds its attachment again: the list may change while a call runs.
    const auto find = [this](const QString &id) -> Pending * {
        for (Pending &pending : m_pending) {
            if (pending.id == id)
                return &pending;
        }
        return nullptr;
    };
    const auto current = [&] {
        return self && m_channelId == channelId && m_deps.messages.generation() == session;
    };
    for (const QString &id : ids) {
        Pending *pending = find(id);
        // Entries that already have an objectKey are skipped, so a retry after a failure uploads
        // only the rest.
        if (!pending || !pending->objectKey.isEmpty())
            continue;
        pending->status = QStringLiteral("uploading");
        pending->error.clear();
        publishAttachments();
        UploadFile file;
        file.fileName = pending->file.name;
        file.contentType = attachments::uploadContentType(pending->file.name, pending->file.mediaType);
        file.size = pending->file.size;
        // The path is copied because the Pending pointer may be invalid after the await.
        const QString path = pending->file.path;
        const ApiReply reply = co_await messageApi::createAttachmentUploadSession(m_deps.rest, channelId, file);
        // Stale: the attachment keeps its "uploading" status and nothing more is done.
        if (!current())
            co_return false;
        std::optional<UploadSession> uploadSession;
        if (reply.ok())
            uploadSession = readUploadSession(reply.body);
        std::optional<QString> failure;
        // Three failures: the session request failed (its error is kept for the caller), the reply
        // had no readable session, or storing the file returned error text.
        if (!reply.ok()) {
            *serviceError = reply.error;
            failure = i18n::apiErrorMessage(*reply.error, QStringLiteral("chat.uploadFailed"));
        } else if (!uploadSession) {
            failure = i18n::translate(QStringLiteral("chat.uploadFailed"));
        } else {
            const std::optional<QString> stored = co_await m_deps.upload(*uploadSession, path, file.fileName);
            if (!current())
                co_return false;
            if (stored)
                failure = i18n::translate(QStringLiteral("chat.uploadFailed"));
        }
        // Looked up again after the awaits; if the attachment was removed meanwhile the upload
        // stops with false.
        pending = find(id);
        if (!pending)
            co_return false;
        // The first failure ends the loop; later attachments keep their status and are tried on
        // the next send.
        if (failure) {
            pending->status = QStringLiteral("error");
            pending->error = *failure;
            *uploadFailed = true;
            publishAttachments();
            co_return false;
        }
        pending->status = QStringLiteral("uploaded");
        pending->objectKey = uploadSession->objectKey;
        pending->publicUrl = uploadSession->publicUrl;
        publishAttachments();
    }
    // True only when every entry in the id list already had, or now has, an objectKey.
    co_return true;
}

} // namespace mirvane
