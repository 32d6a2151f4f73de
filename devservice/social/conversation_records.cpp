/*
 * Stores, summarizes and announces conversation rows kept in the service's "conversations" table.
 * createConversation writes a new row and marks the state changed. conversationSummary expands a
 * row for clients: it joins each member's user summary and the latest undeleted message from the
 * "messages" table. announceConversation pushes ConversationUpdated to the member ids in the row
 * it is given. Member ids are read from the row's memberIds array on every call, so an edited row
 * must be put back before it is announced.
 */
#include "social/conversation_records.h"

#include "core/clock.h"
#include "core/events.h"
#include "core/service.h"
#include "users/user_records.h"

#include <QJsonArray>

namespace mirvane::devservice {

QStringList conversationMemberIds(const QJsonObject &conversation)
{
    QStringList ids;
    // A missing or non-array memberIds yields an empty list, so an empty row has no members and
    // matches no user.
    for (const QJsonValue &id : conversation.value("memberIds").toArray())
        ids << id.toString();
    return ids;
}

QJsonObject conversationSummary(Service &service, const QJsonObject &conversation)
{
    const QString id = conversation.value("id").toString();
    QJsonArray members;
    for (const QString &userId : conversationMemberIds(conversation)) {
        QJsonObject member = userSummary(service, findUser(service, userId));
        member.insert("isOwner", conversation.value("ownerId").toString() == userId);
        members.append(member);
    }
    QJsonValue lastMessage;
    const auto messages = service.state().table("messages").where([&](const QJsonObject &row) {
        return row.value("conversationId").toString() == id && !row.value("isDeleted").toBool();
    });
    // lastMessage is whichever matching row where() returns last; when every message is deleted or
    // none exist it stays null.
    if (!messages.isEmpty()) {
        const QJsonObject last = messages.last();
        lastMessage = QJsonObject{{"authorId", last.value("authorId")},
                                  {"authorDisplayName", findUser(service, last.value("authorId").toString()).value("displayName")},
                                  {"content", last.value("content")}};
    }
    return QJsonObject{
        {"id", id},
        {"type", conversation.value("type")},
        {"name", conversation.value("name")},
        {"members", members},
        {"lastMessage", lastMessage},
        {"lastMessageAt", conversation.value("lastMessageAt")},
        {"updatedAt", conversation.value("updatedAt")},
    };
}

QJsonObject createConversation(Service &service, const QString &type, const QString &ownerId,
                               const QStringList &memberIds, const QJsonValue &name)
{
    const QString now = nowIso();
    const QJsonObject row{{"id", newId()}, {"type", type}, {"name", name}, {"ownerId", ownerId},
                          {"memberIds", QJsonArray::fromStringList(memberIds)}, {"createdAt", now},
                          {"updatedAt", now}, {"lastMessageAt", QJsonValue()}};
    service.state().table("conversations").put(row);
    service.state().changed();
    return row;
}

void announceConversation(Service &service, const QJsonObject &conversation)
{
    service.events().toUsers(conversationMemberIds(conversation), QStringLiteral("ConversationUpdated"),
                             QJsonObject{{"conversationId", conversation.value("id")}});
}

} // namespace mirvane::devservice
