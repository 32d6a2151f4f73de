#pragma once

#include "messages/message_records.h"
#include "messages/message_scope.h"

namespace mirvane::devservice {

// NewMessage/MessageUpdated (or the conversation forms) to everyone who may see the message.
void publishMessage(Service &service, const MessageScope &scope, const QJsonObject &row, bool created);
void publishReactions(Service &service, const MessageScope &scope, const QJsonObject &row);
// Adds or removes one user's reaction on a stored row; false when nothing changed.
bool changeReaction(QJsonObject &row, const ReactionKey &key, const QString &userId, bool add);

} // namespace mirvane::devservice
