/*
 * Drives the service's chat hub over a WebSocket in the JSON hub protocol, without a client
 * library. open() optionally negotiates a connection token over HTTP through the harness, then
 * opens the socket, and connect() adds the handshake. Incoming text is split on the 0x1E record
 * separator into parsed records. waitFor and its wrappers consume the first match, while hasEvent
 * only looks. invoke() numbers each call and waits for the completion bearing that id.
 */
#pragma once

#include "service_harness.h"

#include <QUrlQuery>
#include <QWebSocket>

namespace mirvane::devservice::testing {

// A bare hub client speaking the JSON protocol by hand, to see every frame the service sends.
class HubClient
{
public:
    explicit HubClient(ServiceHarness &harness) : m_harness(harness)
    {
        // A message may hold several records or part of one; the unfinished tail stays in m_buffer
        // until its separator arrives. Text holding two records, each ending in 0x1E, yields two
        // entries and an empty buffer.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            frames.append(text.toUtf8());
            m_buffer += text.toUtf8();
            qsizetype end;
            while ((end = m_buffer.indexOf('\x1e')) >= 0) {
                // A record that is not a JSON object becomes an empty object.
                records.append(QJsonDocument::fromJson(m_buffer.left(end)).object());
                m_buffer.remove(0, end + 1);
            }
        });
    }

    // Opens the socket (after negotiating unless a connection token is given) without the handshake.
    bool open(const QString &token, bool negotiate = true, const QString &connectionToken = {})
    {
        QUrlQuery query;
        QString id = connectionToken;
        // Negotiation is skipped when a connection token is passed or negotiate is false; a
        // negotiate reply other than 200 makes open fail.
        if (negotiate && id.isEmpty()) {
            const HttpResult negotiated = m_harness.raw("POST", m_harness.url("/hubs/chat/negotiate?negotiateVersion=1"), {}, token);
            if (negotiated.status != 200)
                return false;
            id = negotiated.object().value("connectionToken").toString();
        }
        if (!id.isEmpty())
            query.addQueryItem("id", id);
        if (!token.isEmpty())
            query.addQueryItem("access_token", token);
        // The hub URL is the service URL with its scheme changed to ws.
        QUrl url(m_harness.url("/hubs/chat").replace("http://", "ws://"));
        url.setQuery(query);
        // The spy exists before open, so the connected signal cannot be missed; open returns false
        // after 5 s without it.
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        return connected.wait(5000);
    }

    bool connect(const QString &token)
    {
        if (!open(token))
            return false;
        sendRaw("{\"protocol\":\"json\",\"version\":1}\x1e");
        // The first record after the handshake is the reply; only an empty object counts as
        // success, and takeFirst removes it so later waits never see it.
        return QTest::qWaitFor([&] { return !records.isEmpty(); }, 5000) && records.takeFirst().isEmpty();
    }

    void sendRaw(const QByteArray &data) { socket.sendTextMessage(QString::fromUtf8(data)); }

    static QByteArray invocation(const QString &target, const QJsonArray &arguments, const QString &id = {})
    {
        QJsonObject message{{"type", 1}, {"target", target}, {"arguments", arguments}};
        if (!id.isEmpty())
            message.insert("invocationId", id);
        return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\x1e';
    }

    // Invokes and waits for the completion; returns it.
    QJsonObject invoke(const QString &target, const QJsonArray &arguments)
    {
        // Ids count up from 1 per client, so each call waits for its own completion; type 3
        // records with other ids stay queued.
        const QString id = QString::number(++m_nextId);
        sendRaw(invocation(target, arguments, id));
        return waitFor([&](const QJsonObject &r) { return r.value("type").toInt() == 3 && r.value("invocationId").toString() == id; });
    }

    // Polls through QTest::qWaitFor, which runs the event loop so new records can arrive; the
    // first match is removed and returned, the others keep their order, and a timeout returns an
    // empty object.
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &test, int timeoutMs = 5000)
    {
        QJsonObject found;
        QTest::qWaitFor([&] {
            for (qsizetype i = 0; i < records.size(); ++i)
                if (test(records[i])) {
                    found = records.takeAt(i);
                    return true;
                }
            return false;
        }, timeoutMs);
        return found;
    }

    QJsonObject waitForEvent(const QString &target, int timeoutMs = 5000)
    {
        return waitFor([&](const QJsonObject &r) { return r.value("type").toInt() == 1 && r.value("target").toString() == target; }, timeoutMs);
    }

    // Looks without removing, unlike waitForEvent.
    bool hasEvent(const QString &target) const
    {
        for (const QJsonObject &r : records)
            if (r.value("type").toInt() == 1 && r.value("target").toString() == target)
                return true;
        return false;
    }

    QWebSocket socket;
    // Parsed records in arrival order, minus those taken by waitFor or the handshake.
    QList<QJsonObject> records;
    // Every raw message as received; never cleared.
    QList<QByteArray> frames;

private:
    ServiceHarness &m_harness;
    QByteArray m_buffer;
    int m_nextId = 0;
};

// The first argument of a hub event record, as an object.
inline QJsonObject eventArgument(const QJsonObject &record)
{
    return record.value("arguments").toArray().first().toObject();
}

} // namespace mirvane::devservice::testing
