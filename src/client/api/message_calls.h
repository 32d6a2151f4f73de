/*
 * Declares the shared message helpers: builders that only shape queries and bodies, and reaction
 * calls that each take the message path and append their own suffix.
 */
#pragma once
// Calls that channel and conversation messages share, relative to one message's path.
#include "client/api/api_types.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace mirvane::apicall {

QList<QueryItem> historyQuery(const std::optional<QString> &before, int limit);
QList<QueryItem> contextQuery(int before, int after);
QJsonObject draftBody(const MessageDraft &draft);
QJsonObject editBody(const QString &content, bool suppressLinkPreview);

OutcomeTask clearAllReactions(RestTransport &rest, const QString &messagePath);
// Details send the reaction key as query items, while adding and removing send it as a JSON body.
ReplyTask getReactionDetails(RestTransport &rest, const QString &messagePath, const ReactionKey &key);
ReplyTask addReaction(RestTransport &rest, const QString &messagePath, const ReactionKey &key);
ReplyTask removeReaction(RestTransport &rest, const QString &messagePath, const ReactionKey &key);

} // namespace mirvane::apicall
