// Throughput of the development service on loopback: a mixed read workload over REST, and hub
// events fanned out to 200 WebSocket connections. Prints "name: value unit" lines.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// kFanOutTimeoutMs bounds both the wait for all hub joins and the wait for delivery of every
// event.
constexpr int kReadSeconds = 3;
constexpr int kConnections = 200;
constexpr int kMessages = 40;
constexpr int kFanOutTimeoutMs = 30000;

// main sets both before any helper runs: base from the service's log line, and network to its own
// manager. Every request helper depends on them.
QString base;
QNetworkAccessManager *network = nullptr;

// Runs a nested event loop for ms milliseconds, so network and socket callbacks fire while a
// caller polls a counter.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Blocks in a nested loop until the reply finishes. An empty body object sends no body. A reply
// that is empty or not JSON yields a null document, whose object() or array() is empty.
QJsonDocument call(const QByteArray &method, const QString &path, const QJsonObject &body = {}, const QString &token = {})
{
    QNetworkRequest request(QUrl(base + "/api" + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply *reply = network->sendCustomRequest(request, method, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll());
}

QString login(const QString &user)
{
    // Yields an empty string when the reply has no accessToken.
    return call("POST", "/auth/login", QJsonObject{{"identifier", user}, {"password", "mirvane-demo"}}).object().value("accessToken").toString();
}

// Keeps six GETs in flight. Each completion issues the next one, cycling through paths in order,
// until kReadSeconds have passed. The rate counts every completed request, failed ones included,
// over the time at loop exit. For example, 9000 replies in 3.0 s gives 3000 requests/s.
double readWorkload(const QString &token, const QStringList &paths)
{
    int done = 0;
    int failed = 0;
    int next = 0;
    int inFlight = 0;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    std::function<void()> issue = [&] {
        if (timer.elapsed() >= kReadSeconds * 1000)
            return;
        QNetworkRequest request(QUrl(base + "/api" + paths[next++ % paths.size()]));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply *reply = network->get(request);
        ++inFlight;
        QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
            --inFlight;
            ++done;
            failed += reply->error() != QNetworkReply::NoError;
            reply->deleteLater();
            issue();
        });
    };
    for (int i = 0; i < 6; ++i) // the access manager's parallel connections per host
        issue();
    // The poll quits the loop within 20 ms of the deadline. The single shot is a backstop 2 s
    // later.
    QTimer::singleShot(kReadSeconds * 1000 + 2000, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (timer.elapsed() >= kReadSeconds * 1000)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    // The rate is computed before draining, so late replies raise neither done nor the elapsed
    // time used here.
    const double rate = done * 1000.0 / timer.elapsed();
    // The callbacks refer to this frame: let the last replies land before leaving it.
    QElapsedTimer drain;
    drain.start();
    while (inFlight > 0 && drain.elapsed() < 10000)
        spin(5);
    if (failed)
        std::fprintf(stderr, "%d requests failed\n", failed);
    return rate;
}

// Opens 200 hub connections as the listener. On connect, each sends a handshake record and then a
// JoinServer invocation with id 1, each ended by 0x1e. A connection counts as ready when a message
// carrying invocationId 1 arrives. Every NewMessage target inside a frame counts as one event,
// even when several share a frame.
double fanOut(const QString &listenerToken, const QString &senderToken, const QString &serverId, const QString &channelId)
{
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    int ready = 0;
    qint64 received = 0;
    for (int i = 0; i < kConnections; ++i) {
        auto socket = std::make_unique<QWebSocket>();
        QWebSocket *raw = socket.get();
        QObject::connect(raw, &QWebSocket::connected, [raw, serverId] {
            raw->sendTextMessage("{\"protocol\":\"json\",\"version\":1}\x1e"
                                 "{\"type\":1,\"invocationId\":\"1\",\"target\":\"JoinServer\",\"arguments\":[\"" + serverId + "\"]}\x1e");
        });
        // The handler captures ready and received by reference. The sockets are destroyed when
        // this function returns, so no handler outlives them.
        QObject::connect(raw, &QWebSocket::textMessageReceived, [&](const QString &text) {
            if (text.contains(QLatin1String("\"invocationId\":\"1\"")))
                ++ready;
            received += text.count(QLatin1String("\"target\":\"NewMessage\""));
        });
        // The ws URL is derived from the http base, and the access token goes in the query string.
        QUrl url(QString(base).replace("http://", "ws://") + "/hubs/chat");
        url.setQuery("access_token=" + listenerToken);
        raw->open(url);
        sockets.push_back(std::move(socket));
    }
    QElapsedTimer wait;
    wait.start();
    while (ready < kConnections && wait.elapsed() < kFanOutTimeoutMs)
        spin(10);
    // Returns 0 when any connection failed to join in time, and no messages are posted.
    if (ready < kConnections) {
        std::fprintf(stderr, "only %d of %d hub connections joined\n", ready, kConnections);
        return 0;
    }
    QElapsedTimer timer;
    timer.start();
    // The sender posts one message at a time, each waiting for its reply. The timer therefore
    // covers both posting and delivery.
    for (int i = 0; i < kMessages; ++i)
        call("POST", "/channels/" + channelId + "/messages", QJsonObject{{"content", QString("fan-out %1").arg(i)}}, senderToken);
    // 200 connections × 40 messages gives 8000 expected events.
    const qint64 expected = qint64(kConnections) * kMessages;
    while (received < expected && timer.elapsed() < kFanOutTimeoutMs)
        spin(5);
    if (received < expected)
        std::fprintf(stderr, "received %lld of %lld events\n", static_cast<long long>(received), static_cast<long long>(expected));
    // Reports the rate of what arrived even when delivery fell short.
    return received * 1000.0 / timer.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QNetworkAccessManager manager;
    network = &manager;
    QProcess service;
    // Port 0 lets the system pick a free port. The actual address is read from the service's
    // stderr.
    service.setProgram(QCoreApplication::applicationDirPath() + "/../mirvane-devservice");
    service.setArguments({"--port", "0", "--seed", "demo"});
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start();
    QByteArray log;
    QElapsedTimer started;
    started.start();
    const QRegularExpression listening("listening on (http://[0-9.:]+)");
    // Stderr accumulates across reads, so a "listening on" line split between two reads still
    // matches. The loop gives up after 20 s.
    while (base.isEmpty() && started.elapsed() < 20000) {
        service.waitForReadyRead(100);
        log += service.readAllStandardError();
        const auto match = listening.match(QString::fromLatin1(log));
        if (match.hasMatch())
            base = match.captured(1);
    }
    if (base.isEmpty()) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    // From launch to listening, seeding the whole demo world on the way.
    std::printf("devservice_start_with_demo_seed: %lld ms\n", static_cast<long long>(started.elapsed()));
    // The request log is not part of the measurement.
    QObject::connect(&service, &QProcess::readyReadStandardError, [&] { service.readAllStandardError(); });

    // mira reads and listens while deniz posts, so the fan-out events come from another user. The
    // first server and its first channel are used.
    const QString mira = login("mira");
    const QString deniz = login("deniz");
    const QJsonArray servers = call("GET", "/servers", {}, mira).array();
    const QString serverId = servers.first().toObject().value("id").toString();
    const QString channelId = call("GET", "/servers/" + serverId + "/channels", {}, mira).array().first().toObject().value("id").toString();
    const QStringList paths{"/servers", "/servers/" + serverId + "/channels", "/servers/" + serverId + "/members",
                            "/channels/" + channelId + "/messages", "/friends", "/notifications", "/users/me",
                            "/servers/" + serverId + "/read-states"};

    std::printf("devservice_mixed_reads: %.0f requests/s\n", readWorkload(mira, paths));
    // Flushing shows the read result before the fan-out, which can wait up to twice the 30 s
    // timeout.
    std::fflush(stdout);
    std::printf("devservice_hub_fanout_200: %.0f events/s\n", fanOut(mira, deniz, serverId, channelId));
    // Asks the service to exit, then waits up to 5 s for it.
    service.terminate();
    service.waitForFinished(5000);
    return 0;
}
