/*
 * Keeps records in a hash by id alongside a list of ids in insertion order. Every reader walks
 * that list, so results come out in the order in which ids were first inserted.
 */
#include "core/table.h"

namespace mirvane::devservice {

void Table::put(const QJsonObject &record)
{
    const QString id = record.value(QStringLiteral("id")).toString();
    // Replacing a record keeps its original position; only a new id is appended.
    if (!m_rows.contains(id))
        m_order.append(id);
    m_rows.insert(id, record);
}

bool Table::remove(const QString &id)
{
    if (!m_rows.remove(id))
        return false;
    // removeOne searches the order list, so removal takes time in proportion to the table size.
    m_order.removeOne(id);
    return true;
}

int Table::removeWhere(const std::function<bool(const QJsonObject &)> &test)
{
    int removed = 0;
    // Matches are collected first, so removal does not change m_order while it is being walked.
    for (const QJsonObject &record : where(test))
        removed += remove(record.value(QStringLiteral("id")).toString()) ? 1 : 0;
    return removed;
}

QList<QJsonObject> Table::all() const
{
    QList<QJsonObject> out;
    out.reserve(m_order.size());
    for (const QString &id : m_order)
        out.append(m_rows.value(id));
    return out;
}

QList<QJsonObject> Table::where(const std::function<bool(const QJsonObject &)> &test) const
{
    QList<QJsonObject> out;
    for (const QString &id : m_order) {
        const QJsonObject &record = *m_rows.constFind(id);
        if (test(record))
            out.append(record);
    }
    return out;
}

QJsonArray Table::toJson() const
{
    QJsonArray out;
    for (const QString &id : m_order)
        out.append(m_rows.value(id));
    return out;
}

void Table::fromJson(const QJsonArray &records)
{
    m_rows.clear();
    m_order.clear();
    for (const QJsonValue &value : records)
        if (value.isObject() && value.toObject().value(QStringLiteral("id")).isString())
            put(value.toObject());
}

} // namespace mirvane::devservice
