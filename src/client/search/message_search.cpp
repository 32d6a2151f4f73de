/*
 * Holds one channel's message search: the query text, the optional author filter, a result model,
 * an author choice model, the loading and error state, and the cursor of the next older page.
 * Every change to text, author or channel goes through queryChanged, which either clears the
 * results or fetches the first page. loadMore appends older pages. Each request takes a new value
 * of m_request, and its answer is used only if that value, the message store's generation and the
 * channel are all still the same. Choosing a hit queues a jump in the message store and closes the
 * search.
 */
#include "client/search/message_search.h"

#include "client/api/message_api.h"
#include "client/i18n/api_error_message.h"
#include "client/search/search_rules.h"
#include "client/state/channel_message_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>

namespace mirvane {

MessageSearch::MessageSearch(MessageSearchDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(dependencies), m_resultModel(std::make_unique<RecordListModel>()),
      m_authorModel(std::make_unique<RecordListModel>())
{
    // The author choices follow the active server's member list and are filled once here so they
    // exist before the first change.
    connect(&m_deps.workspace, &WorkspaceStore::membersChanged, this, &MessageSearch::refreshAuthors);
    connect(&m_deps.workspace, &WorkspaceStore::activeServerIdChanged, this, &MessageSearch::refreshAuthors);
    refreshAuthors();
}

MessageSearch::~MessageSearch() = default;

void MessageSearch::setChannelId(const QString &channelId)
{
    if (channelId == m_channelId)
        return;
    m_channelId = channelId;
    emit channelIdChanged();
    // Hits belong to the old channel, so the text, the author and the results are all dropped.
    close();
}

void MessageSearch::setText(const QString &text)
{
    if (text == m_text)
        return;
    const bool wasOpen = isOpen();
    // wasOpen and the trimmed text are taken before the change. Example: "foo" to "foo " still
    // emits textChanged but sends no new request.
    const QString before = m_text.trimmed();
    m_text = text;
    emit textChanged();
    announceOpen(wasOpen);
    // Spaces around the query change nothing that is sent.
    if (m_text.trimmed() != before)
        queryChanged();
}

void MessageSearch::setAuthorId(const QString &authorId)
{
    if (authorId == m_authorId)
        return;
    const bool wasOpen = isOpen();
    m_authorId = authorId;
    emit authorIdChanged();
    emit authorLabelChanged();
    announceOpen(wasOpen);
    // Runs even with unchanged text. A query that is too short just clears the results.
    queryChanged();
}

QString MessageSearch::authorLabel() const
{
    if (m_authorId.isEmpty())
        return {};
    for (const QJsonObject &choice : m_authorModel->records())
        if (choice.value(u"id").toString() == m_authorId)
            return choice.value(u"label").toString();
    // Also empty when the chosen author is no longer among the choices, for example after a server
    // switch.
    return {};
}

bool MessageSearch::queryTooShort() const
{
    return !search::queryOf(m_text);
}

void MessageSearch::close()
{
    const bool wasOpen = isOpen();
    const bool hadText = !m_text.isEmpty();
    const bool hadAuthor = !m_authorId.isEmpty();
    m_text.clear();
    m_authorId.clear();
    // Each signal is emitted only for a value that was set before. queryChanged still runs, and
    // with empty text it drops any answer in flight and clears the results.
    if (hadText)
        emit textChanged();
    if (hadAuthor) {
        emit authorIdChanged();
        emit authorLabelChanged();
    }
    announceOpen(wasOpen);
    queryChanged();
}

void MessageSearch::loadMore()
{
    searchNextPage();
}

void MessageSearch::chooseRow(int row)
{
    // Rows outside the model are ignored.
    if (row >= 0 && row < m_resultModel->count())
        choose(m_resultModel->records().at(row).value(u"id").toString());
}

void MessageSearch::choose(const QString &messageId)
{
    if (messageId.isEmpty() || m_channelId.isEmpty())
        return;
    m_deps.messages.queueJumpTarget(
        JumpTarget{m_deps.workspace.activeServerId(), m_channelId, messageId, QStringLiteral("reply")});
    close();
}

void MessageSearch::queryChanged()
{
    // Without a usable query or a channel, nothing is sent.
    if (!search::queryOf(m_text) || m_channelId.isEmpty()) {
        ++m_request; // an answer still on its way is no longer wanted
        clearResults();
        return;
    }
    searchFirstPage();
}

QCoro::Task<void> MessageSearch::searchFirstPage()
{
    const std::optional<QString> query = search::queryOf(m_text);
    if (!query || m_channelId.isEmpty())
        co_return;
    // The awaits below can outlive this object or be overtaken by newer input, so everything the
    // answer is checked against is captured first.
    QPointer<MessageSearch> self(this);
    const quint64 request = ++m_request;
    const quint64 session = m_deps.messages.generation();
    const QString channelId = m_channelId;
    messageApi::MessageSearch params;
    params.q = *query;
    if (!m_authorId.isEmpty())
        params.authorId = m_authorId;
    setError(QString());
    // Also clears loadingMore. A next-page request still running is discarded later by the request
    // counter.
    setLoading(true, false);
    const ApiReply reply = co_await messageApi::search(m_deps.rest, channelId, params);
    if (!self || request != m_request || session != m_deps.messages.generation() || channelId != m_channelId)
        co_return;
    setLoading(false, false);
    if (!reply.ok()) {
        // A failed first page leaves no hits and no cursor. Cancellations and ended sessions fail
        // without a message.
        setHits({}, std::nullopt);
        if (!reply.error->cancelled && !reply.error->sessionEnded)
            setError(i18n::apiErrorMessage(*reply.error, QStringLiteral("chat.searchLoadFailed")));
        co_return;
    }
    SearchPage page = readSearchPage(reply.body, search::localExcerptTexts());
    setHits(search::appendNewHits({}, page.results), page.nextCursor);
}

QCoro::Task<void> MessageSearch::searchNextPage()
{
    const std::optional<QString> query = search::queryOf(m_text);
    // A missing cursor means there are no older pages. Either load running blocks a second one.
    if (!query || !m_cursor || m_loading || m_loadingMore || m_channelId.isEmpty())
        co_return;
    QPointer<MessageSearch> self(this);
    const quint64 request = ++m_request;
    const quint64 session = m_deps.messages.generation();
    const QString channelId = m_channelId;
    messageApi::MessageSearch params;
    params.q = *query;
    if (!m_authorId.isEmpty())
        params.authorId = m_authorId;
    params.beforeMessageId = m_cursor;
    setLoading(false, true);
    const ApiReply reply = co_await messageApi::search(m_deps.rest, channelId, params);
    if (!self || request != m_request || session != m_deps.messages.generation() || channelId != m_channelId)
        co_return;
    setLoading(false, false);
    // On failure the hits and cursor are kept, so loadMore can try the same page again.
    if (!reply.ok()) {
        if (!reply.error->cancelled && !reply.error->sessionEnded)
            setError(i18n::apiErrorMessage(*reply.error, QStringLiteral("chat.searchLoadMoreFailed")));
        co_return;
    }
    SearchPage page = readSearchPage(reply.body, search::localExcerptTexts());
    setHits(search::appendNewHits(m_hits, page.results), page.nextCursor);
}

void MessageSearch::clearResults()
{
    setLoading(false, false);
    setError(QString());
    setHits({}, std::nullopt);
}

void MessageSearch::setHits(QList<SearchHit> hits, std::optional<QString> cursor)
{
    m_hits = std::move(hits);
    m_cursor = std::move(cursor);
    // The rows are rebuilt and resultsChanged is emitted on every call, even when the list is the
    // same.
    m_resultModel->setRecords(search::resultRows(m_hits));
    emit resultsChanged();
}

void MessageSearch::setLoading(bool loading, bool more)
{
    if (loading == m_loading && more == m_loadingMore)
        return;
    m_loading = loading;
    m_loadingMore = more;
    emit loadingChanged();
}

void MessageSearch::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void MessageSearch::refreshAuthors()
{
    const QString serverId = m_deps.workspace.activeServerId();
    // A server without a members entry yields the choices for an empty list.
    m_authorModel->setRecords(search::authorChoices(m_deps.workspace.members().value(serverId)));
    emit authorLabelChanged();
}

void MessageSearch::announceOpen(bool wasOpen)
{
    if (wasOpen != isOpen())
        emit openChanged();
}

} // namespace mirvane
