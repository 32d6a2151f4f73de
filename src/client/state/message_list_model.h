#pragma once
#include <QAbstractListModel>
#include <QPointer>

namespace mirvane {

class MessageLists;

// One channel's or conversation's messages as a list model. It follows the
// store's row-level changes, so an incoming message inserts one row instead of
// resetting the model.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
public:
    enum Role { MessageRole = Qt::UserRole + 1, IdRole, AuthorIdRole, CreatedAtRole };

    explicit MessageListModel(MessageLists *lists, QObject *parent = nullptr);

    // The channel or conversation shown; empty shows nothing.
    QString key() const { return m_key; }
    void setKey(const QString &key);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void keyChanged();

private:
    bool shows(const QString &key) const { return !m_key.isEmpty() && key == m_key; }

    QPointer<MessageLists> m_lists;
    QString m_key;
};

} // namespace mirvane
