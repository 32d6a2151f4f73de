#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace mirvane {

// A page of history, oldest first; `oldestId` is the `before` cursor of the next page.
struct MessagePage {
    QList<QJsonObject> messages;
    bool hasMore = false;
    std::optional<QString> oldestId;
};
MessagePage readMessagePage(const QJsonValue &body);

// The messages around a target message, oldest first.
struct MessageContext {
    QList<QJsonObject> messages;
    bool hasOlder = false;
    std::optional<QString> messageId;
};
MessageContext readMessageContext(const QJsonValue &body);

// Pins come as a bare list, or wrapped as {messages} or else {items}; anything else is empty.
QList<QJsonObject> pinnedMessagesFromReply(const QJsonValue &body);

// The `reactions` list of a reaction reply; none when the reply carries no list
// (an empty body), in which case the caller works the new list out itself.
std::optional<QList<QJsonObject>> reactionsFromReply(const QJsonValue &body);

} // namespace mirvane
