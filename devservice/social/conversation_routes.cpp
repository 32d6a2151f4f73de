/*
 * Serves the conversation endpoints: list, read, open a direct chat, create a group, add members
 * and rename a group. Every route that takes a conversation id loads it through ownConversation,
 * so a non-member gets the same not-found reply as an unknown id. Writes go through
 * createConversation, or through a put followed by state().changed(). Then announceConversation
 * tells every member. Adding people also sends each newcomer a notification. Blocks are checked
 * between the acting user and each added user only.
 */
#include "core/body_reader.h"
#include "core/service.h"
#include "messages/notifications.h"
#include "social/conversation_records.h"
#include "social/relationships.h"
#include "users/user_records.h"

#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// The cap counts the owner too. A creator may list up to 9 others, and addMembers checks existing
// plus new members against the same total.
constexpr int kMaxGroupMembers = 10;

Reply conversationNotFound()
{
    return errors::notFound(QStringLiteral("conversations.not_found"), QStringLiteral("Conversation not found."));
}

Reply invalid(const QString &message)
{
    return errors::badRequest(QStringLiteral("request.invalid"), message);
}

// Returns empty both for an unknown id and when userId is not in memberIds, which hides other
// people's conversations.
QJsonObject ownConversation(Service &service, const QString &id, const QString &userId)
{
    const QJsonObject conversation = service.state().table("conversations").get(id);
    return conversationMemberIds(conversation).contains(userId) ? conversation : QJsonObject();
}

// A user may be put in a conversation by someone unless either blocked the other.
std::optional<Reply> checkAddable(Service &service, const QString &actorId, const QStringList &userIds)
{
    // The first failing id decides the reply, and a missing user is reported before any block is
    // checked.
    for (const QString &id : userIds) {
        const QJsonObject user = findUser(service, id);
        if (user.isEmpty())
            return errors::notFound(QStringLiteral("friends.user_not_found"), QStringLiteral("User not found."));
        if (isBlockedEitherWay(service, actorId, id))
            return errors::forbidden(QStringLiteral("messages.direct_message_blocked"));
    }
    return std::nullopt;
}

// There are three outcomes. No name, or one that trims to empty, gives null. A trimmed name over
// 100 characters gives nullopt. Anything else gives the trimmed text, so "  Team  " becomes
// "Team".
std::optional<QJsonValue> groupName(BodyReader &body)
{
    const auto name = body.optionalText("name");
    if (!name)
        return QJsonValue();
    const QString trimmedName = name->trimmed();
    if (trimmedName.size() > 100)
        return std::nullopt;
    return trimmedName.isEmpty() ? QJsonValue() : QJsonValue(trimmedName);
}

// Sends each newcomer a notification with the actor's display name as its title.
void welcome(Service &service, const QJsonObject &conversation, const QString &actorId, const QStringList &newMembers)
{
    for (const QString &id : newMembers)
        notify(service, id, QStringLiteral("conversation_member_added"), actorId,
               QJsonObject{{"conversationId", conversation.value("id")}, {"conversationName", conversation.value("name")},
                           {"title", findUser(service, actorId).value("displayName")},
                           {"body", QStringLiteral("added you to a conversation")}});
}

Reply createGroup(Service &service, RequestContext &context)
{
    BodyReader body(context.body);
    QStringList members = body.textList("memberUserIds");
    const auto name = groupName(body);
    if (body.failed())
        return body.error();
    if (!name)
        return invalid(QStringLiteral("The name is too long."));
    // The creator is prepended as first member and owner below, so listing yourself does not count
    // twice. For example, me sending ["a","b","a","me"] leaves ["a","b"], 3 members in all.
    members.removeAll(context.userId);
    members.removeDuplicates();
    // At least one other user is needed, and at most 10 people including the creator.
    if (members.isEmpty() || members.size() + 1 > kMaxGroupMembers)
        return invalid(QStringLiteral("A group has 2 to 10 members."));
    if (auto failure = checkAddable(service, context.userId, members))
        return *failure;
    const QJsonObject conversation = createConversation(service, QStringLiteral("group"), context.userId,
                                                        QStringList{context.userId} + members, *name);
    announceConversation(service, conversation);
    welcome(service, conversation, context.userId, members);
    return Reply::json(conversationSummary(service, conversation), 201);
}

Reply addMembers(Service &service, RequestContext &context)
{
    QJsonObject conversation = ownConversation(service, context.param("conversationId"), context.userId);
    if (conversation.isEmpty())
        return conversationNotFound();
    BodyReader body(context.body);
    QStringList added = body.textList("userIds");
    const auto name = groupName(body);
    if (body.failed())
        return body.error();
    if (!name)
        return invalid(QStringLiteral("The name is too long."));
    QStringList members = conversationMemberIds(conversation);
    // Existing members and duplicates are removed before counting. With 3 members and
    // ["x","x","m1"] where m1 already belongs, only ["x"] remains, 4 in all.
    for (const QString &id : members)
        added.removeAll(id);
    added.removeDuplicates();
    if (added.isEmpty() || members.size() + added.size() > kMaxGroupMembers)
        return invalid(QStringLiteral("Add 1 or more new members, 10 at most in all."));
    if (auto failure = checkAddable(service, context.userId, added))
        return *failure;
    // The direct row itself is left unchanged. The new group gets a fresh id, and the actor
    // becomes its owner.
    if (conversation.value("type").toString() == QLatin1String("direct")) {
        // A new group, so that the newcomers do not read the two people's direct history.
        conversation = createConversation(service, QStringLiteral("group"), context.userId, members + added, *name);
    } else {
        conversation.insert("memberIds", QJsonArray::fromStringList(members + added));
        // The name is replaced only when the body has a name key, so a members-only request keeps
        // the current name. A blank name clears it to null.
        if (body.has("name"))
            conversation.insert("name", *name);
        service.state().table("conversations").put(conversation);
        service.state().changed();
    }
    announceConversation(service, conversation);
    welcome(service, conversation, context.userId, added);
    // Replies 200, even when a direct conversation was turned into a new group.
    return Reply::json(conversationSummary(service, conversation));
}

} // namespace

void registerConversationRoutes(Service &service)
{
    service.api("GET", "/conversations", [&service](RequestContext &context) {
        QList<QJsonObject> mine = service.state().table("conversations").where([&](const QJsonObject &row) {
            return conversationMemberIds(row).contains(context.userId);
        });
        // Recency is lastMessageAt, or updatedAt when there is no message yet. Ordering is newest
        // first by plain text comparison of these timestamp strings, and stable_sort keeps where()
        // order for ties.
        const auto recency = [](const QJsonObject &row) {
            const QString last = row.value("lastMessageAt").toString();
            return last.isEmpty() ? row.value("updatedAt").toString() : last;
        };
        std::stable_sort(mine.begin(), mine.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            return recency(a) > recency(b);
        });
        QJsonArray out;
        for (const QJsonObject &row : mine)
            out.append(conversationSummary(service, row));
        return Reply::json(out);
    });
    service.api("GET", "/conversations/{conversationId}", [&service](RequestContext &context) {
        const QJsonObject conversation = ownConversation(service, context.param("conversationId"), context.userId);
        return conversation.isEmpty() ? conversationNotFound() : Reply::json(conversationSummary(service, conversation));
    });
    service.api("POST", "/conversations/direct/{userId}", [&service](RequestContext &context) {
        const QString target = context.param("userId");
        const QJsonObject user = findUser(service, target);
        // Opening a chat with yourself gets the same not-found reply as an unknown user.
        if (user.isEmpty() || target == context.userId)
            return errors::notFound(QStringLiteral("friends.user_not_found"), QStringLiteral("User not found."));
        // An existing direct conversation is returned with 200 before any block or privacy check,
        // so later blocks do not stop it from being reopened here.
        QJsonObject conversation = directConversation(service, context.userId, target);
        if (!conversation.isEmpty())
            return Reply::json(conversationSummary(service, conversation));
        // allowDirectMessagesFromNonFriends counts as true when the user row lacks it. When it is
        // false, only accepted friends may start a new direct chat.
        if (isBlockedEitherWay(service, context.userId, target)
            || (!user.value("allowDirectMessagesFromNonFriends").toBool(true) && !areFriends(service, context.userId, target)))
            return errors::forbidden(QStringLiteral("messages.direct_message_blocked"));
        conversation = createConversation(service, QStringLiteral("direct"), context.userId, {context.userId, target}, QJsonValue());
        announceConversation(service, conversation);
        return Reply::json(conversationSummary(service, conversation), 201);
    });
    service.api("POST", "/conversations/group", [&service](RequestContext &context) { return createGroup(service, context); });
    service.api("POST", "/conversations/{conversationId}/members", [&service](RequestContext &context) { return addMembers(service, context); });
    service.api("PATCH", "/conversations/{conversationId}", [&service](RequestContext &context) {
        QJsonObject conversation = ownConversation(service, context.param("conversationId"), context.userId);
        if (conversation.isEmpty())
            return conversationNotFound();
        // Only groups can be renamed; direct conversations are rejected.
        if (conversation.value("type").toString() != QLatin1String("group"))
            return invalid(QStringLiteral("Only groups have a name."));
        BodyReader body(context.body);
        const auto name = groupName(body);
        if (body.failed())
            return body.error();
        if (!name)
            return invalid(QStringLiteral("The name is too long."));
        // Unlike addMembers, the name is always written here, so a body without a name clears it
        // to null.
        conversation.insert("name", *name);
        service.state().table("conversations").put(conversation);
        service.state().changed();
        announceConversation(service, conversation);
        return Reply::json(conversationSummary(service, conversation));
    });
}

} // namespace mirvane::devservice
