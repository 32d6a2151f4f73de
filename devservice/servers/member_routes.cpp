/*
 * Registers read routes for one server's members, read states, commands and voice presence, plus a
 * PUT that sets the mentions flag on the membership row the scope carries. Each handler first
 * resolves the server for the calling user with openServer and answers serverNotFound when that
 * yields nothing. It then reads rows through rowsOfServer and shapes them into JSON. The member
 * directory pages the same member rows as the full list, using an opaque cursor that holds a plain
 * offset into that list, so pages line up only while rowsOfServer keeps the same row order between
 * requests.
 */
#include "core/body_reader.h"
#include "core/service.h"
#include "messages/read_states.h"
#include "servers/server_access.h"
#include "servers/server_areas.h"

#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// Used when the request has no limit. An explicit limit above kMaxPageSize is clamped rather than
// rejected, so limit=500 returns at most 200 rows.
constexpr int kDefaultPageSize = 120;
constexpr int kMaxPageSize = 200;

// The cursor is the URL-safe base64 of "offset:N" with padding dropped, so it can go into a query
// string without escaping; offset 120 encodes the text "offset:120".
QString encodeCursor(int offset)
{
    return QString::fromLatin1(QByteArray("offset:" + QByteArray::number(offset))
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Reverses encodeCursor. Strict decoding rejects characters outside the URL-safe alphabet, and the
// decoded text must carry the prefix followed by a non-negative integer. Any failure gives
// nullopt, which the caller turns into a bad request. An offset past the end is accepted and
// simply yields an empty page.
std::optional<int> decodeCursor(const QString &cursor)
{
    const auto decoded = QByteArray::fromBase64Encoding(cursor.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !decoded.decoded.startsWith("offset:"))
        return std::nullopt;
    bool ok = false;
    // mid(7) skips exactly the seven characters of "offset:".
    const int offset = decoded.decoded.mid(7).toInt(&ok);
    if (!ok || offset < 0)
        return std::nullopt;
    return offset;
}

// Returns up to limit members starting at offset. nextCursor points at the first member not
// returned. With 250 members and limit 120, the first page gives 120 rows and a cursor for 120,
// the second 120 rows and a cursor for 240, and the third 10 rows and a null cursor.
Reply directoryPage(Service &service, const ServerScope &scope, RequestContext &context)
{
    int limit = kDefaultPageSize;
    if (context.hasQuery("limit")) {
        bool ok = false;
        limit = context.queryValue("limit").toInt(&ok);
        // toInt fails on non-numeric text, so "abc", "0" and "-5" are all rejected here instead of
        // being clamped.
        if (!ok || limit < 1)
            return errors::badRequest(QStringLiteral("request.invalid"), QStringLiteral("limit is a positive number."));
        limit = qMin(limit, kMaxPageSize);
    }
    int offset = 0;
    if (context.hasQuery("cursor")) {
        const auto decoded = decodeCursor(context.queryValue("cursor"));
        if (!decoded)
            return errors::badRequest(QStringLiteral("moderation.member_list_cursor_invalid"),
                                      QStringLiteral("The member list pagination cursor is invalid."));
        offset = *decoded;
    }
    const QList<QJsonObject> members = rowsOfServer(service, "members", scope.id());
    QJsonArray page;
    for (int i = offset; i < members.size() && page.size() < limit; ++i)
        page.append(memberRecord(service, members[i]));
    // next counts from the requested offset, so an offset beyond the list gives next > size and
    // therefore a null cursor.
    const int next = offset + int(page.size());
    // A null nextCursor is the only end-of-list signal. When the last page is exactly full, next
    // equals the size and the cursor is already null, so no empty extra page is needed.
    return Reply::json(QJsonObject{
        {"members", page},
        {"nextCursor", next < members.size() ? QJsonValue(encodeCursor(next)) : QJsonValue()},
    });
}

} // namespace

void registerMemberRoutes(Service &service)
{
    // Unpaged: every member record of the server in one array.
    service.api("GET", "/servers/{serverId}/members", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        QJsonArray out;
        for (const QJsonObject &member : rowsOfServer(service, "members", scope->id()))
            out.append(memberRecord(service, member));
        return Reply::json(out);
    });

    service.api("GET", "/servers/{serverId}/members/directory", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        return scope ? directoryPage(service, *scope, context) : serverNotFound();
    });

    // Only text channels that canViewChannel allows get an entry, and each read state is computed
    // for the calling user.
    service.api("GET", "/servers/{serverId}/read-states", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        QJsonArray out;
        for (const QJsonObject &channel : rowsOfServer(service, "channels", scope->id()))
            if (channel.value("type").toString() == QLatin1String("text") && canViewChannel(service, *scope, channel))
                out.append(readStateFor(service, channel, context.userId));
        return Reply::json(out);
    });

    service.api("GET", "/servers/{serverId}/commands", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        QJsonArray out;
        // command is a per-iteration copy, so removing serverId only trims the object placed in
        // the response.
        for (QJsonObject command : rowsOfServer(service, "commands", scope->id())) {
            command.remove("serverId");
            out.append(command);
        }
        return Reply::json(out);
    });

    // Each voice channel the caller can view yields its id and the participant list of its channel
    // room, which may be empty.
    service.api("GET", "/servers/{serverId}/voice-state", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        QJsonArray out;
        for (const QJsonObject &channel : rowsOfServer(service, "channels", scope->id()))
            if (channel.value("type").toString() == QLatin1String("voice") && canViewChannel(service, *scope, channel)) {
                const QString id = channel.value("id").toString();
                out.append(QJsonObject{{"channelId", id},
                                       {"participants", service.voice().participants(VoiceRooms::channelRoom(id))}});
            }
        return Reply::json(out);
    });

    // The raw body is checked for a real boolean first, so a missing or string mentionsEnabled is
    // rejected before the reader reads it.
    service.api("PUT", "/servers/{serverId}/membership/mentions", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        BodyReader body(context.body);
        if (!context.body.value("mentionsEnabled").isBool())
            return errors::badRequest(QStringLiteral("request.invalid"), QStringLiteral("mentionsEnabled is a boolean."));
        const bool enabled = body.boolean("mentionsEnabled");
        // Works on a copy of the membership row carried by the scope, so the put rewrites that row
        // with only mentionsEnabled changed.
        QJsonObject member = scope->member;
        member.insert("mentionsEnabled", enabled);
        service.state().table("members").put(member);
        service.state().changed();
        return Reply::json(QJsonObject{{"userId", context.userId}, {"mentionsEnabled", enabled}});
    });
}

} // namespace mirvane::devservice
