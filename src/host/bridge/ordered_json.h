#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

namespace mirvane {

// A JSON object that keeps its members in insertion order when written out
// (QJsonObject sorts its keys). Used for payloads whose key order is part of the contract.
class OrderedJsonObject {
public:
    OrderedJsonObject &add(const QString &key, const QJsonValue &value);

    const QList<std::pair<QString, QJsonValue>> &members() const { return m_members; }
    // Compact JSON text, members in insertion order.
    QByteArray toJson() const;
    QJsonObject toJsonObject() const;

private:
    QList<std::pair<QString, QJsonValue>> m_members;
};

// Compact JSON text of any value, scalars included.
QByteArray compactJson(const QJsonValue &value);

} // namespace mirvane
