/*
 * Pure helpers over reaction summary JSON. matches identifies an entry by its custom id for a
 * custom request, else by kind "unicode" and the emoji text, and mergeReaction uses it to apply
 * one add or remove to a list locally. builtInEmoji builds the picker's list once and hands out
 * the same list on every call.
 */
#include "client/chat/reactions.h"

#include "client/api/json_read.h"

namespace mirvane::reactions {
namespace {

bool isCustomEntry(const QJsonObject &entry)
{
    return json::text(entry, u"kind") == u"custom";
}

QString customIdOf(const QJsonObject &entry)
{
    return json::text(json::object(entry, u"customEmoji"), u"id");
}

bool matches(const QJsonObject &entry, const ReactionRequest &request)
{
    // A custom request never matches a unicode entry and a unicode request never matches a custom
    // one, even when the texts agree.
    if (request.isCustom())
        return isCustomEntry(entry) && customIdOf(entry) == request.customEmojiId;
    return json::text(entry, u"kind") == u"unicode" && json::text(entry, u"unicodeEmoji") == request.unicodeEmoji;
}

} // namespace

ReactionRequest requestFor(const QJsonObject &entry)
{
    // Only kind "custom" gives a custom request; any other kind, or none, is read as unicode.
    if (isCustomEntry(entry))
        return ReactionRequest{{}, customIdOf(entry)};
    return ReactionRequest{json::text(entry, u"unicodeEmoji"), {}};
}

QString entryName(const QJsonObject &entry)
{
    const QString custom = json::text(json::object(entry, u"customEmoji"), u"name");
    if (!custom.isEmpty())
        return custom;
    const QString unicode = json::text(entry, u"unicodeEmoji");
    return unicode.isEmpty() ? QStringLiteral("emoji") : unicode;
}

QList<QJsonObject> visibleEntries(const QList<QJsonObject> &entries)
{
    QList<QJsonObject> shown;
    for (const QJsonObject &entry : entries) {
        // Entries whose count is 0 or below are left out.
        if (json::number(entry, u"count") > 0)
            shown.append(entry);
    }
    return shown;
}

QList<QJsonObject> mergeReaction(const QList<QJsonObject> &entries, const ReactionRequest &request, bool remove,
                                 const std::optional<QJsonObject> &customEmoji)
{
    // A request with neither emoji nor id returns the list unchanged.
    if (request.key().isEmpty())
        return entries;
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const QJsonObject &entry) { return matches(entry, request); });
    QList<QJsonObject> merged = entries;
    if (found == entries.cend()) {
        // Removing a reaction the list does not hold changes nothing.
        if (remove)
            return entries;
        QJsonObject added;
        if (request.isCustom()) {
            QJsonValue emoji = QJsonValue::Null;
            if (customEmoji)
                emoji = *customEmoji;
            else {
                // Without a given emoji object, the first entry with the same custom id lends its
                // customEmoji; if none has it, the field stays null.
                for (const QJsonObject &entry : entries) {
                    if (customIdOf(entry) == request.customEmojiId) {
                        emoji = entry.value(u"customEmoji");
                        break;
                    }
                }
            }
            added = {{QStringLiteral("key"), request.customEmojiId}, {QStringLiteral("kind"), QStringLiteral("custom")},
                     {QStringLiteral("unicodeEmoji"), QJsonValue::Null}, {QStringLiteral("customEmoji"), emoji}};
        } else {
            added = {{QStringLiteral("key"), request.unicodeEmoji}, {QStringLiteral("kind"), QStringLiteral("unicode")},
                     {QStringLiteral("unicodeEmoji"), request.unicodeEmoji},
                     {QStringLiteral("customEmoji"), QJsonValue::Null}};
        }
        // A new entry counts only the user: count 1, reacted by them.
        added.insert(QStringLiteral("count"), 1);
        added.insert(QStringLiteral("reactedByCurrentUser"), true);
        merged.append(added);
        return merged;
    }

    const qsizetype index = found - entries.cbegin();
    QJsonObject entry = *found;
    // A negative count is read as 0.
    const int count = std::max(0, int(json::number(entry, u"count")));
    const bool mine = json::boolean(entry, u"reactedByCurrentUser");
    // Count 3 not mine plus an add gives 4; count 3 already mine plus an add stays 3; a remove
    // from 1 or from 0 gives 0 and drops the entry.
    const int newCount = remove ? std::max(0, count - 1) : (mine ? count : count + 1);
    if (newCount == 0) {
        merged.removeAt(index);
        return merged;
    }
    entry.insert(QStringLiteral("count"), newCount);
    // The flag follows the action, not its previous value.
    entry.insert(QStringLiteral("reactedByCurrentUser"), !remove);
    entry.insert(QStringLiteral("key"), request.key());
    merged[index] = entry;
    return merged;
}

const QStringList &builtInEmoji()
{
    // The local static is built once on the first call; later calls return the same list.
    static const QStringList list = [] {
        static constexpr char32_t codePoints[] = {
            0x1F600, 0x1F601, 0x1F602, 0x1F923, 0x1F605, 0x1F60A, 0x1F60D, 0x1F618, 0x1F60E, 0x1F929,
            0x1F60F, 0x1F914, 0x1F634, 0x1F62D, 0x1F621, 0x1F973, 0x1F389, 0x2728,  0x1F525, 0x1F4AF,
            0x1F44D, 0x1F44E, 0x1F64F, 0x1F44F, 0x1F496, 0x1F499, 0x1F49A, 0x1F49C, 0x1F90D, 0x1F494,
            0x1F440, 0x1FAE1, 0x1F91D, 0x2705,  0x274C,  0x26A1,  0x1F308, 0x2615,  0x1F36F, 0x1F3AE,
            0x1F9E0, 0x1F680, 0x1FAF6, 0x1F92F, 0x1F62C, 0x1F604, 0x1F637, 0x1F916,
        };
        QStringList emoji;
        for (char32_t codePoint : codePoints)
            emoji.append(QString::fromUcs4(&codePoint, 1));
        return emoji;
    }();
    return list;
}

} // namespace mirvane::reactions
