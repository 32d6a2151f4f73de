/*
 * Tests handing links from a second launch to a running instance over a local socket named by a
 * file path. LinkReceiver listens on the name and emits linksReceived with the list.
 * forwardLinksToRunningInstance connects, sends the links and returns whether a receiver took
 * them. Because the forwarder blocks, it runs on another thread while the test spins its event
 * loop so the receiver can answer. Further cases cover name conflicts, a leftover socket file,
 * malformed input, and DeepLinkService raising the deep-link event.
 */
#include "client/host/host_protocol.h"
#include "host/bridge/host_event_bus.h"
#include "host/links/deep_link_service.h"
#include "host/links/link_forwarding.h"

#include <QJsonArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace mirvane;

namespace {

// The second launch blocks while it forwards, so it runs beside the test's event loop.
std::future<bool> forwardInBackground(QStringList links, QString name)
{
    // The lambda captures by value, so the thread works on its own copies of the list and the
    // name.
    return std::async(std::launch::async, [links, name] { return forwardLinksToRunningInstance(links, name); });
}

// Polls for up to about five seconds (500 rounds of 10 ms), processing events between checks so
// the receiver on this thread can accept. Returns whether the result is ready without consuming
// it.
bool waitFor(std::future<bool> &result)
{
    for (int i = 0; i < 500 && result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i)
        QTest::qWait(10);
    return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
}

} // namespace

class TestLinkForwarding : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString name(const char *leaf) const { return m_dir.filePath(QLatin1String(leaf)); }

private slots:
    void runningInstanceReceivesForwardedLinks()
    {
        LinkReceiver receiver;
        QVERIFY(receiver.listen(name("a")));
        QSignalSpy spy(&receiver, &LinkReceiver::linksReceived);
        const QStringList links{QStringLiteral("mirvane://invite/abc"), QStringLiteral("mirvane://auth?code=x&invite=y")};
        auto forwarded = forwardInBackground(links, name("a"));
        QVERIFY(waitFor(forwarded));
        // true means a running instance accepted the links.
        QVERIFY(forwarded.get());
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toStringList(), links);
    }

    void nobodyListeningMeansStartNormally()
    {
        auto forwarded = forwardInBackground({QStringLiteral("mirvane://invite/abc")}, name("nobody"));
        QVERIFY(waitFor(forwarded));
        // With nothing listening at that path, forwarding reports false rather than blocking or
        // failing the launch.
        QVERIFY(!forwarded.get());
    }

    void secondInstanceDoesNotTakeOverALiveName()
    {
        LinkReceiver first;
        QVERIFY(first.listen(name("b")));
        LinkReceiver second;
        // A receiver still listening keeps its name, so a second listen on it fails instead of
        // replacing it.
        QVERIFY(!second.listen(name("b")));
    }

    void staleNameIsTakenOver()
    {
        // A crashed instance leaves its socket file behind, with nobody accepting on it.
        const QByteArray path = QFile::encodeName(name("c"));
        // bind creates the socket file, and closing without ever calling listen leaves a file that
        // nobody accepts on. strncpy copies at most sun_path minus one byte, and the
        // zero-initialized address supplies the terminator.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(name("c")));
        LinkReceiver receiver;
        QVERIFY(receiver.listen(name("c")));
    }

    void garbageAndOversizedMessagesAreDropped()
    {
        LinkReceiver receiver;
        QVERIFY(receiver.listen(name("d")));
        QSignalSpy spy(&receiver, &LinkReceiver::linksReceived);
        // The three messages are text that is not JSON, a JSON object of the wrong shape, and one
        // longer than maxMessageBytes. None of them may produce a linksReceived emission.
        for (const QByteArray &message : {QByteArray("not json\n"), QByteArray("{\"a\":1}\n"),
                                          QByteArray(LinkReceiver::maxMessageBytes + 10, 'x')}) {
            QLocalSocket socket;
            socket.connectToServer(name("d"));
            QVERIFY(socket.waitForConnected(1000));
            socket.write(message);
            socket.flush();
            // Each socket is destroyed at the end of its round, so the wait gives the receiver
            // time to read the message first.
            QTest::qWait(50);
        }
        QCOMPARE(spy.size(), 0);
    }

    void openedLinksBecomeTheDeepLinkEvent()
    {
        HostEventBus events;
        // The program path and the option are dropped, and the uppercase scheme is still accepted,
        // leaving one start link.
        DeepLinkService service(DeepLinkService::linksFromArguments({QStringLiteral("/usr/bin/mirvane"), QStringLiteral("--hidden"),
                                                                      QStringLiteral("MIRVANE://AUTH?code=x")}),
                                events);
        QCOMPARE(service.startLinks(), QStringList{QStringLiteral("MIRVANE://AUTH?code=x")});
        QStringList received;
        events.listen(QString(hostproto::deepLinkOpenedEvent), [&](const QJsonObject &message) {
            for (const QJsonValue &link : message.value(QLatin1String("payload")).toArray())
                received << link.toString();
        });
        service.linksOpened({QStringLiteral("mirvane://invite/abc")});
        QTRY_COMPARE(received, QStringList{QStringLiteral("mirvane://invite/abc")});
    }
};

QTEST_GUILESS_MAIN(TestLinkForwarding)
#include "test_link_forwarding.moc"
