/*
 * Keeps a note's working text and last saved text, fetches it through the user API and saves it
 * through a coroutine that runs one save at a time. begin bumps a generation counter, and load and
 * save use it to drop replies from an earlier opening. changed follows every state change, and
 * saveFinished wakes any save waiting in the loop.
 */
#include "client/social/private_note.h"

#include "client/api/rest_transport.h"
#include "client/api/json_read.h"
#include "client/api/user_api.h"
#include "client/i18n/translate.h"
#include "client/state/toast_store.h"

#include <QCoroSignal>
#include <QPointer>

namespace mirvane {

PrivateNote::PrivateNote(RestTransport &rest, ToastStore &toasts, QString failureKey, QObject *parent)
    : QObject(parent), m_rest(rest), m_toasts(toasts), m_failureKey(std::move(failureKey))
{
}

void PrivateNote::setText(const QString &text)
{
    // The cut comes before the comparison, so overlong text whose first 512 characters match the
    // current text emits nothing.
    const QString limited = text.left(limit);
    if (limited == m_text)
        return;
    m_text = limited;
    emit changed();
}

void PrivateNote::begin(const QString &userId)
{
    ++m_generation;
    m_userId = userId;
    m_text.clear();
    m_saved.clear();
    // An empty user id means no note, so nothing is marked as loading.
    m_loading = !userId.isEmpty();
    emit changed();
}

void PrivateNote::loaded(const std::optional<QString> &content)
{
    m_loading = false;
    if (content) {
        // The fetched text is cut to the limit as well, and the saved copy matches it, so the note
        // starts out unchanged.
        m_text = content->left(limit);
        m_saved = m_text;
    }
    emit changed();
}

QCoro::Task<void> PrivateNote::load()
{
    if (m_userId.isEmpty())
        co_return;
    QPointer<PrivateNote> self(this);
    const quint64 generation = m_generation;
    const ApiReply reply = co_await userApi::getNote(m_rest, m_userId);
    // Drops the reply if the object was destroyed or another user was begun while the request ran.
    if (!self || generation != m_generation)
        co_return;
    if (reply.ok())
        loaded(json::text(reply.body.toObject(), u"content"));
    else
        loaded(std::nullopt);
}

QCoro::Task<bool> PrivateNote::save()
{
    QPointer<PrivateNote> self(this);
    // A request during a save waits for it, then saves what is left to save.
    while (m_saving) {
        // The loop checks again after each wake-up because another waiter may have started a new
        // save first.
        co_await qCoro(this, &PrivateNote::saveFinished);
        if (!self)
            co_return false;
    }
    if (m_userId.isEmpty() || m_text == m_saved)
        co_return true;
    // Copied before the await, so the request goes to the user begun at this point even if begin
    // runs during it.
    const quint64 generation = m_generation;
    const QString userId = m_userId;
    // A note of only blanks saves as empty text.
    const QString sent = m_text;
    const QString content = sent.trimmed();
    m_saving = true;
    emit changed();
    const ApiReply reply = co_await userApi::saveNote(m_rest, userId, content);
    if (!self)
        co_return false;
    m_saving = false;
    const bool ok = reply.ok();
    if (generation == m_generation) {
        // Text typed while the save ran stays (the next save takes it); else the service's
        // answer is what the field shows.
        if (ok)
            m_saved = json::text(reply.body.toObject(), u"content");
        if (!ok || m_text == sent)
            m_text = m_saved;
    }
    if (!ok) {
        // A failure with no error record falls back to ApiError::fromReply(200, {}). Ended
        // sessions and cancellations show no toast.
        const ApiError error = reply.error.value_or(ApiError::fromReply(200, {}));
        if (!error.sessionEnded && !error.cancelled)
            m_toasts.error(i18n::translate(m_failureKey));
    }
    emit changed();
    // Emitted on failure too, so queued saves always resume.
    emit saveFinished();
    co_return ok;
}

} // namespace mirvane
