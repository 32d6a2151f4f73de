/*
 * Writes JSON as compact text, bare scalars included, and keeps object members in insertion order.
 * toJson assembles the text by hand from compactJson of each key and value; toJsonObject loses
 * that order.
 */
#include "host/bridge/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mirvane {

QByteArray compactJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument only holds containers: write the scalar inside an array and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value.isUndefined() ? QJsonValue() : value})
                                   .toJson(QJsonDocument::Compact);
    // For example, 5 is written as "[5]" and then cut to "5"; an undefined value is written as
    // null.
    return wrapped.mid(1, wrapped.size() - 2);
}

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const QJsonValue &value)
{
    m_members.append({key, value});
    return *this;
}

QByteArray OrderedJsonObject::toJson() const
{
    // With no members the result is "{}".
    QByteArray out("{");
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            out += ',';
        // Writing the key as a JSON string gives it quotes and escaping.
        out += compactJson(QJsonValue(m_members[i].first));
        out += ':';
        out += compactJson(m_members[i].second);
    }
    out += '}';
    return out;
}

QJsonObject OrderedJsonObject::toJsonObject() const
{
    QJsonObject object;
    // A repeated key keeps only its last value here, whereas toJson writes both.
    for (const auto &[key, value] : m_members)
        object.insert(key, value);
    return object;
}

} // namespace mirvane
