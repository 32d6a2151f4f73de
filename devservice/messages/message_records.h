#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace mirvane::devservice {

class Service;

// Message as the client receives it, from a stored row, for one viewer.
QJsonObject messageRecord(Service &service, const QJsonObject &row, const QString &viewerId);
// Reaction summaries of a stored row for one viewer (entries with no users left out).
QJsonArray reactionSummaries(Service &service, const QJsonObject &row, const QString &viewerId);
// Reaction details: the summaries plus who reacted.
QJsonArray reactionDetails(Service &service, const QJsonObject &row, const QString &viewerId);

// The key of a reaction request ({unicodeEmoji} or {customEmojiId}); empty when neither or both.
struct ReactionKey
{
    QString key;
    QString unicodeEmoji;
    QString customEmojiId;
    bool isValid() const { return !key.isEmpty(); }
};
ReactionKey readReactionKey(const QJsonObject &source);

} // namespace mirvane::devservice
