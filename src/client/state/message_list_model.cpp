#include "client/state/message_list_model.h"

#include "client/state/message_lists.h"

namespace mirvane {

MessageListModel::MessageListModel(MessageLists *lists, QObject *parent) : QAbstractListModel(parent), m_lists(lists)
{
    connect(lists, &MessageLists::rowsAboutToBeInserted, this, [this](const QString &key, int first, int last) {
        if (shows(key))
            beginInsertRows({}, first, last);
    });
    connect(lists, &MessageLists::rowsInserted, this, [this](const QString &key) {
        if (shows(key))
            endInsertRows();
    });
    connect(lists, &MessageLists::rowAboutToBeRemoved, this, [this](const QString &key, int row) {
        if (shows(key))
            beginRemoveRows({}, row, row);
    });
    connect(lists, &MessageLists::rowRemoved, this, [this](const QString &key) {
        if (shows(key))
            endRemoveRows();
    });
    connect(lists, &MessageLists::rowChanged, this, [this](const QString &key, int row) {
        if (shows(key))
            emit dataChanged(index(row), index(row));
    });
    // An empty key resets every list.
    connect(lists, &MessageLists::listAboutToBeReset, this, [this](const QString &key) {
        if (key.isEmpty() || shows(key))
            beginResetModel();
    });
    connect(lists, &MessageLists::listReset, this, [this](const QString &key) {
        if (key.isEmpty() || shows(key))
            endResetModel();
    });
}

void MessageListModel::setKey(const QString &key)
{
    if (key == m_key)
        return;
    beginResetModel();
    m_key = key;
    endResetModel();
    emit keyChanged();
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_lists || m_key.isEmpty())
        return 0;
    return m_lists->countOf(m_key);
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!m_lists || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject *message = m_lists->messageAt(m_key, index.row());
    if (!message)
        return {};
    switch (role) {
    case MessageRole:
        return QVariant::fromValue(*message);
    case IdRole:
        return message->value(u"id").toString();
    case AuthorIdRole:
        return message->value(u"authorId").toString();
    case CreatedAtRole:
        return message->value(u"createdAt").toString();
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {{MessageRole, "message"}, {IdRole, "messageId"}, {AuthorIdRole, "authorId"}, {CreatedAtRole, "createdAt"}};
}

} // namespace mirvane
