/*
 * Shows one key's list from MessageLists as a Qt list model. The constructor relays the store's
 * row-level signals for the shown key into begin/end insert, remove and reset calls. It remembers
 * the affected row between each "about to" signal and its matching "done" signal, so the header
 * flag of the neighbouring row can be refreshed afterwards. data computes every role on demand
 * from the stored JSON record; only the rendered rich content is cached, keyed by message id and
 * checked against the content it was rendered from. The setters emit dataChanged only for the
 * roles whose inputs they change.
 */
#include "client/state/message_list_model.h"

#include "client/api/json_read.h"
#include "client/chat/link_preview_card.h"
#include "client/chat/message_text.h"
#include "client/chat/reactions.h"
#include "client/i18n/formatting.h"
#include "client/state/message_lists.h"

#include <QJsonArray>

namespace mirvane {

MessageListModel::MessageListModel(MessageLists *lists, QObject *parent) : QAbstractListModel(parent), m_lists(lists)
{
    // beginInsertRows has to run before the store changes its list, so views see the old count
    // until rowsInserted arrives.
    connect(lists, &MessageLists::rowsAboutToBeInserted, this, [this](const QString &key, int first, int last) {
        if (!shows(key))
            return;
        // rowsInserted carries only the key, so the last new row is kept here: prepending rows 0
        // to 2 later refreshes the header of row 3, the first older-loaded neighbour.
        m_pendingLastInserted = last;
        beginInsertRows({}, first, last);
    });
    connect(lists, &MessageLists::rowsInserted, this, [this](const QString &key) {
        if (!shows(key))
            return;
        endInsertRows();
        emit countChanged();
        // The row after the new ones may now continue their group.
        refreshRow(m_pendingLastInserted + 1, {ShowsHeaderRole});
    });
    connect(lists, &MessageLists::rowAboutToBeRemoved, this, [this](const QString &key, int row) {
        if (!shows(key))
            return;
        // After row 4 is removed, the message that was at 5 sits at 4, so refreshing row 4 below
        // updates the header of the message that followed the removed one.
        m_pendingRemoved = row;
        beginRemoveRows({}, row, row);
    });
    connect(lists, &MessageLists::rowRemoved, this, [this](const QString &key) {
        if (!shows(key))
            return;
        endRemoveRows();
        emit countChanged();
        refreshRow(m_pendingRemoved, {ShowsHeaderRole});
    });
    connect(lists, &MessageLists::rowChanged, this, [this](const QString &key, int row) {
        if (!shows(key))
            return;
        // No role list means every role, which also drops the row's cached content; the next row's
        // header depends on this row as its predecessor.
        refreshRow(row);
        refreshRow(row + 1, {ShowsHeaderRole});
    });
    // An empty key resets every list.
    connect(lists, &MessageLists::listAboutToBeReset, this, [this](const QString &key) {
        if (key.isEmpty() || shows(key))
            beginResetModel();
    });
    connect(lists, &MessageLists::listReset, this, [this](const QString &key) {
        if (key.isEmpty() || shows(key)) {
            endResetModel();
            emit countChanged();
        }
    });
}

void MessageListModel::setKey(const QString &key)
{
    if (key == m_key)
        return;
    // A key change replaces every row, so a reset is used; the cache is cleared because it holds
    // the rendered content of the previous list.
    beginResetModel();
    m_key = key;
    m_renderedContent.clear();
    endResetModel();
    emit keyChanged();
    emit countChanged();
}

void MessageListModel::setHighlightedMessageId(const QString &messageId)
{
    if (messageId == m_highlightedMessageId)
        return;
    // The old row is found before the id changes, so both the old and the new row are refreshed;
    // rowOf gives -1 for an empty or unlisted id, and refreshRow ignores it.
    const int before = rowOf(m_highlightedMessageId);
    m_highlightedMessageId = messageId;
    refreshRow(before, {HighlightedRole});
    refreshRow(rowOf(messageId), {HighlightedRole});
    emit highlightedMessageIdChanged();
}

void MessageListModel::setUnreadMarkContext(const rows::UnreadMarkContext &context)
{
    // OwnRole depends only on currentUserId, so it is refreshed just when that changes; the unread
    // role depends on all four fields.
    const bool ownChanged = context.currentUserId != m_unread.currentUserId;
    if (!ownChanged && context.firstUnreadMessageId == m_unread.firstUnreadMessageId &&
        context.firstUnreadAt == m_unread.firstUnreadAt && context.joinedAt == m_unread.joinedAt)
        return;
    m_unread = context;
    refreshAll(ownChanged ? QList<int>{UnreadRecentRole, OwnRole} : QList<int>{UnreadRecentRole});
}

void MessageListModel::setMentionDirectory(mentions::MentionDirectory directory, content::MentionDecoding decoding)
{
    m_directory = std::move(directory);
    m_decoding = decoding;
    // Rendering depends on the directory and the decoding, so every cached result is stale; the
    // four roles refreshed are the ones that read them.
    m_renderedContent.clear();
    refreshAll({ContentTextRole, ReplyRole, AuthorColorRole, PlainTextRole});
}

int MessageListModel::rowOf(const QString &messageId) const
{
    if (messageId.isEmpty())
        return -1;
    const int rows = rowCount();
    // Searches from the newest row down and is linear in the row count.
    for (int row = rows - 1; row >= 0; --row) {
        const QJsonObject *message = messageAt(row);
        if (message && json::text(*message, u"id") == messageId)
            return row;
    }
    return -1;
}

const QJsonObject *MessageListModel::messageAt(int row) const
{
    // m_lists is a QPointer and reads as null once the store is destroyed; with no key there is no
    // list to read.
    return m_lists && !m_key.isEmpty() ? m_lists->messageAt(m_key, row) : nullptr;
}

void MessageListModel::refreshRow(int row, const QList<int> &roles)
{
    // Out-of-range rows are ignored, so callers can pass -1 or the row past the end, such as row +
    // 1 after the last row.
    if (row < 0 || row >= rowCount())
        return;
    // An empty role list stands for every role, so the cached content is dropped for it as well as
    // for ContentTextRole.
    if (roles.isEmpty() || roles.contains(ContentTextRole)) {
        if (const QJsonObject *message = messageAt(row))
            m_renderedContent.remove(json::text(*message, u"id"));
    }
    emit dataChanged(index(row), index(row), roles);
}

void MessageListModel::refreshAll(const QList<int> &roles)
{
    const int rows = rowCount();
    // An empty list emits nothing, since index(0) to index(-1) is no range.
    if (rows > 0)
        emit dataChanged(index(0), index(rows - 1), roles);
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_lists || m_key.isEmpty())
        return 0;
    return m_lists->countOf(m_key);
}

QString MessageListModel::contentText(const QJsonObject &message) const
{
    const QString content = json::text(message, u"content");
    // Blank content returns an empty string and is never cached.
    if (content.trimmed().isEmpty())
        return {};
    const QString id = json::text(message, u"id");
    // A hit needs the stored source to equal the current content, so an edited message is rendered
    // again even if its row was never refreshed.
    if (const auto *cached = m_renderedContent.object(id); cached && cached->first == content)
        return cached->second;
    QString rich = content::toRichText(content::render(content, m_directory, m_decoding));
    // QCache owns the pair and deletes it on eviction; each entry costs 1, so at most
    // renderedContentCacheSize entries are kept.
    m_renderedContent.insert(id, new std::pair<QString, QString>(content, rich));
    return rich;
}

QVariant MessageListModel::replyOf(const QJsonObject &message) const
{
    const QJsonValue value = message.value(u"replyTo");
    // QML receives null rather than an undefined value when the message is not a reply.
    if (!value.isObject())
        return QVariant::fromValue(nullptr);
    const QJsonObject reply = value.toObject();
    const bool deleted = json::boolean(reply, u"isDeleted");
    const QString content = json::text(reply, u"content");
    // A deleted reply gets an empty preview; when mention decoding is off, the preview is built
    // with an empty directory.
    return QVariantMap{
        {QStringLiteral("authorId"), json::text(reply, u"authorId")},
        {QStringLiteral("authorDisplayName"), json::text(reply, u"authorDisplayName")},
        {QStringLiteral("authorAvatarUrl"), json::text(reply, u"authorAvatarUrl")},
        {QStringLiteral("isDeleted"), deleted},
        {QStringLiteral("preview"),
         deleted ? QString()
                 : (m_decoding == content::MentionDecoding::Decode ? replyPreviewText(content, m_directory)
                                                                   : replyPreviewText(content, {}))},
    };
}

namespace {

QVariantList attachmentsOf(const QJsonObject &message)
{
    QVariantList list;
    for (const QJsonObject &attachment : json::objects(message, u"attachments")) {
        // sizeBytes is read as a JSON number and converted to qint64 before formatting.
        list.append(QVariantMap{
            {QStringLiteral("id"), json::text(attachment, u"id")},
            {QStringLiteral("fileName"), json::text(attachment, u"fileName")},
            {QStringLiteral("contentType"), json::text(attachment, u"contentType")},
            {QStringLiteral("isImage"), json::boolean(attachment, u"isImage")},
            {QStringLiteral("url"), json::text(attachment, u"url")},
            {QStringLiteral("sizeText"), formatFileSize(qint64(json::number(attachment, u"sizeBytes")))},
        });
    }
    return list;
}

QVariantList reactionsOf(const QJsonObject &message)
{
    QVariantList list;
    // Each entry is a copy, so adding its name leaves the stored message untouched.
    for (QJsonObject entry : reactions::visibleEntries(json::objects(message, u"reactions"))) {
        entry.insert(QStringLiteral("name"), reactions::entryName(entry));
        list.append(entry.toVariantMap());
    }
    return list;
}

} // namespace

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects rows out of range and indexes with a valid parent, so messageAt below is
    // only asked for existing rows.
    if (!m_lists || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject *message = messageAt(index.row());
    if (!message)
        return {};
    switch (role) {
    case MessageRole:
        return QVariant::fromValue(*message);
    case IdRole:
        return json::text(*message, u"id");
    case AuthorIdRole:
        return json::text(*message, u"authorId");
    case CreatedAtRole:
        return json::text(*message, u"createdAt");
    case ShowsHeaderRole:
        // For row 0, messageAt(-1) is null, so the first row is judged with no previous message.
        return rows::showsHeader(messageAt(index.row() - 1), *message);
    case UnreadRecentRole:
        return rows::isUnreadRecent(*message, m_unread);
    case HighlightedRole:
        // An empty highlight id matches nothing, even a message whose id reads as empty.
        return !m_highlightedMessageId.isEmpty() && json::text(*message, u"id") == m_highlightedMessageId;
    case OwnRole:
        // With no current user known, no message counts as the user's own.
        return !m_unread.currentUserId.isEmpty() && json::text(*message, u"authorId") == m_unread.currentUserId;
    case TimeTextRole: {
        const QDateTime time = json::time(*message, u"createdAt");
        // A missing or unparseable time gives an empty string instead of a formatted invalid time.
        return time.isValid() ? i18n::formatTime(time) : QString();
    }
    case ContentTextRole:
        return contentText(*message);
    case EditedRole:
        return !json::text(*message, u"editedAt").isEmpty();
    case PinnedRole:
        return !json::text(*message, u"pinnedAt").isEmpty();
    case DeletedRole:
        return json::boolean(*message, u"isDeleted");
    case ReplyRole:
        return replyOf(*message);
    case AttachmentsRole:
        return attachmentsOf(*message);
    case ReactionsRole:
        return reactionsOf(*message);
    case LinkPreviewRole: {
        const QJsonValue preview = message->value(u"linkPreview");
        if (!preview.isObject())
            return QVariant::fromValue(nullptr);
        const LinkPreviewCard card = linkPreviewCard(preview.toObject(), QString(), false);
        return QVariantMap{{QStringLiteral("siteLine"), card.siteLine}, {QStringLiteral("title"), card.title},
                           {QStringLiteral("description"), card.description}, {QStringLiteral("url"), card.url},
                           {QStringLiteral("imageUrl"), card.imageUrl}};
    }
    case PlainTextRole: {
        QString text;
        // Unlike ContentTextRole this is rendered again on every read and not cached.
        for (const content::ContentPart &part : content::render(json::text(*message, u"content"), m_directory, m_decoding))
            text += part.text;
        return text;
    }
    case AuthorColorRole: {
        const QString color = m_directory.users.value(json::text(*message, u"authorId")).colorHex;
        // Only a colour that isSafeColor accepts is passed on; anything else gives an empty
        // string.
        return content::isSafeColor(color) ? color : QString();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    // These names are the properties QML delegates read, so renaming one changes what the
    // delegates must use.
    return {
        {MessageRole, "message"},         {IdRole, "messageId"},         {AuthorIdRole, "authorId"},
        {CreatedAtRole, "createdAt"},     {ShowsHeaderRole, "showsHeader"}, {UnreadRecentRole, "unreadRecent"},
        {HighlightedRole, "highlighted"}, {OwnRole, "own"},              {TimeTextRole, "timeText"},
        {ContentTextRole, "contentText"}, {EditedRole, "edited"},        {PinnedRole, "pinned"},
        {DeletedRole, "deleted"},         {ReplyRole, "reply"},          {AttachmentsRole, "attachments"},
        {ReactionsRole, "reactions"},     {LinkPreviewRole, "linkPreview"}, {AuthorColorRole, "authorColor"}, {PlainTextRole, "plainText"},
    };
}

} // namespace mirvane
