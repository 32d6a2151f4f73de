/*
 * Keeps the pinned-message list of one channel. While the panel is open, reload fetches the pins,
 * drops the answer if the panel, the request, the session or the channel changed during the wait,
 * and fills the model with rows from the search rules. Closing the panel or switching channel
 * empties the model and the error and raises the request counter, so a fetch still in flight
 * discards its answer. Choosing a row queues a jump in the message store and closes the panel.
 */
#include "client/search/pinned_messages.h"

#include "client/api/message_api.h"
#include "client/api/message_pages.h"
#include "client/i18n/api_error_message.h"
#include "client/search/search_rules.h"
#include "client/state/channel_message_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>

namespace mirvane {

PinnedMessages::PinnedMessages(PinnedMessagesDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(dependencies), m_model(std::make_unique<RecordListModel>())
{
}

PinnedMessages::~PinnedMessages() = default;

void PinnedMessages::setChannelId(const QString &channelId)
{
    if (channelId == m_channelId)
        return;
    m_channelId = channelId;
    emit channelIdChanged();
    // When the panel was open, this empties it for the new channel; it stays closed until
    // reopened, so nothing is fetched for the new channel yet.
    setOpen(false);
}

void PinnedMessages::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    emit openChanged();
    if (m_open) {
        reload();
        return;
    }
    // A reload waiting on getPins then sees request != m_request and returns without touching the
    // model or the error.
    ++m_request;
    setLoading(false);
    setError(QString());
    m_model->setRecords({});
}

void PinnedMessages::chooseRow(int row)
{
    // Rows outside 0 to count-1 are ignored.
    if (row >= 0 && row < m_model->count())
        choose(m_model->records().at(row).value(u"id").toString());
}

void PinnedMessages::choose(const QString &messageId)
{
    if (messageId.isEmpty() || m_channelId.isEmpty())
        return;
    m_deps.messages.queueJumpTarget(
        JumpTarget{m_deps.workspace.activeServerId(), m_channelId, messageId, QStringLiteral("reply")});
    close();
}

void PinnedMessages::pinChanged(const QString &channelId)
{
    if (m_open && channelId == m_channelId)
        reload();
}

QCoro::Task<void> PinnedMessages::reload()
{
    if (!m_open || m_channelId.isEmpty())
        co_return;
    QPointer<PinnedMessages> self(this);
    // These snapshots are compared after the await; for example, a switch from channel A to B in
    // the meantime fails the channel check.
    const quint64 request = ++m_request;
    const quint64 session = m_deps.messages.generation();
    const QString channelId = m_channelId;
    setLoading(true);
    const ApiReply reply = co_await messageApi::getPins(m_deps.rest, channelId);
    if (!self || request != m_request || session != m_deps.messages.generation() || channelId != m_channelId)
        co_return;
    setLoading(false);
    if (!reply.ok()) {
        m_model->setRecords({});
        // Cancelled requests and ended sessions leave the list empty with no error text.
        if (!reply.error->cancelled && !reply.error->sessionEnded)
            setError(i18n::apiErrorMessage(*reply.error, QStringLiteral("chat.pinsLoadFailed")));
        co_return;
    }
    setError(QString());
    m_model->setRecords(search::pinRows(pinnedMessagesFromReply(reply.body), search::localExcerptTexts()));
}

void PinnedMessages::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void PinnedMessages::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace mirvane
