#pragma once
#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace mirvane {

// A list of records (as the stores keep them) for a QML list view. The owner replaces the
// whole list; the model works out which rows went, came, moved or changed (by each
// record's id) and reports only those, so delegates of unchanged rows stay as they are
// (no re-created items, no lost scroll position).
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { RecordRole = Qt::UserRole + 1, RecordIdRole };

    // idKey: the member that identifies a record.
    explicit RecordListModel(QObject *parent = nullptr, QString idKey = QStringLiteral("id"));

    int count() const { return int(m_records.size()); }
    const QList<QJsonObject> &records() const { return m_records; }
    void setRecords(const QList<QJsonObject> &records);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QString idOf(const QJsonObject &record) const { return record.value(m_idKey).toString(); }
    bool hasUniqueIds(const QList<QJsonObject> &records) const;

    QString m_idKey;
    QList<QJsonObject> m_records;
};

} // namespace mirvane
