#pragma once
#include "client/api/search_page.h"
#include "client/state/record_list_model.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class ChannelMessageStore;
class RestTransport;
class WorkspaceStore;

struct MessageSearchDependencies {
    RestTransport &rest;
    ChannelMessageStore &messages; // jumps, and the session a reply belongs to
    WorkspaceStore &workspace;     // the active server and its members
};

// The search panel of the chat panel: the header's search text and author filter, the
// results of the current text channel and paging back through them. Every change of the
// query or the author sends a new search at once; an answer that a newer request has
// replaced is dropped.
class MessageSearch : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // A user id, or empty for everyone.
    Q_PROPERTY(QString authorId READ authorId WRITE setAuthorId NOTIFY authorIdChanged)
    // The chosen author's label; empty for everyone.
    Q_PROPERTY(QString authorLabel READ authorLabel NOTIFY authorLabelChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool queryTooShort READ queryTooShort NOTIFY textChanged)
    // Rows {id, authorDisplayName, createdAt, excerpt}.
    Q_PROPERTY(mirvane::RecordListModel *results READ results CONSTANT)
    // Rows {id (user id), label}, in the order of the author selector after "everyone".
    Q_PROPERTY(mirvane::RecordListModel *authors READ authors CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY resultsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    explicit MessageSearch(MessageSearchDependencies dependencies, QObject *parent = nullptr);
    ~MessageSearch() override;

    QString channelId() const { return m_channelId; }
    // Another channel empties the search.
    void setChannelId(const QString &channelId);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString authorId() const { return m_authorId; }
    void setAuthorId(const QString &authorId);
    QString authorLabel() const;
    bool isOpen() const { return !m_text.trimmed().isEmpty() || !m_authorId.isEmpty(); }
    bool queryTooShort() const;
    RecordListModel *results() const { return m_resultModel.get(); }
    RecordListModel *authors() const { return m_authorModel.get(); }
    const QList<SearchHit> &hits() const { return m_hits; }
    std::optional<QString> nextCursor() const { return m_cursor; }
    bool hasMore() const { return m_cursor.has_value(); }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    QString error() const { return m_error; }

    // Empties the text and the author, and so closes the panel.
    Q_INVOKABLE void close();
    Q_INVOKABLE void loadMore();
    // Jumps the message list to the result and closes the panel.
    Q_INVOKABLE void choose(const QString &messageId);
    // The same for the entry at a row of the list (keyboard choice).
    Q_INVOKABLE void chooseRow(int row);

    QCoro::Task<void> searchFirstPage();
    QCoro::Task<void> searchNextPage();

signals:
    void channelIdChanged();
    void textChanged();
    void authorIdChanged();
    void authorLabelChanged();
    void openChanged();
    void resultsChanged();
    void loadingChanged();
    void errorChanged();

private:
    void queryChanged();
    void clearResults();
    void setHits(QList<SearchHit> hits, std::optional<QString> cursor);
    void setLoading(bool loading, bool more);
    void setError(const QString &error);
    void refreshAuthors();
    void announceOpen(bool wasOpen);

    MessageSearchDependencies m_deps;
    QString m_channelId;
    QString m_text;
    QString m_authorId;
    QList<SearchHit> m_hits;
    std::optional<QString> m_cursor;
    bool m_loading = false;
    bool m_loadingMore = false;
    QString m_error;
    quint64 m_request = 0; // raised by every new search, so older answers are dropped
    std::unique_ptr<RecordListModel> m_resultModel;
    std::unique_ptr<RecordListModel> m_authorModel;
};

} // namespace mirvane
