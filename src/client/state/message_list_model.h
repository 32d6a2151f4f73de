#pragma once
#include "client/chat/mention_tokens.h"
#include "client/chat/message_content.h"
#include "client/chat/message_rows.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QPointer>

namespace mirvane {

class MessageLists;

inline constexpr qsizetype renderedContentCacheSize = 400;

// One channel's or conversation's messages as a list model. It follows the
// store's row-level changes, so an incoming message inserts one row instead of
// resetting the model. Besides the record it gives each row what the message item
// draws: grouping, recent-unread and highlight marks, the content as escaped rich
// text, the reply preview, attachments with their sizes and the visible reactions.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QString highlightedMessageId READ highlightedMessageId WRITE setHighlightedMessageId NOTIFY
                   highlightedMessageIdChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        MessageRole = Qt::UserRole + 1,
        IdRole,
        AuthorIdRole,
        CreatedAtRole,
        ShowsHeaderRole,
        UnreadRecentRole,
        HighlightedRole,
        OwnRole,
        TimeTextRole,
        ContentTextRole, // escaped rich text; empty when the content is blank
        EditedRole,
        PinnedRole,
        DeletedRole,
        ReplyRole,       // {authorDisplayName, authorAvatarUrl, preview, isDeleted} or null
        AttachmentsRole, // list of {id, fileName, sizeText, isImage, contentType, url}
        ReactionsRole,   // the visible entries, each with its `name`
        LinkPreviewRole, // the card's lines {siteLine, title, description, url, imageUrl} or null
        AuthorColorRole, // the author's role colour as "#rrggbb", or empty
        PlainTextRole,   // the content as read aloud: mentions as labels, no markup
    };

    explicit MessageListModel(MessageLists *lists, QObject *parent = nullptr);

    // The channel or conversation shown; empty shows nothing.
    QString key() const { return m_key; }
    void setKey(const QString &key);
    QString highlightedMessageId() const { return m_highlightedMessageId; }
    void setHighlightedMessageId(const QString &messageId);
    int count() const { return rowCount(); }

    // What the row marks and the content depend on; each change updates the rows once.
    void setUnreadMarkContext(const rows::UnreadMarkContext &context);
    const rows::UnreadMarkContext &unreadMarkContext() const { return m_unread; }
    void setMentionDirectory(mentions::MentionDirectory directory,
                             content::MentionDecoding decoding = content::MentionDecoding::Decode);

    // The row of a message id, -1 when not listed.
    Q_INVOKABLE int rowOf(const QString &messageId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void keyChanged();
    void highlightedMessageIdChanged();
    void countChanged();

private:
    bool shows(const QString &key) const { return !m_key.isEmpty() && key == m_key; }
    const QJsonObject *messageAt(int row) const;
    QString contentText(const QJsonObject &message) const;
    QVariant replyOf(const QJsonObject &message) const;
    void refreshRow(int row, const QList<int> &roles = {});
    void refreshAll(const QList<int> &roles);

    QPointer<MessageLists> m_lists;
    QString m_key;
    QString m_highlightedMessageId;
    rows::UnreadMarkContext m_unread;
    mentions::MentionDirectory m_directory;
    content::MentionDecoding m_decoding = content::MentionDecoding::Decode;
    int m_pendingLastInserted = -1;
    int m_pendingRemoved = -1;
    // Rendered content by message id, with the content it was rendered from: the rows a
    // view shows and a margin around them, not every row it ever showed.
    mutable QCache<QString, std::pair<QString, QString>> m_renderedContent{renderedContentCacheSize};
};

} // namespace mirvane
