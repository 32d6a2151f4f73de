#include "client/state/record_list_model.h"

#include <QSet>
#include <algorithm>

namespace mirvane {

RecordListModel::RecordListModel(QObject *parent, QString idKey) : QAbstractListModel(parent), m_idKey(std::move(idKey)) {}

bool RecordListModel::hasUniqueIds(const QList<QJsonObject> &records) const
{
    QSet<QString> seen;
    seen.reserve(records.size());
    for (const QJsonObject &record : records) {
        const QString id = idOf(record);
        if (id.isEmpty() || seen.contains(id))
            return false;
        seen.insert(id);
    }
    return true;
}

void RecordListModel::setRecords(const QList<QJsonObject> &records)
{
    const int before = count();
    QSet<QString> kept;
    kept.reserve(records.size());
    for (const QJsonObject &record : records)
        kept.insert(idOf(record));
    const bool keepsAny = std::any_of(m_records.cbegin(), m_records.cend(),
                                      [&](const QJsonObject &record) { return kept.contains(idOf(record)); });
    // Without an id per row, rows cannot be matched; with no row kept there is nothing to
    // preserve: start over in one step.
    if (!keepsAny || !hasUniqueIds(records) || !hasUniqueIds(m_records)) {
        beginResetModel();
        m_records = records;
        endResetModel();
        if (count() != before)
            emit countChanged();
        return;
    }

    // Rows that went, from the end so earlier rows keep their numbers.
    for (int row = count() - 1; row >= 0; --row) {
        if (kept.contains(idOf(m_records.at(row))))
            continue;
        beginRemoveRows({}, row, row);
        m_records.removeAt(row);
        endRemoveRows();
    }
    QSet<QString> present;
    present.reserve(count());
    for (const QJsonObject &record : std::as_const(m_records))
        present.insert(idOf(record));
    // Then row by row: the same record stays (changed or not), a later one moves up, new
    // ones are inserted. A run of new rows goes in as one insertion, so a view lays out a
    // freshly opened list once rather than per row.
    for (int row = 0; row < records.size(); ++row) {
        const QJsonObject &wanted = records.at(row);
        const QString id = idOf(wanted);
        if (row < count() && idOf(m_records.at(row)) == id) {
            if (m_records.at(row) != wanted) {
                m_records[row] = wanted;
                emit dataChanged(index(row), index(row));
            }
            continue;
        }
        if (!present.contains(id)) {
            int end = row + 1;
            while (end < records.size() && !present.contains(idOf(records.at(end))))
                ++end;
            beginInsertRows({}, row, end - 1);
            m_records.insert(row, end - row, QJsonObject());
            std::copy(records.cbegin() + row, records.cbegin() + end, m_records.begin() + row);
            endInsertRows();
            row = end - 1;
            continue;
        }
        // A present record not yet placed: the rows above hold other ids, so it is below.
        int from = row + 1;
        while (from < count() && idOf(m_records.at(from)) != id)
            ++from;
        Q_ASSERT(from < count());
        beginMoveRows({}, from, from, {}, row);
        m_records.move(from, row);
        endMoveRows();
        if (m_records.at(row) != wanted) {
            m_records[row] = wanted;
            emit dataChanged(index(row), index(row));
        }
    }
    if (count() != before)
        emit countChanged();
}

int RecordListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject &record = m_records.at(index.row());
    switch (role) {
    case RecordRole:
        return QVariant::fromValue(record);
    case RecordIdRole:
        return idOf(record);
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return {{RecordRole, "record"}, {RecordIdRole, "recordId"}};
}

} // namespace mirvane
