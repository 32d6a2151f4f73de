/*
 * Performs single HTTP exchanges over a QNetworkAccessManager as coroutines, and converts between
 * JSON values and wire bytes. exchangeHttp checks the shared cancel signal before sending and
 * again after the reply finishes, so a cancel at either point yields a result marked cancelled
 * with no status. jsonBytes and parseJsonBody both pass values through a one-element array, so
 * scalar JSON works as well as objects and arrays.
 */
#include "client/api/http_exchange.h"

#include "client/api/rest_transport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>

#include <QCoroNetworkReply>

namespace mirvane {

QNetworkAccessManager *createNetworkAccessManager(QObject *parent)
{
    // This sets a process-wide Qt setting, so it affects every manager, not only the one returned
    // here.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return new QNetworkAccessManager(parent);
}

QCoro::Task<HttpResult> exchangeHttp(QNetworkAccessManager &manager, QNetworkRequest request, QByteArray method,
                                     QByteArray body, std::shared_ptr<CancelSignal> cancel)
{
    HttpResult result;
    if (cancel && cancel->isCancelled()) {
        result.cancelled = true;
        co_return result;
    }
    // The deleter calls deleteLater instead of delete, so the reply is released through the event
    // loop on every return path of the coroutine.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        manager.sendCustomRequest(request, method, body), [](QNetworkReply *r) { r->deleteLater(); });
    // Aborting on cancel makes the awaited reply finish early with OperationCanceledError.
    if (cancel)
        QObject::connect(cancel.get(), &CancelSignal::cancelled, reply.get(), &QNetworkReply::abort);
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();

    // Both conditions are needed: an abort from another cause is not treated as cancellation, and
    // a cancel that comes after a normal finish still returns the received reply.
    if (cancel && cancel->isCancelled() && reply->error() == QNetworkReply::OperationCanceledError) {
        result.cancelled = true;
        co_return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an HTTP status, for example after a connection failure, status stays empty and ok()
    // is false, but body and headers are still read.
    if (status.isValid())
        result.status = status.toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    co_return result;
}

QByteArray jsonBytes(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Scalars: serialise inside an array and take the element's text.
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strips the surrounding brackets: the value 42 serialises as [42], and mid(1, 4 - 2) gives
    // 42.
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonValue parseJsonBody(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    // Wrapping lets scalar documents ("true", "42", "\"text\"") parse too.
    QJsonParseError error{};
    // A body such as 1,2 parses as an array of two elements and is rejected by the size check
    // below, as is any text that fails to parse.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

} // namespace mirvane
