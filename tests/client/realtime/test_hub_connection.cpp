/*
 * Unit tests that drive HubConnection against an in-process FakeHub: start through negotiate or a
 * direct socket, invocations and their completions, events split across frames, malformed input,
 * server close records, start failures, redirects, reconnects with fresh tokens, keep-alive
 * timeouts, and stopping or destroying the connection. Each test builds a FakeHub, a TokenSource
 * and a connection from optionsFor, and runs start() to completion with QCoro::waitFor. It then
 * checks what the hub saw (negotiate headers and URLs, socket URLs, the records the client sent)
 * against the connection's signals and state. Records are JSON ending in 0x1e; the tests use type
 * 1 for invocations, 3 for completions, 6 for pings and 7 for close.
 */
#include "client/realtime/hub_connection.h"
#include "support/fake_hub.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

using namespace mirvane;
using namespace std::chrono_literals;
using State = HubConnection::State;

namespace {

// Hands out "tok-1", "tok-2", ... and notes when each was asked for.
struct TokenSource {
    // Elapsed milliseconds at each factory call. Its size is the number of tokens handed out,
    // which tests use to count connection attempts, and the gaps between entries measure reconnect
    // delays.
    QList<qint64> calledAtMs;
    QElapsedTimer clock;
    // Each token is this prefix followed by the 1-based call count, so the first is "tok+1" and
    // the second "tok+2". Tests match Bearer headers and access_token query values against these
    // strings.
    QString prefix = QStringLiteral("tok+");

    // The clock starts at construction, so every entry in calledAtMs is relative to the moment the
    // source was made.
    TokenSource() { clock.start(); }
    // The returned lambda captures this, so the TokenSource must outlive every connection that
    // uses it. It never yields nullopt.
    std::function<QCoro::Task<std::optional<QString>>()> factory()
    {
        return [this]() -> QCoro::Task<std::optional<QString>> {
            // The time is appended before the token is built, so the number in the token equals
            // the new size of the list.
            calledAtMs.append(clock.elapsed());
            co_return prefix + QString::number(calledAtMs.size());
        };
    }
};

// Options shared by most tests: the fake hub's URL, the token factory, a 2 s handshake timeout and
// five short reconnect delays (0, 20, 40, 60, 80 ms), so reconnect tests finish quickly. Tests
// change single fields after calling this.
HubConnectionOptions optionsFor(const FakeHub &hub, TokenSource &tokens)
{
    HubConnectionOptions options;
    options.url = hub.url();
    options.accessTokenFactory = tokens.factory();
    options.handshakeTimeout = 2000ms;
    options.reconnectDelays = {0ms, 20ms, 40ms, 60ms, 80ms};
    return options;
}

// Builds a type-1 record with no invocationId, so the client treats it as a one-way event.
// argumentsJson is pasted in verbatim and must already be a JSON array.
QByteArray eventRecord(const QByteArray &target, const QByteArray &argumentsJson)
{
    return "{\"type\":1,\"target\":\"" + target + "\",\"arguments\":" + argumentsJson + "}\x1e";
}

// Returns the fully decoded value of a query item, or an empty string when the item is absent.
QString queryValue(const QUrl &url, const QString &name)
{
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

class TestHubConnection : public QObject {
    Q_OBJECT
private slots:
    // One token serves both the negotiate request and the socket: the Bearer header and the
    // access_token query both carry tok+1.
    void connectsThroughNegotiate()
    {
        FakeHub hub;
        QVERIFY(hub.listening());
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        QSignalSpy states(&connection, &HubConnection::stateChanged);
        // start() yields nullopt on success and a HubError on failure.
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        QCOMPARE(connection.state(), State::Connected);
        // Exactly two state changes happen, Connecting and then Connected. Only the first is
        // checked by value here.
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(0).at(0).value<State>(), State::Connecting);
        QCOMPARE(hub.negotiateAuthorizations, QList<QByteArray>{"Bearer tok+1"});
        QCOMPARE(hub.socketUrls.size(), 1);
        // The socket URL carries the connection id from the fake hub's negotiate reply.
        QCOMPARE(queryValue(hub.socketUrls[0], QStringLiteral("id")), QStringLiteral("conn+token"));
        QCOMPARE(queryValue(hub.socketUrls[0], QStringLiteral("access_token")), QStringLiteral("tok+1"));
        // A second start while connected is refused and changes nothing.
        QVERIFY(QCoro::waitFor(connection.start()).has_value());
        QCOMPARE(connection.state(), State::Connected);
    }

    void invokeCompletes_data()
    {
        // Text pasted after the quoted invocationId. For the "result" row the completion becomes
        // {"type":3,"invocationId":"<id>","result":{"pong":1}}.
        QTest::addColumn<QByteArray>("completionTail");  // after "invocationId"
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QJsonValue>("result");
        QTest::newRow("result") << QByteArray(",\"result\":{\"pong\":1}") << true
                                << QJsonValue(QJsonObject{{QStringLiteral("pong"), 1}});
        // A completion with neither result nor error still counts as success, and its result is
        // Undefined.
        QTest::newRow("no result") << QByteArray() << true << QJsonValue(QJsonValue::Undefined);
        // An error string becomes a HubError of kind Server that carries the same message.
        QTest::newRow("error") << QByteArray(",\"error\":\"Not a member of this server.\"") << false
                               << QJsonValue(QJsonValue::Undefined);
    }
    void invokeCompletes()
    {
        QFETCH(QByteArray, completionTail);
        QFETCH(bool, ok);
        QFETCH(QJsonValue, result);
        FakeHub hub;
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        // onRecord fires for each record the client sends. This handler answers only JoinServer.
        hub.onRecord = [&hub, &completionTail](const QJsonObject &record) {
            if (record.value(QStringLiteral("target")).toString() != QStringLiteral("JoinServer"))
                return;
            // A completion for an unknown id first: it must not complete the call.
            hub.sendText("{\"type\":3,\"invocationId\":\"999\",\"result\":0}\x1e");
            // Echoing the client's own invocationId is what lets this completion find the pending
            // call.
            hub.sendText("{\"type\":3,\"invocationId\":\"" + record.value(QStringLiteral("invocationId")).toString().toUtf8()
                         + "\"" + completionTail + "}\x1e");
        };
        const QJsonArray arguments{QStringLiteral("server-1")};
        const HubCallResult reply = QCoro::waitFor(connection.invoke(QStringLiteral("JoinServer"), arguments));
        QCOMPARE(reply.ok(), ok);
        QCOMPARE(reply.result, result);
        if (!ok) {
            QCOMPARE(reply.error->kind, HubError::Kind::Server);
            QCOMPARE(reply.error->message, QStringLiteral("Not a member of this server."));
        }
        // Only the invocation itself reached the hub's record list, and its arguments arrived
        // unchanged.
        QCOMPARE(hub.records.size(), 1);
        QCOMPARE(hub.records[0].value(QStringLiteral("arguments")).toArray(), arguments);
        QCOMPARE(connection.state(), State::Connected);
    }

    // Before start, invoke fails with NotConnected and send returns false. After start, send
    // delivers a record without an invocationId, so no answer is awaited.
    void callsNeedAConnection()
    {
        FakeHub hub;
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        const HubCallResult early = QCoro::waitFor(connection.invoke(QStringLiteral("Ping")));
        QCOMPARE(early.error->kind, HubError::Kind::NotConnected);
        QVERIFY(!connection.send(QStringLiteral("StartTyping"), {QStringLiteral("c")}));

        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        QVERIFY(connection.send(QStringLiteral("StartTyping"), {QStringLiteral("c")}));
        // Delivery is asynchronous, so the check polls until the record arrives.
        QTRY_COMPARE(hub.records.size(), 1);
        QCOMPARE(hub.records[0].value(QStringLiteral("target")).toString(), QStringLiteral("StartTyping"));
        QVERIFY(!hub.records[0].contains(QStringLiteral("invocationId")));
    }

    void eventsReachHandlers_data()
    {
        QTest::addColumn<QByteArray>("afterHandshake");
        QTest::addColumn<QList<QByteArray>>("messages");
        // Three events with distinct ids. Every framing below must yield m1, m2, m3 in order.
        const QByteArray a = eventRecord("NewMessage", "[{\"id\":\"m1\"}]");
        const QByteArray b = eventRecord("NewMessage", "[{\"id\":\"m2\"}]");
        const QByteArray c = eventRecord("NewMessage", "[{\"id\":\"m3\"}]");
        QTest::newRow("one record per message") << QByteArray() << QList<QByteArray>{a, b, c};
        QTest::newRow("several records in one message") << QByteArray() << QList<QByteArray>{a + b + c};
        // afterHandshake bytes travel in the same frame as the handshake reply. Records a and b
        // there must be dispatched and not dropped with the handshake.
        QTest::newRow("records batched with the handshake") << a + b << QList<QByteArray>{c};
        // Example: frame 1 is a plus the first 5 bytes of b, frame 2 the rest of b plus the first
        // 30 bytes of c, and frame 3 the rest of c. The parser has to keep partial records across
        // frames.
        QTest::newRow("records across messages") << QByteArray()
                                                 << QList<QByteArray>{a + b.left(5), b.mid(5) + c.left(30), c.mid(30)};
    }
    void eventsReachHandlers()
    {
        QFETCH(QByteArray, afterHandshake);
        QFETCH(QList<QByteArray>, messages);
        FakeHub hub;
        hub.afterHandshake = afterHandshake;
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        QStringList ids;
        connection.on(QStringLiteral("NewMessage"), [&ids](const QJsonArray &arguments) {
            ids.append(arguments.at(0).toObject().value(QStringLiteral("id")).toString());
        });
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        for (const QByteArray &message : messages)
            hub.sendText(message);
        QTRY_COMPARE(ids, (QStringList{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")}));
    }

    // Each cut from 1 to size-1 sends the record as two binary frames, so every split point is
    // tried once.
    void recordsSplitAtEveryByteBoundary()
    {
        FakeHub hub;
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        QList<QJsonArray> received;
        connection.on(QStringLiteral("MessageReactionUpdated"),
                      [&received](const QJsonArray &arguments) { received.append(arguments); });
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        const QByteArray record = eventRecord("MessageReactionUpdated", "[{\"channelId\":\"c\",\"messageId\":\"m\",\"reactions\":[]}]");
        for (qsizetype cut = 1; cut < record.size(); ++cut) {
            hub.sendBinary(record.left(cut));
            hub.sendBinary(record.mid(cut));
        }
        // Each split must produce exactly one event. A 100-byte record gives 99 splits and 99
        // events. The cast matches qsizetype to the int that QList reports.
        QTRY_COMPARE(received.size(), int(record.size() - 1));
        for (const QJsonArray &arguments : received)
            QCOMPARE(arguments.at(0).toObject().value(QStringLiteral("messageId")).toString(), QStringLiteral("m"));
        QCOMPARE(connection.state(), State::Connected);
    }

    void survivesMalformedRecords()
    {
        FakeHub hub;
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        int pings = 0;
        QList<QJsonArray> oddArguments;
        connection.on(QStringLiteral("Alive"), [&pings](const QJsonArray &) { ++pings; });
        connection.on(QStringLiteral("Odd"), [&oddArguments](const QJsonArray &arguments) { oddArguments.append(arguments); });
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        // Ten bad records sent together in one binary frame. None may close the connection or
        // reach a handler the wrong way.
        const QList<QByteArray> junk{
            "{\"type\":1,\"target\":",            // invalid JSON
            "[1,2,3]",                            // not an object
            "{\"target\":\"Alive\"}",             // no type
            "{\"type\":99}",                      // unknown type
            "{\"type\":2,\"invocationId\":\"1\",\"item\":1}",  // stream item
            "{\"type\":3,\"invocationId\":\"42\",\"result\":1}",  // completion nobody waits for
            "{\"type\":1,\"arguments\":[]}",      // invocation without target
            "{\"type\":1,\"target\":\"Unknown\",\"arguments\":[]}",
            "{\"type\":1,\"target\":\"Odd\",\"arguments\":5}",
            "\xff\xfe\xfd",
        };
        QByteArray batch;
        for (const QByteArray &record : junk)
            batch += record + '\x1e';
        hub.sendBinary(batch);
        // This Alive record goes in a separate frame after the junk. pings reaching exactly 1
        // shows that parsing went on past the junk and that the typeless Alive record called no
        // handler.
        hub.sendText(eventRecord("Alive", "[]"));
        QTRY_COMPARE(pings, 1);
        // The Odd record whose arguments are the number 5 reaches its handler once, as an empty
        // array.
        QCOMPARE(oddArguments, QList<QJsonArray>{QJsonArray()});
        QCOMPARE(connection.state(), State::Connected);
        // The hub waits for an answer to an invocation with an id: it gets an error, not silence.
        hub.sendText("{\"type\":1,\"invocationId\":\"7\",\"target\":\"Alive\",\"arguments\":[]}\x1e");
        // The client answers with a type-3 completion that carries id 7 and an error. The handler
        // still ran, so pings becomes 2.
        QTRY_COMPARE(hub.records.size(), 1);
        QCOMPARE(hub.records[0].value(QStringLiteral("type")).toInt(), 3);
        QCOMPARE(hub.records[0].value(QStringLiteral("invocationId")).toString(), QStringLiteral("7"));
        QVERIFY(hub.records[0].contains(QStringLiteral("error")));
        QCOMPARE(pings, 2);
        // The connection still works both ways.
        hub.onRecord = [&hub](const QJsonObject &record) {
            if (record.value(QStringLiteral("type")).toInt() == 1)
                hub.sendText("{\"type\":3,\"invocationId\":\"" + record.value(QStringLiteral("invocationId")).toString().toUtf8()
                             + "\",\"result\":true}\x1e");
        };
        QVERIFY(QCoro::waitFor(connection.invoke(QStringLiteral("Ping"))).ok());
    }

    void serverCloseMessage_data()
    {
        // A type-7 close record. Without allowReconnect the connection closes and passes the
        // server's error, wrapped, to closed. With allowReconnect it reconnects, and reconnecting
        // carries the error instead.
        QTest::addColumn<QByteArray>("closeRecord");
        QTest::addColumn<bool>("reconnects");
        QTest::addColumn<QString>("closedError");
        QTest::newRow("error, no reconnect") << QByteArray("{\"type\":7,\"error\":\"Hub shutting down\"}") << false
                                             << "The server closed the connection with an error: Hub shutting down";
        // A close with no error gives closed an empty string.
        QTest::newRow("no error") << QByteArray("{\"type\":7}") << false << "";
        QTest::newRow("error, reconnect allowed")
            << QByteArray("{\"type\":7,\"error\":\"Restarting\",\"allowReconnect\":true}") << true << "";
    }
    void serverCloseMessage()
    {
        QFETCH(QByteArray, closeRecord);
        QFETCH(bool, reconnects);
        QFETCH(QString, closedError);
        FakeHub hub;
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        QSignalSpy closed(&connection, &HubConnection::closed);
        QSignalSpy reconnecting(&connection, &HubConnection::reconnecting);
        QSignalSpy reconnected(&connection, &HubConnection::reconnected);
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        hub.sendText(closeRecord + '\x1e');
        if (reconnects) {
            QTRY_COMPARE(reconnected.size(), 1);
            QCOMPARE(reconnecting.size(), 1);
            QVERIFY(reconnecting.at(0).at(0).toString().contains(QStringLiteral("Restarting")));
            // The start and the reconnect each fetch a fresh token.
            QCOMPARE(tokens.calledAtMs.size(), 2);
            QCOMPARE(hub.socketCount(), 2);
            QCOMPARE(connection.state(), State::Connected);
            QCOMPARE(closed.size(), 0);
        } else {
            QTRY_COMPARE(closed.size(), 1);
            QCOMPARE(closed.at(0).at(0).toString(), closedError);
            QCOMPARE(reconnecting.size(), 0);
            QCOMPARE(connection.state(), State::Disconnected);
            // Waiting 50 ms shows that no late reconnect opens a second socket.
            QTest::qWait(50);
            QCOMPARE(hub.socketCount(), 1);
        }
    }

    void startFails_data()
    {
        // Each row breaks one stage of start (the negotiate status, the WebSocket upgrade or the
        // handshake reply) and names the HubError kind and a fragment of its message.
        QTest::addColumn<FakeHub::Negotiate>("negotiate");
        QTest::addColumn<FakeHub::Handshake>("handshake");
        QTest::addColumn<bool>("refuseUpgrade");
        QTest::addColumn<HubError::Kind>("kind");
        QTest::addColumn<QString>("text");
        using N = FakeHub::Negotiate;
        using H = FakeHub::Handshake;
        using K = HubError::Kind;
        QTest::newRow("negotiate 401") << N::Unauthorized << H::Accept << false << K::Unauthorized << "Status code '401'";
        QTest::newRow("negotiate 503") << N::Broken << H::Accept << false << K::Transport << "Status code '503'";
        QTest::newRow("upgrade 401") << N::Ok << H::Accept << true << K::Unauthorized << "Unauthorized";
        QTest::newRow("handshake refused") << N::Ok << H::Refuse << false << K::Handshake << "is not available";
        // The handshake is never answered. The 300 ms timeout set below turns this into a
        // Handshake error.
        QTest::newRow("handshake never answered") << N::Ok << H::Never << false << K::Handshake << "in time";
        // A hang-up during the handshake is a Transport error, not a Handshake error.
        QTest::newRow("hang-up during handshake") << N::Ok << H::Hangup << false << K::Transport << "WebSocket";
    }
    void startFails()
    {
        QFETCH(FakeHub::Negotiate, negotiate);
        QFETCH(FakeHub::Handshake, handshake);
        QFETCH(bool, refuseUpgrade);
        QFETCH(HubError::Kind, kind);
        QFETCH(QString, text);
        FakeHub hub;
        hub.negotiate = negotiate;
        hub.handshake = handshake;
        hub.refuseUpgrade = refuseUpgrade;
        TokenSource tokens;
        HubConnectionOptions options = optionsFor(hub, tokens);
        // The short timeout keeps the never-answered row brief.
        options.handshakeTimeout = 300ms;
        HubConnection connection(options);
        QSignalSpy closed(&connection, &HubConnection::closed);
        const std::optional<HubError> failure = QCoro::waitFor(connection.start());
        QVERIFY(failure);
        QCOMPARE(failure->kind, kind);
        QVERIFY2(failure->message.contains(text), qPrintable(failure->message));
        // Unauthorized failures also say "Unauthorized", even when the row's text is a status
        // code.
        if (kind == HubError::Kind::Unauthorized)
            QVERIFY(failure->message.contains(QStringLiteral("Unauthorized")));
        QCOMPARE(connection.state(), State::Disconnected);
        // The first connection is not retried, and no close follows a failed start.
        QTest::qWait(50);
        // A single token means no second attempt was made.
        QCOMPARE(tokens.calledAtMs.size(), 1);
        QCOMPARE(closed.size(), 0);
    }

    void directFallback_data()
    {
        // When negotiate returns 404 or offers no WebSockets, directFallback lets the client go
        // straight to the socket. With the fallback off, start fails.
        QTest::addColumn<FakeHub::Negotiate>("negotiate");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("connects");
        QTest::newRow("negotiate 404") << FakeHub::Negotiate::NotFound << true << true;
        QTest::newRow("no WebSockets offered") << FakeHub::Negotiate::NoWebSockets << true << true;
        QTest::newRow("no WebSockets, fallback off") << FakeHub::Negotiate::NoWebSockets << false << false;
        QTest::newRow("negotiate 404, fallback off") << FakeHub::Negotiate::NotFound << false << false;
    }
    void directFallback()
    {
        QFETCH(FakeHub::Negotiate, negotiate);
        QFETCH(bool, fallback);
        QFETCH(bool, connects);
        FakeHub hub;
        hub.negotiate = negotiate;
        TokenSource tokens;
        HubConnectionOptions options = optionsFor(hub, tokens);
        options.directFallback = fallback;
        HubConnection connection(options);
        const std::optional<HubError> failure = QCoro::waitFor(connection.start());
        QCOMPARE(!failure.has_value(), connects);
        if (!connects)
            return;
        QCOMPARE(hub.socketUrls.size(), 1);
        // A direct connection has no negotiated connection id, so the socket URL has no id item.
        QVERIFY(!QUrlQuery(hub.socketUrls[0]).hasQueryItem(QStringLiteral("id")));
        QCOMPARE(queryValue(hub.socketUrls[0], QStringLiteral("access_token")), QStringLiteral("tok+1"));
    }

    // The redirect reply sends the client to negotiate again with the redirect's own token,
    // "redirected". The redirect's query (tenant=7) is kept for the socket, and the factory is
    // called only once.
    void followsNegotiateRedirect()
    {
        FakeHub hub;
        hub.negotiate = FakeHub::Negotiate::Redirect;
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        QCOMPARE(hub.negotiateAuthorizations, (QList<QByteArray>{"Bearer tok+1", "Bearer redirected"}));
        QCOMPARE(queryValue(hub.negotiateUrls[1], QStringLiteral("tenant")), QStringLiteral("7"));
        // negotiateVersion=1 is also added to the redirected negotiate request.
        QCOMPARE(queryValue(hub.negotiateUrls[1], QStringLiteral("negotiateVersion")), QStringLiteral("1"));
        QCOMPARE(queryValue(hub.socketUrls[0], QStringLiteral("tenant")), QStringLiteral("7"));
        QCOMPARE(queryValue(hub.socketUrls[0], QStringLiteral("access_token")), QStringLiteral("redirected"));
        QCOMPARE(tokens.calledAtMs.size(), 1);
    }

    // A redirect to another origin without a token of its own would hand it ours.
    void refusesRedirectCarryingTokenElsewhere()
    {
        // redirectTo points at a second hub and gives no token. Start must fail before any request
        // reaches that hub.
        FakeHub hub;
        FakeHub elsewhere;
        hub.negotiate = FakeHub::Negotiate::Redirect;
        hub.redirectTo = QJsonObject{{QStringLiteral("url"), elsewhere.url().toString()}};
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        const std::optional<HubError> failure = QCoro::waitFor(connection.start());
        QVERIFY(failure.has_value());
        QCOMPARE(hub.negotiateAuthorizations, QList<QByteArray>{"Bearer tok+1"});
        QVERIFY(elsewhere.negotiateAuthorizations.isEmpty());
        QVERIFY(elsewhere.socketUrls.isEmpty());
    }

    // With skipNegotiation the client opens the socket at once and still puts the token in the
    // query.
    void skipsNegotiation()
    {
        FakeHub hub;
        TokenSource tokens;
        HubConnectionOptions options = optionsFor(hub, tokens);
        options.skipNegotiation = true;
        HubConnection connection(options);
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        QVERIFY(hub.negotiateAuthorizations.isEmpty());
        QCOMPARE(queryValue(hub.socketUrls[0], QStringLiteral("access_token")), QStringLiteral("tok+1"));
    }

    // drop cuts the socket. The client negotiates again with a second token, tok+2, and emits
    // reconnecting and reconnected once each.
    void droppedConnectionReconnectsWithAFreshToken()
    {
        FakeHub hub;
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        QSignalSpy reconnecting(&connection, &HubConnection::reconnecting);
        QSignalSpy reconnected(&connection, &HubConnection::reconnected);
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        int events = 0;
        // This handler is registered after start and before the drop, and must still fire once the
        // reconnect is done.
        connection.on(QStringLiteral("NewMessage"), [&events](const QJsonArray &) { ++events; });
        hub.drop();
        QTRY_COMPARE(reconnected.size(), 1);
        QCOMPARE(reconnecting.size(), 1);
        QCOMPARE(connection.state(), State::Connected);
        QCOMPARE(tokens.calledAtMs.size(), 2);
        QCOMPARE(hub.negotiateAuthorizations.last(), QByteArray("Bearer tok+2"));
        QCOMPARE(queryValue(hub.socketUrls.last(), QStringLiteral("access_token")), QStringLiteral("tok+2"));
        // Handlers stay attached across the reconnect.
        hub.sendText(eventRecord("NewMessage", "[{}]"));
        QTRY_COMPARE(events, 1);
    }

    void reconnectGivesUpAfterTheDelayList()
    {
        FakeHub hub;
        TokenSource tokens;
        HubConnectionOptions options = optionsFor(hub, tokens);
        HubConnection connection(options);
        QSignalSpy states(&connection, &HubConnection::stateChanged);
        QSignalSpy closed(&connection, &HubConnection::closed);
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        // Records are ignored, so the Ping stays unanswered until the drop fails it with a
        // Transport error.
        hub.onRecord = [](const QJsonObject &) {};
        auto pending = connection.invoke(QStringLiteral("Ping"));
        QTRY_COMPARE(hub.records.size(), 1);
        // With negotiate answering 503, every reconnect attempt fails. Once all five delays are
        // used up, closed reports the 503.
        hub.negotiate = FakeHub::Negotiate::Broken;
        hub.drop();
        const HubCallResult lost = QCoro::waitFor(pending);
        QCOMPARE(lost.error->kind, HubError::Kind::Transport);
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(closed.at(0).at(0).toString().contains(QStringLiteral("503")));
        QCOMPARE(connection.state(), State::Disconnected);
        // One token for the start, one for each of the five attempts, each after its delay.
        QCOMPARE(tokens.calledAtMs.size(), 1 + options.reconnectDelays.size());
        // calledAtMs[i] is attempt i, and delays[i] separates attempts i and i+1. The loop starts
        // at 1 because the first gap also holds the time spent connected. With the 10% margin, 20
        // ms allows 18 ms and 80 ms allows 72 ms.
        for (qsizetype i = 1; i < options.reconnectDelays.size(); ++i) {
            const qint64 gap = tokens.calledAtMs[i + 1] - tokens.calledAtMs[i];
            QVERIFY2(gap >= options.reconnectDelays[i].count() * 9 / 10, qPrintable(QString::number(gap)));
        }
        QList<State> seen;
        for (const auto &args : states)
            seen.append(args.at(0).value<State>());
        // Reconnecting is entered once for the whole series, not once per attempt.
        QCOMPARE(seen, (QList<State>{State::Connecting, State::Connected, State::Reconnecting, State::Disconnected}));
        // After giving up, no further attempt is made within 100 ms.
        QTest::qWait(100);
        QCOMPARE(tokens.calledAtMs.size(), 1 + options.reconnectDelays.size());
    }

    void keepAliveAndServerTimeout()
    {
        FakeHub hub;
        TokenSource tokens;
        HubConnectionOptions options = optionsFor(hub, tokens);
        // Pings go out every 30 ms. With nothing coming back for 400 ms the server timeout fires.
        // The empty delay list means the loss leads straight to closed.
        options.keepAliveInterval = 30ms;
        options.serverTimeout = 400ms;
        options.reconnectDelays = {};
        HubConnection connection(options);
        QSignalSpy closed(&connection, &HubConnection::closed);
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        // At least two records arrive and all are type 6, so the client sends nothing but pings
        // unprompted.
        QTRY_VERIFY(hub.records.size() >= 2);
        for (const QJsonObject &record : hub.records)
            QCOMPARE(record.value(QStringLiteral("type")).toInt(), 6);
        // The fake hub never pings back.
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(closed.at(0).at(0).toString().contains(QStringLiteral("Server timeout")));
    }

    void stopEndsCallsAndReconnects()
    {
        FakeHub hub;
        TokenSource tokens;
        HubConnectionOptions options = optionsFor(hub, tokens);
        // The 5000 ms second delay keeps the client in Reconnecting after its first failed
        // attempt, long enough to stop it there.
        options.reconnectDelays = {0ms, 5000ms};
        HubConnection connection(options);
        QSignalSpy closed(&connection, &HubConnection::closed);
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        auto pending = connection.invoke(QStringLiteral("Ping"));
        QTRY_COMPARE(hub.records.size(), 1);
        QCoro::waitFor(connection.stop());
        // stop() fails the pending call with Stopped and emits closed once with an empty error.
        QCOMPARE(QCoro::waitFor(pending).error->kind, HubError::Kind::Stopped);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.at(0).at(0).toString(), QString());
        QCOMPARE(connection.state(), State::Disconnected);
        // The hub is told, then the socket closes.
        QTRY_COMPARE(hub.records.size(), 2);
        QCOMPARE(hub.records[1].value(QStringLiteral("type")).toInt(), 7);
        QTRY_COMPARE(hub.client()->state(), QAbstractSocket::UnconnectedState);

        // Stopping during the reconnect delays ends them.
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        hub.negotiate = FakeHub::Negotiate::Broken;
        hub.drop();
        // Three tokens: the first start, the second start, and the first reconnect attempt after
        // its 0 ms delay.
        QTRY_COMPARE(tokens.calledAtMs.size(), 3);
        QCOMPARE(connection.state(), State::Reconnecting);
        QCoro::waitFor(connection.stop());
        QCOMPARE(closed.size(), 2);
        QCOMPARE(connection.state(), State::Disconnected);
        // A stop while stopped does nothing.
        QCoro::waitFor(connection.stop());
        QCOMPARE(closed.size(), 2);
    }

    void stopFromAHandlerEndsTheBatch()
    {
        FakeHub hub;
        TokenSource tokens;
        HubConnection connection(optionsFor(hub, tokens));
        int calls = 0;
        // The handler calls stop() without awaiting it, during dispatch of a three-record frame.
        connection.on(QStringLiteral("NewMessage"), [&](const QJsonArray &) {
            ++calls;
            connection.stop();
        });
        QCOMPARE(QCoro::waitFor(connection.start()), std::nullopt);
        const QByteArray record = eventRecord("NewMessage", "[]");
        hub.sendText(record + record + record);
        QTRY_COMPARE(connection.state(), State::Disconnected);
        QTest::qWait(20);
        // After the stop, the other two records in the same frame reach no handler.
        QCOMPARE(calls, 1);
    }

    void destroyedWhileCallsWait()
    {
        FakeHub hub;
        TokenSource tokens;
        // Created on the heap so it can be deleted while its call is still waiting.
        auto *connection = new HubConnection(optionsFor(hub, tokens));
        QCOMPARE(QCoro::waitFor(connection->start()), std::nullopt);
        auto pending = connection->invoke(QStringLiteral("Ping"));
        auto starting = [&]() {
            // A second connection destroyed in the middle of its start.
            auto *other = new HubConnection(optionsFor(hub, tokens));
            // The task outlives the object. After the delete it must end with Stopped and not
            // touch the freed connection.
            auto task = other->start();
            delete other;
            return task;
        }();
        delete connection;
        QCOMPARE(QCoro::waitFor(pending).error->kind, HubError::Kind::Stopped);
        // Both tasks complete after their connections are gone: the waiting call and the
        // interrupted start each end with Stopped.
        QCOMPARE(QCoro::waitFor(starting)->kind, HubError::Kind::Stopped);
    }
};

// Runs the tests with a core event loop and no GUI, which the sockets and QCoro::waitFor rely on.
QTEST_GUILESS_MAIN(TestHubConnection)
#include "test_hub_connection.moc"
