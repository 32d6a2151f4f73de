#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "client/session/session_generation.h"

namespace mirvane {

// Lets a caller abandon a request that is no longer wanted (link previews).
class CancelSignal : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        emit cancelled();
    }
signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// One query parameter; an absent value is left out of the query string.
struct QueryItem {
    QString name;
    std::optional<QString> value;
};

// One call of the API catalogue: a path under the API base, e.g. "/servers/{id}/channels".
struct ApiRequest {
    QByteArray method;                // "GET", "POST", "PATCH", "PUT", "DELETE"
    QString path;
    QList<QueryItem> query;
    std::optional<QJsonValue> body;   // sent as JSON when present (DELETE included)
    std::shared_ptr<CancelSignal> cancel;
};

// What a failed call yields to its caller.
struct ApiError {
    std::optional<int> status;        // absent when no reply arrived
    bool cancelled = false;           // abandoned through the request's CancelSignal
    // The call got 401 and no new tokens could be had: the stored session was cleared
    // and the client UI is reloading. Callers show nothing for it, as for a cancelled call.
    bool sessionEnded = false;
    QJsonValue body;                  // the reply body as parsed (undefined when none)
    std::optional<QString> code;      // from an object body only
    std::optional<QString> message;
    std::optional<QJsonObject> metadata;

    bool receivedReply() const { return status.has_value(); }
    // Fills code, message and metadata from a reply body; a body that is not an object leaves them absent.
    static ApiError fromReply(int status, const QByteArray &body);
    static ApiError noReply();
};

// The outcome of one call: the reply body on success, else the error.
struct ApiReply {
    QJsonValue body;                  // undefined for an empty success body
    std::optional<ApiError> error;

    bool ok() const { return !error.has_value(); }
    static ApiReply success(QJsonValue body) { return ApiReply{std::move(body), std::nullopt}; }
    static ApiReply failure(ApiError error) { return ApiReply{QJsonValue(QJsonValue::Undefined), std::move(error)}; }
};

// The REST client as the API catalogue sees it. The real one attaches tokens and
// handles 401/403; tests of the catalogue may record requests instead.
class RestTransport {
public:
    virtual ~RestTransport() = default;
    virtual QCoro::Task<ApiReply> send(ApiRequest request) = 0;
    // The session the calls belong to: flows that write to stores after a call take one
    // before it and write only while it is current. Untracked (always current) by default.
    virtual SessionTicket sessionTicket() const { return {}; }
};

} // namespace mirvane
