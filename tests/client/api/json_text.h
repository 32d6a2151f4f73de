#pragma once
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace mirvane::testing {

// Any JSON value written as text (objects, lists and scalars alike); undefined for "".
inline QJsonValue jsonValue(const QByteArray &text)
{
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

inline QJsonObject jsonObject(const QByteArray &text)
{
    return jsonValue(text).toObject();
}

// Compact text of a value; object keys come out sorted, so equal values give equal text.
inline QString jsonText(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace mirvane::testing
