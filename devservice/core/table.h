#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>

namespace mirvane::devservice {

// Records of one kind keyed by their `id` member, kept in insertion order.
class Table
{
public:
    bool contains(const QString &id) const { return m_rows.contains(id); }
    QJsonObject get(const QString &id) const { return m_rows.value(id); }
    void put(const QJsonObject &record); // insert or replace by `id`
    bool remove(const QString &id);
    int removeWhere(const std::function<bool(const QJsonObject &)> &test);
    QList<QJsonObject> all() const;
    QList<QJsonObject> where(const std::function<bool(const QJsonObject &)> &test) const;
    int size() const { return int(m_rows.size()); }

    QJsonArray toJson() const;
    void fromJson(const QJsonArray &records);

private:
    QHash<QString, QJsonObject> m_rows;
    QStringList m_order;
};

} // namespace mirvane::devservice
