#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

namespace mirvane::devservice {

// What a handler sees of one request.
struct RequestContext
{
    QString method;
    QString path;
    QUrlQuery query;
    QByteArray rawBody;
    QJsonObject body;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QHash<QString, QString> params;        // path parameters by name
    QString userId;                        // set once the bearer token was accepted

    QString param(const QString &name) const { return params.value(name); }
    QString queryValue(const QString &name) const
    {
        return query.queryItemValue(name, QUrl::FullyDecoded);
    }
    bool hasQuery(const QString &name) const { return query.hasQueryItem(name); }
    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
};

} // namespace mirvane::devservice
