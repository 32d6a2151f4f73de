/*
 * Serves the message endpoints that channels and conversations share: listing pages, reading the
 * context around one message, sending, editing, soft-deleting, reporting and reacting. Each route
 * first opens a MessageScope for the path id and the caller; the scope carries the viewer and the
 * permission flags the handlers check. Routes that name a message then look it up within that
 * scope. Handlers that change a row write it to the messages table, call state().changed(), and
 * then publish events built per recipient with messageRecord or reactionSummaries. Sending also
 * notifies mentioned users and roles, reply authors or conversation members.
 */
#include "messages/message_routes.h"

#include "core/body_reader.h"
#include "core/clock.h"
#include "core/service.h"
#include "messages/message_actions.h"
#include "messages/message_records.h"
#include "messages/message_scope.h"
#include "messages/notifications.h"
#include "messages/read_states.h"
#include "servers/server_access.h"
#include "storage/file_storage.h"
#include "users/user_records.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace mirvane::devservice {

namespace {

using Opener = std::function<std::optional<MessageScope>(Service &, const QString &, const QString &)>;

// Content length limit in UTF-16 units, checked on both send and edit.
constexpr int kMaxContent = 4000;
constexpr int kMaxAttachments = 10;
constexpr int kMaxReportReason = 500;
// Page size when no limit is given; kMaxPage caps limit, before and after alike.
constexpr int kDefaultPage = 50;
constexpr int kMaxPage = 100;

Reply messageError(int status, const QString &code, const QString &message, const QJsonObject &metadata = {})
{
    return Reply::error(status, code, message, metadata);
}

Reply messageNotFound()
{
    return messageError(404, QStringLiteral("messages.message_not_found"), QStringLiteral("Message not found."));
}

Reply forbidden()
{
    return messageError(403, QStringLiteral("messages.operation_forbidden"), QStringLiteral("You do not have permission for this action."));
}

// The 404 code follows the scope kind, so an unknown channel and an unknown conversation give
// different codes.
Reply scopeNotFound(const MessageScope::Kind kind)
{
    return kind == MessageScope::Channel
        ? errors::notFound(QStringLiteral("channels.not_found"), QStringLiteral("Channel not found."))
        : errors::notFound(QStringLiteral("conversations.not_found"), QStringLiteral("Conversation not found."));
}

// Reads an optional non-negative query number. If it is absent, the result is fallback with ok
// true. A non-number or a negative value sets ok false. A larger value is cut to maximum, so
// limit=500 with maximum 100 gives 100.
int queryNumber(RequestContext &context, const QString &name, int fallback, int maximum, bool *ok)
{
    *ok = true;
    if (!context.hasQuery(name))
        return fallback;
    const int value = context.queryValue(name).toInt(ok);
    *ok = *ok && value >= 0;
    return qMin(value, maximum);
}

QJsonArray recordsOf(Service &service, const QList<QJsonObject> &rows, const QString &viewerId)
{
    QJsonArray out;
    for (const QJsonObject &row : rows)
        out.append(messageRecord(service, row, viewerId));
    return out;
}

// Keeps only the five preview fields, each as a string cut to 1000 characters or as null when it
// is not a string. Extra or wrongly typed keys from the client therefore never reach storage.
QJsonObject sanitisedPreview(const QJsonObject &preview)
{
    const auto text = [&](const char *key) {
        const QJsonValue value = preview.value(QLatin1String(key));
        return value.isString() ? QJsonValue(value.toString().left(1000)) : QJsonValue();
    };
    return QJsonObject{{"url", text("url")}, {"siteName", text("siteName")}, {"title", text("title")},
                       {"description", text("description")}, {"imageUrl", text("imageUrl")}};
}

// A preview the sender attached is kept as it was resolved; without one, the service resolves
// the first known address of the text itself; a suppressed preview stays off.
QJsonValue previewForNewMessage(const QString &content, const QJsonValue &attached, bool suppressed)
{
    if (suppressed)
        return QJsonValue();
    if (attached.isObject())
        return sanitisedPreview(attached.toObject());
    return linkPreviewOfContent(content);
}

QString excerpt(const QString &content)
{
    const QString trimmedContent = content.trimmed();
    // A body over 180 characters keeps 177 and gains "...", so the excerpt is at most 180
    // characters long.
    return trimmedContent.size() > 180 ? trimmedContent.left(177) + QStringLiteral("...") : trimmedContent;
}

// Who hears of a new message besides the event: mentioned users and roles, the replied-to author,
// the other members of a conversation.
void notifyAboutMessage(Service &service, const MessageScope &scope, const QJsonObject &row)
{
    const QString authorId = row.value("authorId").toString();
    const QString authorName = findUser(service, authorId).value("displayName").toString();
    const QString body = excerpt(row.value("content").toString());
    // In a conversation every member id in the container is notified with the same fields; the
    // mention and reply rules below apply only to channels.
    if (scope.kind == MessageScope::Conversation) {
        const QJsonObject fields{{"conversationId", scope.id}, {"conversationName", scope.container.value("name")},
                                 {"conversationMessageId", row.value("id")}, {"title", authorName}, {"body", body}};
        for (const QJsonValue &member : scope.container.value("memberIds").toArray())
            notify(service, member.toString(), QStringLiteral("conversation_message_received"), authorId, fields);
        return;
    }
    const QString channelName = scope.container.value("name").toString();
    const QJsonObject fields{{"serverId", scope.serverId}, {"serverName", scope.serverName}, {"channelId", scope.id},
                             {"channelName", channelName}, {"messageId", row.value("id")},
                             {"title", QStringLiteral("%1 in #%2").arg(authorName, channelName)}, {"body", body}};
    // A user is notified only if they have a member row in this server and have not turned
    // mentions off (a missing flag counts as on). They must also be able to open this channel.
    const auto reachable = [&](const QString &userId) {
        const QJsonObject member = service.state().table("members").get(memberKey(scope.serverId, userId));
        return !member.isEmpty() && member.value("mentionsEnabled").toBool(true)
               && openChannel(service, scope.id, userId).has_value();
    };
    // told limits each user to one notification per message: user mentions are handled first, then
    // role mentions, then the reply author.
    QSet<QString> told;
    // User mentions are written <@id> and role mentions <@&id>, each with a 36-character id; the &
    // keeps the user pattern from matching role mentions.
    static const QRegularExpression userMention(QStringLiteral("<@([0-9a-fA-F-]{36})>"));
    static const QRegularExpression roleMention(QStringLiteral("<@&([0-9a-fA-F-]{36})>"));
    const QString content = row.value("content").toString();
    for (auto it = userMention.globalMatch(content); it.hasNext();) {
        const QString userId = it.next().captured(1);
        if (!told.contains(userId) && reachable(userId)) {
            told.insert(userId);
            notify(service, userId, QStringLiteral("user_tagged"), authorId, fields);
        }
    }
    for (auto it = roleMention.globalMatch(content); it.hasNext();) {
        const QString roleId = it.next().captured(1);
        const QJsonObject role = service.state().table("roles").get(roleId);
        // A role whose serverId differs from this channel's server is skipped.
        if (role.value("serverId").toString() != scope.serverId)
            continue;
        for (const QJsonObject &member : rowsOfServer(service, "members", scope.serverId)) {
            const QString userId = member.value("userId").toString();
            // A role flagged isSystemDefault counts as held by every member of the server without
            // being listed in roleIds.
            const bool holds = role.value("isSystemDefault").toBool() || member.value("roleIds").toArray().contains(roleId);
            if (holds && !told.contains(userId) && reachable(userId)) {
                told.insert(userId);
                notify(service, userId, QStringLiteral("role_tagged"), authorId, fields);
            }
        }
    }
    // If the lookup yields no authorId, no reply notification goes out.
    const QString replyAuthor = service.state().table("messages").get(row.value("replyToId").toString()).value("authorId").toString();
    if (!replyAuthor.isEmpty() && !told.contains(replyAuthor) && reachable(replyAuthor))
        notify(service, replyAuthor, QStringLiteral("reply_received"), authorId, fields);
}

} // namespace

// The payload is built for each recipient because reaction flags in messageRecord depend on the
// viewer. Channel and conversation scopes use different event names.
void publishMessage(Service &service, const MessageScope &scope, const QJsonObject &row, bool created)
{
    publishMessageEvent(service, scope, created ? QStringLiteral("NewMessage") : QStringLiteral("MessageUpdated"),
                        created ? QStringLiteral("ConversationMessageCreated") : QStringLiteral("ConversationMessageUpdated"),
                        [&](const QString &userId) { return QJsonValue(messageRecord(service, row, userId)); });
}

namespace {

} // namespace

void publishReactions(Service &service, const MessageScope &scope, const QJsonObject &row)
{
    publishMessageEvent(service, scope, QStringLiteral("MessageReactionUpdated"),
                        QStringLiteral("ConversationMessageReactionUpdated"), [&](const QString &userId) {
        // Each recipient gets summaries computed for their own id, so reactedByCurrentUser differs
        // per user.
        return QJsonValue(QJsonObject{{scope.containerKey(), scope.id}, {"messageId", row.value("id")},
                                      {"reactions", reactionSummaries(service, row, userId)}});
    });
}

namespace {

// Only conversations track lastMessageAt; the stored conversation row is read, stamped with the
// message time and written back.
void touchConversation(Service &service, const MessageScope &scope, const QString &time)
{
    if (scope.kind != MessageScope::Conversation)
        return;
    QJsonObject conversation = service.state().table("conversations").get(scope.id);
    conversation.insert("lastMessageAt", time);
    conversation.insert("updatedAt", time);
    service.state().table("conversations").put(conversation);
}

// Attachments named in a send request: each a finished upload of the sender for this channel.
std::optional<Reply> readAttachments(Service &service, const MessageScope &scope, const QJsonArray &items, QJsonArray &out)
{
    // More than kMaxAttachments items fail the whole request before any single item is checked.
    if (items.size() > kMaxAttachments)
        return messageError(400, QStringLiteral("messages.attachment_limit_exceeded"), QStringLiteral("Too many attachments."),
                            QJsonObject{{"maxAttachments", kMaxAttachments}});
    QSet<QString> keys;
    for (const QJsonValue &item : items) {
        const QString objectKey = item["objectKey"].toString();
        const QString fileName = item["fileName"].toString();
        // Checks run per item in order: duplicate object key, file name, then the upload record.
        // The first failure ends the request, and out may still hold the items accepted before it.
        if (keys.contains(objectKey))
            return messageError(400, QStringLiteral("messages.attachment_duplicate"), QStringLiteral("The same file is attached twice."));
        keys.insert(objectKey);
        if (!isSafeFileName(fileName))
            return messageError(400, QStringLiteral("messages.attachment_file_name_invalid"), QStringLiteral("The file name is invalid."));
        const QJsonObject upload = uploadedObject(service, objectKey, scope.viewerId, QStringLiteral("attachments"));
        // uploadedObject is asked with the viewer id and the "attachments" kind. An empty answer,
        // or an upload whose scopeId names another channel, is refused.
        if (upload.isEmpty() || upload.value("scopeId").toString() != scope.id)
            return messageError(400, QStringLiteral("messages.attachment_upload_invalid"), QStringLiteral("The attachment upload session is invalid."));
        // Each attachment gets its own new id, and content type and size come from the upload
        // record, not from the request.
        out.append(QJsonObject{{"id", newId()}, {"objectKey", objectKey}, {"fileName", fileName},
                               {"contentType", upload.value("contentType")}, {"sizeBytes", upload.value("sizeBytes")}});
    }
    return std::nullopt;
}

// Validation order decides which error a bad request sees: body shape, send permission, send
// block, length, conversation attachments, attachment items, empty message, then reply target.
// Nothing is stored until every check passes.
Reply sendMessage(Service &service, const MessageScope &scope, const QJsonObject &body)
{
    BodyReader reader(body, QStringLiteral("messages.request_invalid"));
    const QString content = reader.text("content");
    const auto replyToId = reader.optionalText("replyToMessageId");
    const QJsonArray attachmentItems = reader.objectList("attachments");
    const bool suppress = reader.boolean("suppressLinkPreview");
    const QJsonValue preview = body.value("linkPreview");
    // linkPreview may be absent, null or an object; any other JSON type is rejected.
    if (reader.failed() || (!preview.isUndefined() && !preview.isNull() && !preview.isObject()))
        return reader.failed() ? reader.error()
                               : messageError(400, QStringLiteral("messages.request_invalid"), QStringLiteral("linkPreview is an object."));
    if (!scope.canSend)
        return forbidden();
    if (!scope.sendBlockedCode.isEmpty())
        return messageError(403, scope.sendBlockedCode, QStringLiteral("Sending is restricted."));
    if (content.size() > kMaxContent)
        return messageError(400, QStringLiteral("messages.content_invalid"), QStringLiteral("The message is too long."),
                            QJsonObject{{"maxLength", kMaxContent}});
    QJsonArray attachments;
    if (scope.kind == MessageScope::Conversation && !attachmentItems.isEmpty())
        return messageError(400, QStringLiteral("messages.request_invalid"), QStringLiteral("Conversations take no attachments."));
    if (auto failure = readAttachments(service, scope, attachmentItems, attachments))
        return *failure;
    // Whitespace-only content counts as empty, so it is accepted only together with at least one
    // attachment.
    if (content.trimmed().isEmpty() && attachments.isEmpty())
        return messageError(400, QStringLiteral("messages.content_required"), QStringLiteral("A message needs content or an attachment."));
    // The reply target must be found within this same scope via messageIn.
    if (replyToId && messageIn(service, scope, *replyToId).isEmpty())
        return messageError(400, QStringLiteral("messages.reply_target_not_found"), QStringLiteral("The replied message is gone."));

    const QString now = nowIso();
    QJsonObject row{{"id", newId()}, {scope.containerKey(), scope.id}, {"authorId", scope.viewerId},
                    {"content", content}, {"createdAt", now}, {"editedAt", QJsonValue()}, {"pinnedAt", QJsonValue()},
                    {"isDeleted", false}, {"replyToId", replyToId ? QJsonValue(*replyToId) : QJsonValue()},
                    {"linkPreview", previewForNewMessage(content, preview, suppress)},
                    {"attachments", attachments}, {"reactions", QJsonArray()}};
    // The row is stored and the change is signalled before the events and notifications go out,
    // and the 201 reply is built from the same row for the sender.
    service.state().table("messages").put(row);
    touchConversation(service, scope, now);
    service.state().changed();
    publishMessage(service, scope, row, true);
    notifyAboutMessage(service, scope, row);
    return Reply::json(messageRecord(service, row, scope.viewerId), 201);
}

// Only the author may edit, even when the scope grants manage permissions. Attachments are kept.
// The stored link preview stays as it was unless suppressLinkPreview clears it, because edits
// never resolve a new one.
Reply editMessage(Service &service, const MessageScope &scope, QJsonObject row, const QJsonObject &body)
{
    if (row.value("authorId").toString() != scope.viewerId)
        return forbidden();
    BodyReader reader(body, QStringLiteral("messages.request_invalid"));
    const QString content = reader.text("content");
    const bool suppress = reader.boolean("suppressLinkPreview");
    if (reader.failed())
        return reader.error();
    if (content.size() > kMaxContent)
        return messageError(400, QStringLiteral("messages.content_invalid"), QStringLiteral("The message is too long."));
    // An edit may blank the text only if the row still has attachments.
    if (content.trimmed().isEmpty() && row.value("attachments").toArray().isEmpty())
        return messageError(400, QStringLiteral("messages.content_required"), QStringLiteral("A message needs content or an attachment."));
    row.insert("content", content);
    row.insert("editedAt", nowIso());
    if (suppress)
        row.insert("linkPreview", QJsonValue());
    service.state().table("messages").put(row);
    service.state().changed();
    publishMessage(service, scope, row, false);
    return Reply::json(messageRecord(service, row, scope.viewerId));
}

// The author, or a user with canManageMessages, may delete. The row is kept but flagged isDeleted,
// with content, attachments and reactions cleared, so page cursors that name it still find its
// place.
Reply deleteMessage(Service &service, const MessageScope &scope, QJsonObject row)
{
    if (row.value("authorId").toString() != scope.viewerId && !scope.canManageMessages)
        return forbidden();
    row.insert("isDeleted", true);
    row.insert("content", QString());
    row.insert("attachments", QJsonArray());
    row.insert("reactions", QJsonArray());
    service.state().table("messages").put(row);
    service.state().changed();
    const QJsonObject payload{{scope.containerKey(), scope.id}, {"messageId", row.value("id")}};
    // Every recipient gets the same payload, since it holds only ids.
    publishMessageEvent(service, scope, QStringLiteral("MessageDeleted"), QStringLiteral("ConversationMessageDeleted"),
                        [&](const QString &) { return QJsonValue(payload); });
    return Reply::empty();
}

// The report id joins the message id and the reporter id, so each user can report a given message
// once. A repeat answers 409, and a blank reason is stored as null.
Reply reportMessage(Service &service, const MessageScope &scope, const QJsonObject &row, const QJsonObject &body)
{
    BodyReader reader(body, QStringLiteral("messages.request_invalid"));
    const QString reason = reader.text("reason").trimmed();
    if (reader.failed())
        return reader.error();
    if (row.value("authorId").toString() == scope.viewerId)
        return messageError(400, QStringLiteral("messages.self_report_forbidden"), QStringLiteral("You cannot report your own message."));
    // The 500-character limit applies to the trimmed reason.
    if (reason.size() > kMaxReportReason)
        return messageError(400, QStringLiteral("messages.report_reason_too_long"), QStringLiteral("The reason is too long."),
                            QJsonObject{{"maxLength", kMaxReportReason}});
    const QString id = row.value("id").toString() + u':' + scope.viewerId;
    Table &reports = service.state().table("reports");
    if (reports.contains(id))
        return messageError(409, QStringLiteral("messages.report_already_exists"), QStringLiteral("You have already reported this message."));
    reports.put(QJsonObject{{"id", id}, {"messageId", row.value("id")}, {"reporterId", scope.viewerId},
                            {"reason", reason.isEmpty() ? QJsonValue() : QJsonValue(reason)}, {"createdAt", nowIso()}});
    service.state().changed();
    return Reply::empty();
}

// Adds or removes one user's reaction; false when nothing changed.
} // namespace

// Entries are matched by key, and if several share a key the last one is used. Adding creates the
// entry when it is missing. An add by a user already listed, or a removal by one not listed,
// returns false and leaves row untouched. Removing the last user drops the entry itself.
bool changeReaction(QJsonObject &row, const ReactionKey &key, const QString &userId, bool add)
{
    QJsonArray reactions = row.value("reactions").toArray();
    qsizetype index = -1;
    for (qsizetype i = 0; i < reactions.size(); ++i)
        if (reactions[i].toObject().value("key").toString() == key.key)
            index = i;
    if (index < 0) {
        if (!add)
            return false;
        // kind is custom exactly when the key carries a custom emoji id, and the unused emoji
        // field is stored as null.
        reactions.append(QJsonObject{{"key", key.key}, {"kind", key.customEmojiId.isEmpty() ? "unicode" : "custom"},
                                     {"unicodeEmoji", key.unicodeEmoji.isEmpty() ? QJsonValue() : QJsonValue(key.unicodeEmoji)},
                                     {"customEmojiId", key.customEmojiId.isEmpty() ? QJsonValue() : QJsonValue(key.customEmojiId)},
                                     {"userIds", QJsonArray()}});
        index = reactions.size() - 1;
    }
    QJsonObject reaction = reactions[index].toObject();
    QJsonArray users = reaction.value("userIds").toArray();
    if (users.contains(userId) == add)
        return false;
    if (add) {
        users.append(userId);
    } else {
        // Removal walks backwards so that removeAt does not shift indexes still to be checked, and
        // it drops every copy of the id.
        for (qsizetype i = users.size() - 1; i >= 0; --i)
            if (users[i].toString() == userId)
                users.removeAt(i);
    }
    reaction.insert("userIds", users);
    if (users.isEmpty())
        reactions.removeAt(index);
    else
        reactions[index] = reaction;
    row.insert("reactions", reactions);
    return true;
}

namespace {

// A unicode key needs no lookup. A custom emoji must exist in the emojis table, and one whose
// serverId differs from the scope's server needs canUseExternalEmoji.
std::optional<Reply> checkReactionKey(Service &service, const MessageScope &scope, const ReactionKey &key)
{
    if (!key.isValid())
        return messageError(400, QStringLiteral("messages.request_invalid"), QStringLiteral("Send unicodeEmoji or customEmojiId."));
    if (key.customEmojiId.isEmpty())
        return std::nullopt;
    const QJsonObject emoji = service.state().table("emojis").get(key.customEmojiId);
    if (emoji.isEmpty())
        return messageError(400, QStringLiteral("messages.request_invalid"), QStringLiteral("Unknown emoji."));
    if (emoji.value("serverId").toString() != scope.serverId && !scope.canUseExternalEmoji)
        return forbidden();
    return std::nullopt;
}

// The key is checked before the permission, so a malformed body answers 400 even without canReact,
// and removing one's own reaction needs no canReact at all. Storage, the reaction event and the
// author notification happen only when changeReaction reports a change. The current summaries are
// returned either way, so repeating a call returns the same result.
Reply react(Service &service, const MessageScope &scope, QJsonObject row, const QJsonObject &source, bool add)
{
    const ReactionKey key = readReactionKey(source);
    if (auto failure = checkReactionKey(service, scope, key))
        return *failure;
    if (add && !scope.canReact)
        return forbidden();
    if (changeReaction(row, key, scope.viewerId, add)) {
        service.state().table("messages").put(row);
        service.state().changed();
        publishReactions(service, scope, row);
        if (add) {
            const bool channel = scope.kind == MessageScope::Channel;
            // Only adds notify the message author. The field names switch between the channel and
            // conversation forms, and a custom emoji is shown as the text :custom:.
            notify(service, row.value("authorId").toString(),
                   channel ? QStringLiteral("message_reacted") : QStringLiteral("conversation_message_reacted"), scope.viewerId,
                   QJsonObject{{channel ? "channelId" : "conversationId", scope.id},
                               {channel ? "messageId" : "conversationMessageId", row.value("id")},
                               {"serverId", channel ? QJsonValue(scope.serverId) : QJsonValue()},
                               {"serverName", channel ? QJsonValue(scope.serverName) : QJsonValue()},
                               {channel ? "channelName" : "conversationName", scope.container.value("name")},
                               {"title", findUser(service, scope.viewerId).value("displayName").toString()},
                               {"body", key.unicodeEmoji.isEmpty() ? QStringLiteral(":custom:") : key.unicodeEmoji}});
        }
    }
    return Reply::json(QJsonObject{{"reactions", reactionSummaries(service, row, scope.viewerId)}});
}

// The cursor is searched for in the list from messagesOf before deleted rows are removed. The list
// is then cut just before the cursor, deleted rows are dropped, and the last limit rows are
// returned. For example, with 120 live rows, the cursor at index 80 and limit 50: start is 30, the
// slice holds rows 30 to 79, hasMore is true and oldestId is the id of row 30.
Reply page(Service &service, const MessageScope &scope, RequestContext &context)
{
    if (!scope.canRead)
        return forbidden();
    bool ok = false;
    // A limit of 0 becomes 1, and a missing limit gives kDefaultPage.
    const int limit = qMax(1, queryNumber(context, "limit", kDefaultPage, kMaxPage, &ok));
    if (!ok)
        return messageError(400, QStringLiteral("messages.request_invalid"), QStringLiteral("limit is a number."));
    // The cursor may name a message deleted since its page was read: the client keeps the
    // oldest id it was given, so deleted rows still mark their place in the history.
    QList<QJsonObject> rows = messagesOf(service, scope, true);
    qsizetype end = rows.size();
    if (context.hasQuery("before")) {
        const QString before = context.queryValue("before");
        end = -1;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].value("id").toString() == before)
                end = i;
        // A cursor id that is not in the list at all answers 404.
        if (end < 0)
            return messageNotFound();
    }
    rows = rows.mid(0, end);
    rows.removeIf([](const QJsonObject &row) { return row.value("isDeleted").toBool(); });
    end = rows.size();
    const qsizetype start = qMax<qsizetype>(0, end - limit);
    const QList<QJsonObject> slice = rows.mid(start, end - start);
    return Reply::json(QJsonObject{{"messages", recordsOf(service, slice, scope.viewerId)}, {"hasMore", start > 0},
                                   {"oldestId", slice.isEmpty() ? QJsonValue() : slice.first().value("id")}});
}

// before and after default to 25 and are capped at kMaxPage. The window runs from before rows
// ahead of the target to after rows past it, and mid clips the end to the list. For example, with
// the target at index 10 and before and after both 25: start is 0, length is 36, and hasOlder is
// false.
Reply context(Service &service, const MessageScope &scope, RequestContext &request)
{
    if (!scope.canRead)
        return forbidden();
    bool okBefore = false;
    bool okAfter = false;
    const int before = queryNumber(request, "before", 25, kMaxPage, &okBefore);
    const int after = queryNumber(request, "after", 25, kMaxPage, &okAfter);
    if (!okBefore || !okAfter)
        return messageError(400, QStringLiteral("messages.request_invalid"), QStringLiteral("before and after are numbers."));
    const QList<QJsonObject> rows = messagesOf(service, scope);
    const QString target = request.param("messageId");
    qsizetype index = -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].value("id").toString() == target)
            index = i;
    if (index < 0)
        return messageNotFound();
    const qsizetype start = qMax<qsizetype>(0, index - before);
    const QList<QJsonObject> slice = rows.mid(start, index - start + 1 + after);
    return Reply::json(QJsonObject{{"messages", recordsOf(service, slice, scope.viewerId)}, {"hasOlder", start > 0},
                                   {"messageId", target}});
}

// Endpoints that channels and conversations share, under their own prefix.
void registerSharedEndpoints(Service &service, const QString &prefix, const QString &idParam, const Opener &open)
{
    // withScope wraps a handler so that it first opens the scope for the path id and the caller,
    // answering 404 when open returns nothing. service is captured by reference and must outlive
    // the registered routes.
    const auto withScope = [&service, open, idParam](auto body) {
        return [&service, open, idParam, body](RequestContext &context) {
            const auto scope = open(service, context.param(idParam), context.userId);
            if (!scope)
                return scopeNotFound(idParam == QLatin1String("channelId") ? MessageScope::Channel : MessageScope::Conversation);
            return body(*scope, context);
        };
    };
    // withMessage adds a lookup of messageId inside the opened scope, answering 404 when it is not
    // there. The row is handed on so handlers that take it by value can change their own copy.
    const auto withMessage = [&service, withScope](auto body) {
        return withScope([&service, body](const MessageScope &scope, RequestContext &context) {
            const QJsonObject row = messageIn(service, scope, context.param("messageId"));
            if (row.isEmpty())
                return messageNotFound();
            return body(scope, row, context);
        });
    };

    service.api("GET", prefix + "/messages", withScope([&service](const MessageScope &scope, RequestContext &context) {
        return page(service, scope, context);
    }));
    service.api("POST", prefix + "/messages", withScope([&service](const MessageScope &scope, RequestContext &context) {
        return sendMessage(service, scope, context.body);
    }));
    service.api("GET", prefix + "/messages/{messageId}/context", withScope([&service](const MessageScope &scope, RequestContext &context) {
        return mirvane::devservice::context(service, scope, context);
    }));
    service.api("PATCH", prefix + "/messages/{messageId}", withMessage([&service](const MessageScope &scope, const QJsonObject &row, RequestContext &context) {
        return editMessage(service, scope, row, context.body);
    }));
    service.api("DELETE", prefix + "/messages/{messageId}", withMessage([&service](const MessageScope &scope, const QJsonObject &row, RequestContext &) {
        return deleteMessage(service, scope, row);
    }));
    service.api("POST", prefix + "/messages/{messageId}/report", withMessage([&service](const MessageScope &scope, const QJsonObject &row, RequestContext &context) {
        return reportMessage(service, scope, row, context.body);
    }));
    service.api("PUT", prefix + "/messages/{messageId}/reactions/me", withMessage([&service](const MessageScope &scope, const QJsonObject &row, RequestContext &context) {
        return react(service, scope, row, context.body, true);
    }));
    service.api("DELETE", prefix + "/messages/{messageId}/reactions/me", withMessage([&service](const MessageScope &scope, const QJsonObject &row, RequestContext &context) {
        return react(service, scope, row, context.body, false);
    }));
    service.api("DELETE", prefix + "/messages/{messageId}/reactions", withMessage([&service](const MessageScope &scope, QJsonObject row, RequestContext &) {
        // Clearing all reactions needs canManageReactions in a channel; in a conversation only the
        // message author may do it.
        const bool allowed = scope.kind == MessageScope::Channel ? scope.canManageReactions
                                                                 : row.value("authorId").toString() == scope.viewerId;
        if (!allowed)
            return forbidden();
        row.insert("reactions", QJsonArray());
        service.state().table("messages").put(row);
        service.state().changed();
        publishReactions(service, scope, row);
        return Reply::empty();
    }));
    service.api("GET", prefix + "/messages/{messageId}/reactions/details", withMessage([&service](const MessageScope &scope, const QJsonObject &row, RequestContext &context) {
        // The query is shaped like a reaction body so that readReactionKey can parse it. When
        // neither or both parameters are given the key is invalid and every reaction is returned;
        // otherwise only the entry with that key is returned.
        QJsonObject keySource;
        if (context.hasQuery("unicodeEmoji"))
            keySource.insert("unicodeEmoji", context.queryValue("unicodeEmoji"));
        if (context.hasQuery("customEmojiId"))
            keySource.insert("customEmojiId", context.queryValue("customEmojiId"));
        const ReactionKey key = readReactionKey(keySource);
        QJsonArray details;
        for (const QJsonValue &detail : reactionDetails(service, row, scope.viewerId))
            if (!key.isValid() || detail.toObject().value("key").toString() == key.key)
                details.append(detail);
        return Reply::json(QJsonObject{{"reactions", details}});
    }));
}

} // namespace

// Both shared sets use the same handlers under different prefixes, and each set's opener builds
// the scope whose flags those handlers check.
void registerMessageRoutes(Service &service)
{
    registerSharedEndpoints(service, "/channels/{channelId}", "channelId", openChannelMessages);
    registerSharedEndpoints(service, "/conversations/{conversationId}", "conversationId", openConversationMessages);
    registerChannelOnlyRoutes(service);
    registerNotificationRoutes(service);
    registerLinkPreviewRoutes(service);
}

} // namespace mirvane::devservice
