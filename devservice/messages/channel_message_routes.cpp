/*
 * Registers channel-only message routes: listing pins, pinning and unpinning, search, read state,
 * attachment upload sessions and access URLs, slash command execution, and removing a given user's
 * reaction. Each handler goes through inChannel, which opens the channel's message scope for the
 * caller and answers 404 when it cannot. It then passes the scope, with its permission flags, to
 * the handler. Handlers that change a message row put it back into the messages table, mark the
 * state changed and publish the change, in that order.
 */
#include "core/body_reader.h"
#include "core/clock.h"
#include "core/service.h"
#include "messages/message_actions.h"
#include "messages/message_routes.h"
#include "messages/read_states.h"
#include "servers/server_access.h"
#include "storage/file_storage.h"
#include "users/user_records.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace mirvane::devservice {

namespace {

// Queries shorter than this after trimming get a search_query_too_short error that carries the
// minimum.
constexpr int kMinSearchLength = 3;

Reply notFound()
{
    return errors::notFound(QStringLiteral("messages.message_not_found"), QStringLiteral("Message not found."));
}

Reply forbidden()
{
    return errors::forbidden(QStringLiteral("messages.operation_forbidden"));
}

Reply invalid(const QString &message)
{
    return errors::badRequest(QStringLiteral("messages.request_invalid"), message);
}

// The same channels.not_found reply covers a missing channel and one the caller cannot open, and
// it comes before any route-specific check.
template <typename Body>
Handler inChannel(Service &service, Body body)
{
    return [&service, body](RequestContext &context) {
        const auto scope = openChannelMessages(service, context.param("channelId"), context.userId);
        if (!scope)
            return errors::notFound(QStringLiteral("channels.not_found"), QStringLiteral("Channel not found."));
        return body(*scope, context);
    };
}

// The message lookup comes before the permission check, so an unknown id gives 404 even to callers
// without manage rights. Unpinning stores null in pinnedAt, and the pins route lists only string
// values, so the message drops out of the list.
Reply setPinned(Service &service, const MessageScope &scope, RequestContext &context, bool pinned)
{
    QJsonObject row = messageIn(service, scope, context.param("messageId"));
    if (row.isEmpty())
        return notFound();
    if (!scope.canManageMessages)
        return forbidden();
    row.insert("pinnedAt", pinned ? QJsonValue(nowIso()) : QJsonValue());
    service.state().table("messages").put(row);
    service.state().changed();
    publishMessage(service, scope, row, false);
    return Reply::json(messageRecord(service, row, scope.viewerId));
}

// What a reader sees of a message: mention tokens stand for the names they show.
QString searchableText(Service &service, const MessageScope &scope, const QString &content)
{
    // A mention is <@id> for a user or <@&id> for a role, where the id is 36 hex digits and
    // dashes. Capture 1 holds the ampersand, if present.
    static const QRegularExpression mention(QStringLiteral("<@(&?)([0-9a-fA-F-]{36})>"));
    QString out = content;
    for (auto it = mention.globalMatch(content); it.hasNext();) {
        const auto match = it.next();
        const QString id = match.captured(2);
        QStringList names;
        // A user mention adds the display name, the username and the nickname in this server,
        // while a role mention adds the role name.
        if (match.captured(1).isEmpty()) {
            const QJsonObject user = findUser(service, id);
            names << user.value("displayName").toString() << user.value("username").toString()
                  << service.state().table("members").get(memberKey(scope.serverId, id)).value("nickname").toString();
        } else {
            names << service.state().table("roles").get(id).value("name").toString();
        }
        // Names are added on new lines after the content instead of replacing the token, so a
        // query can match either the raw token or a shown name.
        out += u'\n' + names.join(u'\n');
    }
    return out;
}

Reply search(Service &service, const MessageScope &scope, RequestContext &context)
{
    if (!scope.canRead)
        return forbidden();
    const QString query = context.queryValue("q").trimmed();
    if (query.size() < kMinSearchLength)
        return errors::badRequest(QStringLiteral("messages.search_query_too_short"), QStringLiteral("Enter a longer search query."),
                                  QJsonObject{{"minLength", kMinSearchLength}});
    bool ok = true;
    // Without a limit parameter, 25 is used. A non-number or a value below 1 is rejected, and
    // values above 100 are capped at 100 in the loop below.
    const int limit = context.hasQuery("limit") ? context.queryValue("limit").toInt(&ok) : 25;
    if (!ok || limit < 1)
        return invalid(QStringLiteral("limit is a positive number."));
    const QString authorId = context.queryValue("authorId");
    const QString before = context.queryValue("beforeMessageId");
    QList<QJsonObject> rows = messagesOf(service, scope);
    // The reversal means the before cursor and the limit walk back from the newest message.
    std::reverse(rows.begin(), rows.end()); // newest first
    // With a beforeMessageId, rows are skipped up to and including that message. An id that
    // matches no row skips everything and returns an empty page.
    bool started = before.isEmpty();
    QJsonArray found;
    QJsonValue cursor;
    for (const QJsonObject &row : rows) {
        if (!started) {
            started = row.value("id").toString() == before;
            continue;
        }
        if ((!authorId.isEmpty() && row.value("authorId").toString() != authorId)
            || !searchableText(service, scope, row.value("content").toString()).contains(query, Qt::CaseInsensitive))
            continue;
        // The cursor is set only when another match turns up after the page is full, and it holds
        // the last returned id for the client to send back as beforeMessageId. For example, limit
        // 2 with three matches returns two messages and the second one's id. A full page with no
        // further match leaves the cursor null.
        if (found.size() == qMin(limit, 100)) {
            cursor = found.last().toObject().value("id");
            break;
        }
        found.append(messageRecord(service, row, scope.viewerId));
    }
    return Reply::json(QJsonObject{{"messages", found}, {"beforeMessageId", cursor}});
}

Reply uploadSession(Service &service, const MessageScope &scope, RequestContext &context)
{
    if (!scope.canSend)
        return forbidden();
    // All fields are read first, and failure is checked once afterwards, returning the reader's
    // own error.
    BodyReader body(context.body, QStringLiteral("messages.request_invalid"));
    const QString fileName = body.text("fileName").trimmed();
    const QString contentType = body.text("contentType", QStringLiteral("application/octet-stream")).trimmed();
    const auto size = body.optionalNumber("size");
    if (body.failed())
        return body.error();
    if (!isSafeFileName(fileName))
        return errors::badRequest(QStringLiteral("messages.attachment_file_name_invalid"), QStringLiteral("The file name is invalid."));
    // Size is required and must not be negative. The content type defaults to
    // application/octet-stream but is rejected if it trims to empty, contains a newline or exceeds
    // 200 characters.
    if (!size || *size < 0 || contentType.isEmpty() || contentType.contains(u'\n') || contentType.size() > 200)
        return errors::badRequest(QStringLiteral("messages.attachment_upload_invalid"), QStringLiteral("Size and content type are required."));
    // The storage limit is compared as a double because size arrives as a JSON number. Larger
    // files get 413 with maxBytes.
    if (*size > double(service.options().storageLimitBytes))
        return Reply::error(413, QStringLiteral("messages.attachment_limit_exceeded"), QStringLiteral("The file is too large."),
                            QJsonObject{{"maxBytes", double(service.options().storageLimitBytes)}});
    // The session is filed under attachments for this channel's id, with the size converted to an
    // integer.
    return Reply::json(createUploadSession(service, context.userId, QStringLiteral("attachments"), scope.id,
                                           fileName, contentType, qint64(*size)));
}

Reply accessUrl(Service &service, const MessageScope &scope, RequestContext &context)
{
    // The attachment must belong to a message found in this scope. A missing message and a missing
    // attachment get different error codes.
    const QJsonObject row = messageIn(service, scope, context.param("messageId"));
    if (row.isEmpty())
        return notFound();
    for (const QJsonValue &attachment : row.value("attachments").toArray())
        if (attachment["id"].toString() == context.param("attachmentId"))
            return Reply::json(QJsonObject{{"url", downloadUrl(service, attachment["objectKey"].toString())}});
    return errors::notFound(QStringLiteral("messages.attachment_upload_invalid"), QStringLiteral("Attachment not found."));
}

// Runs a slash command: the command's bot answers in the channel with what follows the name.
Reply executeCommand(Service &service, const MessageScope &scope, RequestContext &context)
{
    BodyReader body(context.body, QStringLiteral("messages.request_invalid"));
    const QString commandId = body.text("commandId");
    const QString rawInput = body.text("rawInput").trimmed();
    if (body.failed())
        return body.error();
    if (commandId.isEmpty())
        return errors::badRequest(QStringLiteral("messages.command_selection_required"), QStringLiteral("Choose a command."));
    const QJsonObject command = service.state().table("commands").get(commandId);
    // A command must belong to this channel's server, and any other gives
    // command_target_not_found.
    if (command.value("serverId").toString() != scope.serverId)
        return errors::badRequest(QStringLiteral("messages.command_target_not_found"), QStringLiteral("Unknown command."));
    // When the scope has a send block code, that code itself is returned as the forbidden reason.
    if (!scope.canSend || !scope.sendBlockedCode.isEmpty())
        return errors::forbidden(scope.sendBlockedCode.isEmpty() ? QStringLiteral("messages.operation_forbidden") : scope.sendBlockedCode);
    const QString name = command.value("name").toString();
    if (!rawInput.startsWith(u'/'))
        return errors::badRequest(QStringLiteral("messages.command_format_invalid"), QStringLiteral("A command starts with /."));
    // The client lower-cases the typed name before matching, so case never decides here.
    const QString typed = rawInput.mid(1).section(u' ', 0, 0);
    // The typed name is the text after the slash up to the first space. For example, "/Roll 2d6"
    // gives Roll, which matches a command named roll.
    if (typed.compare(name, Qt::CaseInsensitive) != 0)
        return errors::badRequest(QStringLiteral("messages.command_name_mismatch"), QStringLiteral("The command name differs."));
    // The argument is cut at the command name's length, which equals the typed name's length once
    // they match. For example, "/roll 2d6" gives "2d6".
    const QString argument = rawInput.mid(1 + name.size()).trimmed();
    // If any option is required, an empty argument is rejected. Option values are not checked one
    // by one.
    for (const QJsonValue &option : command.value("options").toArray())
        if (option["required"].toBool() && argument.isEmpty())
            return errors::badRequest(QStringLiteral("messages.command_validation_failed"), QStringLiteral("A required option is missing."));
    const QString now = nowIso();
    // The command's bot user is the author. With no argument the content is /name, so the message
    // is never empty.
    const QJsonObject row{{"id", newId()}, {"channelId", scope.id}, {"authorId", command.value("botUserId")},
                          {"content", argument.isEmpty() ? QStringLiteral("/%1").arg(name) : argument},
                          {"createdAt", now}, {"editedAt", QJsonValue()}, {"pinnedAt", QJsonValue()}, {"isDeleted", false},
                          {"replyToId", QJsonValue()}, {"linkPreview", QJsonValue()}, {"attachments", QJsonArray()},
                          {"reactions", QJsonArray()}};
    service.state().table("messages").put(row);
    service.state().changed();
    publishMessage(service, scope, row, true);
    // The new message is published, not returned, and the reply has no body.
    return Reply::empty();
}

} // namespace

void registerChannelOnlyRoutes(Service &service)
{
    // Pinned messages are those whose pinnedAt is a string, listed in the order messagesOf gives.
    service.api("GET", "/channels/{channelId}/pins", inChannel(service, [&service](const MessageScope &scope, RequestContext &) {
        QJsonArray out;
        for (const QJsonObject &row : messagesOf(service, scope))
            if (row.value("pinnedAt").isString())
                out.append(messageRecord(service, row, scope.viewerId));
        return Reply::json(out);
    }));
    service.api("PUT", "/channels/{channelId}/messages/{messageId}/pin", inChannel(service, [&service](const MessageScope &scope, RequestContext &context) {
        return setPinned(service, scope, context, true);
    }));
    service.api("DELETE", "/channels/{channelId}/messages/{messageId}/pin", inChannel(service, [&service](const MessageScope &scope, RequestContext &context) {
        return setPinned(service, scope, context, false);
    }));
    service.api("GET", "/channels/{channelId}/messages/search", inChannel(service, [&service](const MessageScope &scope, RequestContext &context) {
        return search(service, scope, context);
    }));
    service.api("GET", "/channels/{channelId}/read-state", inChannel(service, [&service](const MessageScope &scope, RequestContext &context) {
        return Reply::json(readStateFor(service, scope.container, context.userId));
    }));
    service.api("PUT", "/channels/{channelId}/read-state", inChannel(service, [&service](const MessageScope &scope, RequestContext &context) {
        BodyReader body(context.body, QStringLiteral("messages.read_state_update_failed"));
        const QString messageId = body.text("lastReadMessageId");
        if (body.failed())
            return body.error();
        // The last-read message must exist in this channel, or the request is a bad request with
        // read_state_update_failed.
        const QJsonObject row = messageIn(service, scope, messageId);
        if (row.isEmpty())
            return errors::badRequest(QStringLiteral("messages.read_state_update_failed"), QStringLiteral("Unknown message."));
        return Reply::json(markChannelRead(service, scope.container, context.userId, row));
    }));
    service.api("POST", "/channels/{channelId}/messages/attachments/upload-session", inChannel(service, [&service](const MessageScope &scope, RequestContext &context) {
        return uploadSession(service, scope, context);
    }));
    service.api("GET", "/channels/{channelId}/messages/{messageId}/attachments/{attachmentId}/access-url", inChannel(service, [&service](const MessageScope &scope, RequestContext &context) {
        return accessUrl(service, scope, context);
    }));
    service.api("POST", "/channels/{channelId}/interactions/commands", inChannel(service, [&service](const MessageScope &scope, RequestContext &context) {
        return executeCommand(service, scope, context);
    }));
    service.api("DELETE", "/channels/{channelId}/messages/{messageId}/reactions/users/{userId}", inChannel(service, [&service](const MessageScope &scope, RequestContext &context) {
        QJsonObject row = messageIn(service, scope, context.param("messageId"));
        if (row.isEmpty())
            return notFound();
        // Removing another user's reaction needs canManageReactions, but callers may always remove
        // their own through this route.
        if (!scope.canManageReactions && context.param("userId") != scope.viewerId)
            return forbidden();
        // The emoji is read from the request body even though this is a DELETE.
        const ReactionKey key = readReactionKey(context.body);
        if (!key.isValid())
            return invalid(QStringLiteral("Send unicodeEmoji or customEmojiId."));
        // The row is stored and published only when the reaction actually changed, but the current
        // summaries are returned either way.
        if (changeReaction(row, key, context.param("userId"), false)) {
            service.state().table("messages").put(row);
            service.state().changed();
            publishReactions(service, scope, row);
        }
        return Reply::json(QJsonObject{{"reactions", reactionSummaries(service, row, scope.viewerId)}});
    }));
}

} // namespace mirvane::devservice
