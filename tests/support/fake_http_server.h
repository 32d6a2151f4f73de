/*
 * Binds to a free loopback port on construction. Each incoming request is converted to a
 * RecordedRequest and appended to the log before the handler sees it, so requests() also lists
 * requests that are never answered. A response from the handler is written at once; nullopt parks
 * the responder in m_held until answerHeld writes one response to every parked request. With no
 * handler set, each request gets a 404 with an empty body.
 */
#pragma once
// A scripted HTTP server on 127.0.0.1 for tests: records every request and answers
// through a handler chosen by the test.
#include <QAbstractHttpServer>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaEnum>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace mirvane::test {

struct RecordedRequest {
    QByteArray method; // upper case: "GET", "DELETE", ...
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // Lookups ignore case because names are stored lowered.
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QJsonValue json() const
    {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        // Null for an empty body or one that is not a JSON object or array.
        return doc.isObject() ? QJsonValue(doc.object()) : doc.isArray() ? QJsonValue(doc.array()) : QJsonValue();
    }
};

struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json");
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers

    static ScriptedResponse json(int status, const QJsonValue &value)
    {
        // Any value that is not an array is serialized as an object, so a scalar or null becomes
        // {}.
        const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
        // Keeps the default application/json content type and adds no extra headers.
        return ScriptedResponse{status, doc.toJson(QJsonDocument::Compact)};
    }
};

// Returning none keeps the request waiting (it is never answered).
using RequestHandler = std::function<std::optional<ScriptedResponse>(const RecordedRequest &)>;

class FakeHttpServer final : public QAbstractHttpServer {
public:
    // listen returns 0 on failure, which isListening reports as false.
    FakeHttpServer() { m_port = listen(QHostAddress::LocalHost, 0); }

    bool isListening() const { return m_port != 0; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    void setHandler(RequestHandler handler) { m_handler = std::move(handler); }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> matching;
        for (const auto &request : m_requests) {
            if (request.path == path)
                matching << request;
        }
        return matching;
    }
    void clearRequests() { m_requests.clear(); }
    // Answers every request kept waiting so far (the handler returned none for it).
    void answerHeld(const ScriptedResponse &response)
    {
        // std::exchange empties m_held before writing, so each held request is answered once; a
        // second call with nothing newly held writes nothing.
        for (auto &responder : std::exchange(m_held, {}))
            write(*responder, response);
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        RecordedRequest recorded;
        // Converts the method enum to its name through Qt's meta-enum; a value without a name is
        // recorded as "?".
        const char *method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
        recorded.method = QByteArray(method ? method : "?").toUpper();
        recorded.path = request.url().path();
        recorded.query = request.query();
        for (const auto &[name, value] : request.headers())
            recorded.headers.insert(name.toLower(), value);
        recorded.body = request.body();
        m_requests << recorded;

        const auto response = m_handler ? m_handler(recorded) : std::optional<ScriptedResponse>(ScriptedResponse{404, {}});
        QHttpServerResponder responder = makeResponder(request, socket);
        if (!response) {
            // The responder is moved to the heap and kept, so its connection stays open until
            // answerHeld.
            m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return true;
        }
        write(responder, *response);
        return true;
    }
    // Left empty because handleRequest returns true for every request, so this fallback is never
    // needed.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    static void write(QHttpServerResponder &responder, const ScriptedResponse &response)
    {
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
        responder.writeHeader(QByteArrayLiteral("Content-Type"), response.contentType);
        // Content-Length is always derived from the body size; scripted extra headers are written
        // after the two defaults, not in place of them.
        responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(response.body.size()));
        for (const auto &[name, value] : response.headers)
            responder.writeHeader(name, value);
        responder.writeBody(response.body);
    }

    quint16 m_port = 0;
    RequestHandler m_handler;
    QList<RecordedRequest> m_requests;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
};

} // namespace mirvane::test
