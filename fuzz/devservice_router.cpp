// The development service's request path without a socket: router, size limit, JSON body,
// sign-in and every handler, over the demo state (restored after each request).
//
// Input: a request line ("POST /api/servers/{server}/channels"), header lines, a blank
// line, the body. {me}, {other}, {server}, {channel}, {voice}, {role}, {message} and
// {conversation} stand for ids of the demo state. Without an Authorization header the
// request is signed in as the demo server's owner.
#include "core/http_server.h"
#include "core/service.h"
#include "demo_service.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <cstdlib>
#include <memory>

using namespace mirvane::devservice;

namespace {

// The tables copied after setup and written back after every request; a table not named here keeps
// whatever a request changed in it.
const QStringList tableNames{
    "bans", "blocks", "categories", "channels", "commands", "conversations", "emojis", "friendships",
    "handoffCodes", "invites", "members", "messages", "moderationLogs", "notes", "notifications", "overwrites",
    "readStates", "refreshTokens", "reports", "roles", "servers", "uploads", "users"};

// Built once in LLVMFuzzerInitialize and kept for the whole run; snapshot maps each table name to
// its rows as JSON, and placeholders pairs a byte token such as "{server}" with the UTF-8 id that
// replaces it.
struct Fixture {
    std::unique_ptr<Service> service;
    std::unique_ptr<HttpServer> server;
    QHash<QString, QJsonArray> snapshot;
    QList<std::pair<QByteArray, QByteArray>> placeholders;
    QString owner;
};

Fixture *fixture = nullptr;

void setUp()
{
    fixture = new Fixture;
    const Options options = mirvane::fuzz::demoOptions();
    fixture->service = mirvane::fuzz::startDemoService(options);
    Service &service = *fixture->service;

    const mirvane::fuzz::DemoIds demo = mirvane::fuzz::demoIds(service);
    const QString serverId = demo.server;
    const QString owner = demo.owner;
    // Returns a row test that keeps serverId and type by value; an empty type matches rows of any
    // type, which is how "{role}" takes the server's first role.
    const auto inServer = [&](const QString &type) {
        return [serverId, type](const QJsonObject &row) {
            return row.value("serverId").toString() == serverId && (type.isEmpty() || row.value("type").toString() == type);
        };
    };
    const QString channel = demo.textChannel;
    // The first user whose id is not the owner's; an empty id if the demo state has no other user.
    const QString other = mirvane::fuzz::firstDemoId(service, "users", [&](const QJsonObject &row) { return row.value("id").toString() != owner; });
    const QList<std::pair<const char *, QString>> ids{
        {"{me}", owner},
        {"{other}", other},
        {"{server}", serverId},
        {"{channel}", channel},
        {"{voice}", mirvane::fuzz::firstDemoId(service, "channels", inServer("voice"))},
        {"{role}", mirvane::fuzz::firstDemoId(service, "roles", inServer({}))},
        {"{message}", mirvane::fuzz::firstDemoId(service, "messages", [&](const QJsonObject &row) { return row.value("channelId").toString() == channel; })},
        {"{conversation}", demo.conversation},
    };
    for (const auto &[name, id] : ids)
        fixture->placeholders.append({QByteArray(name), id.toUtf8()});
    fixture->owner = owner;

    // The snapshot is taken before the HTTP server exists, so it holds the demo state as seeded,
    // with no request applied yet.
    for (const QString &name : tableNames)
        fixture->snapshot.insert(name, service.state().table(name).toJson());

    fixture->server = std::make_unique<HttpServer>(service.router(), options.maxBodyBytes, options.storageLimitBytes + 64 * 1024);
    // A request with an "authorization" header goes through the service's own sign-in; without one
    // it runs as the owner. The lookup uses the lower-case name because readRequest lowers every
    // header name.
    fixture->server->setAuthenticator([&service](const RequestContext &context) {
        return context.headers.contains("authorization") ? service.authenticate(context) : fixture->owner;
    });
}

void restoreState()
{
    for (const QString &name : tableNames)
        fixture->service->state().table(name).fromJson(fixture->snapshot.value(name));
}

RequestContext readRequest(QByteArray input)
{
    // Placeholders are replaced in the raw bytes before any parsing, so an id can stand in the
    // path, the query, a header or the body.
    for (const auto &[name, id] : std::as_const(fixture->placeholders))
        input.replace(name, id);
    RequestContext context;
    qsizetype lineEnd = input.indexOf('\n');
    const QByteArray requestLine = input.left(lineEnd < 0 ? input.size() : lineEnd).trimmed();
    const qsizetype space = requestLine.indexOf(' ');
    context.method = QString::fromLatin1(space < 0 ? requestLine : requestLine.left(space));
    // Text after the first space is joined to a fixed origin; "GET /api/x?a=1" gives method "GET",
    // path "/api/x" and query a=1, while a line with no space becomes that whole word as the
    // method and "/" as the path.
    const QUrl url = QUrl::fromEncoded("http://127.0.0.1:5080" + (space < 0 ? QByteArray("/") : requestLine.mid(space + 1)));
    context.path = url.path();
    context.query = QUrlQuery(url);
    qsizetype at = lineEnd < 0 ? input.size() : lineEnd + 1;
    while (at < input.size()) {
        lineEnd = input.indexOf('\n', at);
        // Lines are trimmed, so both "\r\n" and "\n" line ends work; a header line without a
        // colon, or with the colon first, is dropped.
        const QByteArray line = input.mid(at, lineEnd < 0 ? -1 : lineEnd - at).trimmed();
        at = lineEnd < 0 ? input.size() : lineEnd + 1;
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            context.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // Everything after the first blank line is the body; with no blank line, at has reached the
    // end and the body is empty.
    context.rawBody = input.mid(at);
    return context;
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
    RequestContext context = readRequest(mirvane::fuzz::bytes(data, size));
    const Reply reply = fixture->server->dispatch(context);
    // Every request gets an answer of its own, never a server fault (503 is the deliberate
    // answer for voice without a media server).
    if (reply.status < 200 || (reply.status >= 500 && reply.status != 503))
        std::abort();
    // A JSON reply with content must parse; an empty body passes whatever its type.
    if (reply.contentType == "application/json" && !reply.body.isEmpty()) {
        QJsonParseError error;
        QJsonDocument::fromJson(reply.body, &error);
        if (error.error != QJsonParseError::NoError)
            std::abort();
    }
    // Queued work from the request runs before the tables are written back, so it acts on the
    // state the request left.
    mirvane::fuzz::drainEvents(2);
    restoreState();
    return 0;
}
