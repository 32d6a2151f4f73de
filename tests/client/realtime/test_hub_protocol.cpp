/*
 * Unit tests for the hub wire layer. They cover the reader that cuts a byte stream into
 * separator-terminated records, parsing one record into a typed hub message, encoding invocations,
 * the handshake request and reply, negotiate-reply parsing, the rule for following a negotiate
 * redirect, and the negotiate and socket addresses built from a hub address. Each slot calls free
 * functions or a fresh reader with literal inputs and compares the result with literal
 * expectations, so no network or event loop is involved. Data-driven slots pair a _data method
 * that builds rows with the slot of the same name, which reads them through QFETCH.
 */
#include "client/realtime/hub_protocol.h"
#include "client/realtime/negotiation.h"

#include <QTest>

using namespace mirvane;

namespace {

// Calls next() until it yields nothing and converts each record to QByteArray so whole lists can
// be compared; an incomplete tail stays buffered in the reader.
QList<QByteArray> drain(hub::RecordReader &reader)
{
    QList<QByteArray> records;
    while (const auto record = reader.next())
        records.append(record->toByteArray());
    return records;
}

} // namespace

// QTest runs the private slots in declaration order, and each _data method runs before its slot.
class TestHubProtocol : public QObject {
    Q_OBJECT
private slots:
    // Feeds the same stream split at every cut from 0 to its full length, then one byte at a time,
    // and expects the same two records every time. This shows that a record, or a multi-byte UTF-8
    // character, spanning two appends is joined again, and that the empty record between two
    // separators is dropped rather than returned.
    void recordsSplitAtEveryByteBoundary()
    {
        // Multi-byte UTF-8 inside, an empty record and a partial record at the end.
        const QByteArray first = QStringLiteral("{\"type\":1,\"target\":\"NewMessage\",\"arguments\":[{\"content\":\"çay ☕\"}]}").toUtf8();
        const QByteArray second = "{\"type\":6}";
        // Layout: first, separator, separator (an empty record), second, separator, then an
        // unterminated record.
        const QByteArray stream = first + '\x1e' + '\x1e' + second + '\x1e' + "{\"type\":3,";
        const QList<QByteArray> expected{first, second};
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            hub::RecordReader reader;
            QList<QByteArray> records;
            reader.append(stream.left(cut));
            records += drain(reader);
            reader.append(stream.mid(cut));
            records += drain(reader);
            QCOMPARE(records, expected);
            // The unterminated tail {"type":3, is 1+1+4+1+1+1+1 = 10 bytes and must stay buffered
            // after both halves, whatever the cut.
            QCOMPARE(reader.pendingBytes(), qsizetype(10));
        }
        // Byte-by-byte feeding with a drain after every byte is the finest split possible.
        hub::RecordReader bytewise;
        QList<QByteArray> records;
        for (char byte : stream) {
            bytewise.append(QByteArray(1, byte));
            records += drain(bytewise);
        }
        QCOMPARE(records, expected);
    }

    // A reader capped at 8 bytes holds exactly 8 without flagging overflow. The ninth byte without
    // a separator sets overflowed() and next() yields nothing. Once separators arrive, draining
    // yields two records and the flag is clear again.
    void oversizedRecordIsReported()
    {
        hub::RecordReader reader(8);
        reader.append("12345678");
        QVERIFY(!reader.overflowed());
        reader.append("9");
        QVERIFY(!reader.next());
        QVERIFY(reader.overflowed());
        reader.append("\x1e{}\x1e");
        QCOMPARE(drain(reader).size(), 2);
        QVERIFY(!reader.overflowed());
    }

    // A type of 0 in a row means parseMessage must return no message. Any whole-number type, even
    // the unknown 42, is kept. A type given as text, a fraction or a number beyond int range is
    // rejected, as are a missing type, a top-level array, bad JSON and bytes that are not UTF-8.
    void parseMessage_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("type");  // 0: not a hub message
        QTest::newRow("invocation") << QByteArray("{\"type\":1,\"target\":\"A\",\"arguments\":[1]}") << 1;
        QTest::newRow("completion") << QByteArray("{\"type\":3,\"invocationId\":\"1\",\"result\":2}") << 3;
        QTest::newRow("ping") << QByteArray("{\"type\":6}") << 6;
        QTest::newRow("close") << QByteArray("{\"type\":7,\"error\":\"x\",\"allowReconnect\":true}") << 7;
        QTest::newRow("unknown type kept") << QByteArray("{\"type\":42}") << 42;
        QTest::newRow("invalid json") << QByteArray("{\"type\":1,") << 0;
        QTest::newRow("array") << QByteArray("[1,2]") << 0;
        QTest::newRow("no type") << QByteArray("{\"target\":\"A\"}") << 0;
        QTest::newRow("type as text") << QByteArray("{\"type\":\"1\"}") << 0;
        QTest::newRow("fractional type") << QByteArray("{\"type\":1.5}") << 0;
        // 1e300 is a whole number in JSON but is far beyond int range, so it is rejected rather
        // than converted.
        QTest::newRow("huge type") << QByteArray("{\"type\":1e300}") << 0;
        QTest::newRow("not utf-8") << QByteArray("{\"type\":1,\"target\":\"\xff\xfe\"}") << 0;
    }
    void parseMessage()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, type);
        const auto message = hub::parseMessage(record);
        // A missing message maps to 0, so one int column covers both outcomes.
        QCOMPARE(message ? message->type : 0, type);
    }

    // Encodes an invocation and checks that the frame holds exactly one separator, at the end. It
    // then strips the separator, parses the record back and compares target, arguments and id with
    // what went in.
    void messageRoundTrip()
    {
        const QJsonArray arguments{QStringLiteral("a"), 2, QJsonObject{{QStringLiteral("k"), true}}};
        const QByteArray bytes = hub::encode(hub::makeInvocation(QStringLiteral("JoinServer"), arguments, QStringLiteral("7")));
        QVERIFY(bytes.endsWith('\x1e'));
        QCOMPARE(bytes.count('\x1e'), 1);
        // chopped(1) drops the trailing separator, because parseMessage takes one record without
        // it.
        const auto message = hub::parseMessage(QByteArrayView(bytes).chopped(1));
        QVERIFY(message);
        QCOMPARE(message->type, int(hub::InvocationMessage));
        QCOMPARE(hub::target(message->record), QStringLiteral("JoinServer"));
        QCOMPARE(hub::arguments(message->record), arguments);
        QCOMPARE(hub::invocationId(message->record), QStringLiteral("7"));
        // Without an id the hub sends no completion; the member must be absent, not empty.
        QVERIFY(!hub::makeInvocation(QStringLiteral("StartTyping"), {}).contains(QStringLiteral("invocationId")));
    }

    // A handshake reply is accepted when it is a JSON object without an error member, even {} or
    // one holding only minorVersion. An object with a type member is a hub message arriving in
    // place of the reply and is refused.
    void handshakeResponse_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("minor version") << QByteArray("{\"minorVersion\":1}") << true;
        QTest::newRow("error") << QByteArray("{\"error\":\"Requested protocol 'json' is not available.\"}") << false;
        QTest::newRow("hub message instead") << QByteArray("{\"type\":6}") << false;
        QTest::newRow("invalid json") << QByteArray("{") << false;
        QTest::newRow("not an object") << QByteArray("[]") << false;
    }
    void handshakeResponse()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, accepted);
        // handshakeFailure returns empty on acceptance and otherwise a reason; for error replies
        // the reason carries the hub's own text.
        const auto failure = hub::handshakeFailure(record);
        QCOMPARE(!failure.has_value(), accepted);
        if (record.contains("error"))
            QVERIFY(failure->contains(QStringLiteral("not available")));
        // The request is fixed: JSON protocol version 1, ended by the separator like any record.
        QCOMPARE(hub::handshakeRequest(), QByteArray("{\"protocol\":\"json\",\"version\":1}\x1e"));
    }

    // The token comes from connectionToken when negotiateVersion is 1 and from connectionId when
    // the version is absent. webSockets is true only when a WebSockets transport lists the Text
    // format. A url member is read as a redirect together with its accessToken, and an error
    // member is passed through in a valid reply. Bodies that are not JSON, or that redirect to a
    // file URL, make the whole reply invalid.
    void negotiateReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("connectionToken");
        QTest::addColumn<bool>("webSockets");
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QString>("error");
        QTest::newRow("version 1")
            << QByteArray("{\"negotiateVersion\":1,\"connectionId\":\"pub\",\"connectionToken\":\"secret\","
                          "\"availableTransports\":[{\"transport\":\"WebSockets\",\"transferFormats\":[\"Text\",\"Binary\"]}]}")
            << true << "secret" << true << "" << "";
        QTest::newRow("version 0 uses the id")
            << QByteArray("{\"connectionId\":\"pub\",\"availableTransports\":[{\"transport\":\"WebSockets\",\"transferFormats\":[\"Text\"]}]}")
            << true << "pub" << true << "" << "";
        QTest::newRow("binary only")
            << QByteArray("{\"negotiateVersion\":1,\"connectionToken\":\"t\",\"availableTransports\":[{\"transport\":\"WebSockets\",\"transferFormats\":[\"Binary\"]}]}")
            << true << "t" << false << "" << "";
        QTest::newRow("long polling only")
            << QByteArray("{\"negotiateVersion\":1,\"connectionToken\":\"t\",\"availableTransports\":[{\"transport\":\"LongPolling\",\"transferFormats\":[\"Text\"]}]}")
            << true << "t" << false << "" << "";
        QTest::newRow("transports not a list")
            << QByteArray("{\"negotiateVersion\":1,\"connectionToken\":\"t\",\"availableTransports\":\"WebSockets\"}")
            << true << "t" << false << "" << "";
        QTest::newRow("redirect") << QByteArray("{\"url\":\"https://hub.example.org/client/?hub=chat\",\"accessToken\":\"r\"}")
                                  << true << "" << false << "https://hub.example.org/client/?hub=chat" << "";
        // A redirect to a non-http scheme invalidates the reply itself instead of being reported
        // as an error member.
        QTest::newRow("redirect to another scheme") << QByteArray("{\"url\":\"file:///etc/passwd\"}")
                                                    << false << "" << false << "" << "";
        QTest::newRow("error") << QByteArray("{\"error\":\"Hub not found\"}") << true << "" << false << "" << "Hub not found";
        QTest::newRow("invalid json") << QByteArray("<html>") << false << "" << false << "" << "";
    }
    void negotiateReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(QString, connectionToken);
        QFETCH(bool, webSockets);
        QFETCH(QString, redirect);
        QFETCH(QString, error);
        const auto reply = hub::parseNegotiateReply(body);
        // For rejected bodies nothing else is checked; for valid ones, unset optionals compare as
        // empty strings so one row layout fits every case.
        QCOMPARE(reply.has_value(), valid);
        if (!reply)
            return;
        QCOMPARE(reply->connectionToken, connectionToken);
        QCOMPARE(reply->webSockets, webSockets);
        QCOMPARE(reply->redirectUrl.value_or(QUrl()).toString(), redirect);
        QCOMPARE(reply->error.value_or(QString()), error);
        if (!redirect.isEmpty())
            QCOMPARE(reply->redirectAccessToken.value_or(QString()), QStringLiteral("r"));
    }

    // A redirect never leaves https and never takes our token to another origin.
    void negotiateRedirectRule_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("ownToken");
        QTest::addColumn<bool>("followed");
        // Host comparison ignores case, and an explicit 443 counts as the default port. Another
        // host or port is followed only with a token of its own. Moving from https to http is
        // never followed. Plain http is followed only when the source is already http and the
        // origin is unchanged.
        const QString hub = QStringLiteral("https://chat.example.com/hubs/chat");
        QTest::newRow("same origin, new path") << hub << "https://chat.example.com/other/?hub=chat" << false << true;
        QTest::newRow("same origin, explicit default port") << hub << "https://CHAT.example.com:443/x" << false << true;
        QTest::newRow("another host with its own token") << hub << "https://hub.example.org/client/" << true << true;
        QTest::newRow("another host, our token") << hub << "https://hub.example.org/client/" << false << false;
        QTest::newRow("another port, our token") << hub << "https://chat.example.com:8443/x" << false << false;
        QTest::newRow("down to http, same host") << hub << "http://chat.example.com/hubs/chat" << false << false;
        QTest::newRow("down to http with its own token") << hub << "http://hub.example.org/client/" << true << false;
        QTest::newRow("local http, same origin") << "http://127.0.0.1:5000/hubs/chat" << "http://127.0.0.1:5000/h" << false << true;
        QTest::newRow("local http, another host") << "http://127.0.0.1:5000/hubs/chat" << "http://localhost:5000/h" << false << false;
        QTest::newRow("http up to https elsewhere, our token") << "http://127.0.0.1:5000/h" << "https://127.0.0.1/h" << false << false;
    }
    void negotiateRedirectRule()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, ownToken);
        QFETCH(bool, followed);
        // Only the redirect fields are set. redirectRefusal returns a reason when the redirect
        // must not be followed, and empty when it may.
        hub::NegotiateReply redirect;
        redirect.redirectUrl = QUrl(to);
        if (ownToken)
            redirect.redirectAccessToken = QStringLiteral("r");
        QCOMPARE(!hub::redirectRefusal(QUrl(from), redirect).has_value(), followed);
    }

    // The negotiate address appends negotiate to the path and negotiateVersion=1 after any
    // existing query. The socket address swaps http/https for ws/wss, keeps any existing query and
    // adds id and access_token only when non-empty, with +, / and = percent-encoded.
    void addresses_data()
    {
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QString>("connectionToken");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("negotiate");
        QTest::addColumn<QString>("webSocket");
        QTest::newRow("https")
            << "https://api.example.org/hubs/chat" << "abc" << "tok"
            << "https://api.example.org/hubs/chat/negotiate?negotiateVersion=1"
            << "wss://api.example.org/hubs/chat?id=abc&access_token=tok";
        QTest::newRow("http, token needing escapes")
            << "http://127.0.0.1:5080/hubs/chat" << "a+b/c=" << "x.y+z/w=="
            << "http://127.0.0.1:5080/hubs/chat/negotiate?negotiateVersion=1"
            << "ws://127.0.0.1:5080/hubs/chat?id=a%2Bb%2Fc%3D&access_token=x.y%2Bz%2Fw%3D%3D";
        QTest::newRow("existing query and trailing slash, no token")
            << "https://hub.example.org/client/?hub=chat" << "" << ""
            << "https://hub.example.org/client/negotiate?hub=chat&negotiateVersion=1"
            << "wss://hub.example.org/client/?hub=chat";
    }
    void addresses()
    {
        QFETCH(QString, hub);
        QFETCH(QString, connectionToken);
        QFETCH(QString, token);
        QFETCH(QString, negotiate);
        QFETCH(QString, webSocket);
        QCOMPARE(hub::negotiateUrl(QUrl(hub)).toString(QUrl::FullyEncoded), negotiate);
        const QUrl url = hub::webSocketUrl(QUrl(hub), connectionToken, token);
        QCOMPARE(url.toString(QUrl::FullyEncoded), webSocket);
        // The redacted form must carry no query, since the socket address holds the connection id
        // and the access token there.
        QVERIFY(!hub::redactedUrl(url).contains(QLatin1Char('?')));
    }
};

// Runs the slots without a GUI application object; the moc include supplies meta-object code for
// the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestHubProtocol)
#include "test_hub_protocol.moc"
