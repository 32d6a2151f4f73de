#pragma once
#include "client/api/api_types.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reaction summaries on a message (key, kind, unicodeEmoji, customEmoji, count,
// reactedByCurrentUser) and the changes the user makes to them.
namespace mirvane::reactions {

// One reaction as asked of the service: a unicode emoji or a custom emoji id.
struct ReactionRequest {
    QString unicodeEmoji;
    QString customEmojiId;

    // The custom emoji id, else the emoji; empty when neither is set.
    QString key() const { return customEmojiId.isEmpty() ? unicodeEmoji : customEmojiId; }
    bool isCustom() const { return !customEmojiId.isEmpty(); }
    ReactionKey toApiKey() const
    {
        return isCustom() ? ReactionKey::custom(customEmojiId) : ReactionKey::unicode(unicodeEmoji);
    }
};

// The request that toggles an entry of the bar.
ReactionRequest requestFor(const QJsonObject &entry);

// The custom emoji's name, else the unicode emoji, else "emoji".
QString entryName(const QJsonObject &entry);

// The entries shown in the bar: count above 0, in list order.
QList<QJsonObject> visibleEntries(const QList<QJsonObject> &entries);

// The list after the user added or removed one reaction, when the service's answer
// carries no list of its own. `customEmoji` is the emoji object for a new custom entry.
QList<QJsonObject> mergeReaction(const QList<QJsonObject> &entries, const ReactionRequest &request, bool remove,
                                 const std::optional<QJsonObject> &customEmoji = std::nullopt);

// The 48 emoji of the picker, in order.
const QStringList &builtInEmoji();

} // namespace mirvane::reactions
