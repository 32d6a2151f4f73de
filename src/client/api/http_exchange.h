#pragma once
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <memory>
#include <optional>

#include <QCoroTask>

class QNetworkAccessManager;
class QNetworkRequest;
class QObject;

namespace mirvane {

class CancelSignal;

// One HTTP exchange as received: status and body, or no status when no reply arrived.
struct HttpResult {
    std::optional<int> status;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool cancelled = false;

    bool ok() const { return status && *status >= 200 && *status < 300; }
};

// A network access manager that follows the system proxy settings.
QNetworkAccessManager *createNetworkAccessManager(QObject *parent);

// Sends one request with any method (DELETE may carry a body) and waits for the whole
// reply. Cancelling aborts the request; the result is then marked cancelled.
QCoro::Task<HttpResult> exchangeHttp(QNetworkAccessManager &manager, QNetworkRequest request, QByteArray method,
                                     QByteArray body, std::shared_ptr<CancelSignal> cancel = {});

// JSON text of any JSON value (objects, arrays and scalars alike).
QByteArray jsonBytes(const QJsonValue &value);
// A reply body as JSON: undefined when empty or not valid JSON.
QJsonValue parseJsonBody(const QByteArray &body);

} // namespace mirvane
