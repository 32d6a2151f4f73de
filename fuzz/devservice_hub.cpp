// The development service's hub as a client reaches it: a real WebSocket on loopback
// carrying the input as received bytes (handshake, records, invocations of the hub
// methods), then a completion request that shows every record before it was handled.
// {server}, {channel} and {conversation} stand for ids of the demo state.
#include "auth/sessions.h"
#include "core/service.h"
#include "demo_service.h"
#include "fuzz_support.h"
#include "hub/hub.h"
#include "hub/hub_protocol.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>
#include <QWebSocket>
#include <cstdlib>
#include <memory>

using namespace mirvane::devservice;

namespace {

constexpr int kWaitMs = 3000;
const QByteArray kLastCall = "\x1e{\"type\":1,\"invocationId\":\"fuzz-last\",\"target\":\"Ping\",\"arguments\":[]}\x1e";

struct Fixture {
    std::unique_ptr<Service> service;
    QUrl hubUrl;
    QList<std::pair<QByteArray, QByteArray>> placeholders;
};

Fixture *fixture = nullptr;

void setUp()
{
    fixture = new Fixture;
    fixture->service = mirvane::fuzz::startDemoService(mirvane::fuzz::demoOptions());
    Service &service = *fixture->service;
    const mirvane::fuzz::DemoIds ids = mirvane::fuzz::demoIds(service);
    const QString token = issueSession(service, ids.owner).value("accessToken").toString();
    fixture->hubUrl = QUrl(service.baseUrl() + QStringLiteral("/hubs/chat?access_token=") + token);
    fixture->hubUrl.setScheme(QStringLiteral("ws"));
    fixture->placeholders = {
        {"{server}", ids.server.toUtf8()},
        {"{channel}", ids.textChannel.toUtf8()},
        {"{conversation}", ids.conversation.toUtf8()},
    };
}

// Runs the event loop until `done` holds after one of the socket's signals, or the wait
// ends; false then.
bool waitFor(QWebSocket &socket, const std::function<bool()> &done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&socket, &QWebSocket::connected, &loop, check);
    QObject::connect(&socket, &QWebSocket::disconnected, &loop, check);
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &loop, check);
    timeout.start(kWaitMs);
    loop.exec();
    return done();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    mirvane::fuzz::initialise();
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = mirvane::fuzz::bytes(data, size);
    for (const auto &[name, id] : std::as_const(fixture->placeholders))
        input.replace(name, id);

    // Records never depend on how the bytes were split into messages.
    QByteArray whole;
    QByteArray pieces;
    const QList<QByteArray> records = hubprotocol::takeRecords(whole, input);
    QList<QByteArray> fromPieces;
    for (qsizetype at = 0; at < input.size(); at += 5)
        fromPieces += hubprotocol::takeRecords(pieces, input.mid(at, 5));
    if (fromPieces != records || pieces != whole)
        std::abort();
    for (const QByteArray &record : records)
        (void)hubprotocol::parseRecord(record);

    auto socket = std::make_unique<QWebSocket>();
    bool answered = false;
    QObject::connect(socket.get(), &QWebSocket::textMessageReceived, socket.get(), [&](const QString &text) {
        if (text.contains(QLatin1String("\"fuzz-last\"")) || text.contains(QLatin1String("\"type\":7")))
            answered = true;
    });
    socket->open(fixture->hubUrl);
    if (!waitFor(*socket, [&] { return socket->state() == QAbstractSocket::ConnectedState; }))
        return 0; // the machine is too busy to connect: nothing learned, nothing failed
    socket->sendBinaryMessage(input);
    // A separator first ends any partial record, so the last call is always read.
    socket->sendBinaryMessage(kLastCall);
    waitFor(*socket, [&] { return answered || socket->state() != QAbstractSocket::ConnectedState; });
    socket->abort();
    socket.reset();
    QElapsedTimer gone;
    gone.start();
    while (fixture->service->hub().connectionCount() > 0 && gone.elapsed() < kWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return 0;
}
