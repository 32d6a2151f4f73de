#include "client/chat/read_position_reporter.h"

#include "client/api/json_read.h"
#include "client/api/message_api.h"
#include "client/state/unread_store.h"

#include <QPointer>

namespace mirvane {

ReadPositionReporter::ReadPositionReporter(RestTransport &rest, UnreadStore &unread, View view, QObject *parent)
    : QObject(parent), m_rest(rest), m_unread(unread), m_view(std::move(view))
{
}

void ReadPositionReporter::start(const QString &channelId, const QString &confirmedId)
{
    ++m_generation;
    m_channelId = channelId;
    m_confirmedId = confirmedId;
    m_inFlight.clear();
}

void ReadPositionReporter::stop()
{
    start(QString(), QString());
}

void ReadPositionReporter::check()
{
    if (m_channelId.isEmpty() || !m_view.atBottom())
        return;
    const QString newest = m_view.newestMessageId();
    if (newest.isEmpty() || newest == m_confirmedId || m_inFlight.contains(newest))
        return;
    send(m_channelId, newest);
}

QCoro::Task<void> ReadPositionReporter::send(QString channelId, QString messageId)
{
    QPointer<ReadPositionReporter> self(this);
    const quint64 generation = m_generation;
    m_inFlight.insert(messageId);
    const ApiReply reply = co_await messageApi::updateReadState(m_rest, channelId, messageId);
    // Another channel or a sign-out since: the answer belongs to nothing shown.
    if (!self || m_generation != generation)
        co_return;
    m_inFlight.remove(messageId);
    if (reply.ok() && reply.body.isObject()) {
        QJsonObject state = reply.body.toObject();
        if (json::text(state, u"channelId").isEmpty())
            state.insert(QStringLiteral("channelId"), channelId);
        if (json::text(state, u"channelId") == channelId) {
            m_unread.applySnapshot(state);
            // An answer naming no message confirms the one sent; re-sending it would loop.
            const QString confirmed = json::text(state, u"lastReadMessageId");
            m_confirmedId = confirmed.isEmpty() ? messageId : confirmed;
        }
        check();
    }
    // A failure waits for the next check at the bottom instead of retrying at once.
}

} // namespace mirvane
