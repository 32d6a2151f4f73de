/*
 * Reads a search reply into hits with excerpts and shortens excerpt text by code points. The reply
 * may be a bare list or an object holding one of several list and cursor keys. unitsForCodePoints
 * and codePointCount both step through the string with startsPair, so a cut never falls inside a
 * surrogate pair.
 */
#include "client/api/search_page.h"

#include "client/api/json_read.h"

#include <QJsonArray>
#include <algorithm>

namespace mirvane {
namespace {

constexpr int searchExcerptLength = 180;

bool startsPair(const QString &text, qsizetype i)
{
    // Callers pass i < size. A high surrogate in the last unit, or one not followed by a low
    // surrogate, counts as a single unit.
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

// The first `count` code points of `text`, as a count of UTF-16 units.
qsizetype unitsForCodePoints(const QString &text, qsizetype count)
{
    qsizetype units = 0;
    // Example: "a😀b" with count 2 steps 1 unit and then 2, giving 3.
    for (qsizetype points = 0; points < count && units < text.size(); ++points)
        units += startsPair(text, units) ? 2 : 1;
    return units;
}

qsizetype codePointCount(const QString &text)
{
    qsizetype points = 0;
    for (qsizetype units = 0; units < text.size(); ++points)
        units += startsPair(text, units) ? 2 : 1;
    return points;
}

std::optional<SearchHit> hitFromEntry(const QJsonValue &entry, const ExcerptTexts &texts)
{
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    // With no "message" key the entry itself is the message. A "message" that is not an object
    // reads as an empty record and is dropped.
    const QJsonValue message = object.contains(u"message") ? object.value(u"message") : entry;
    const QJsonObject record = message.toObject();
    if (!record.value(u"id").isString())
        return std::nullopt;
    const std::optional<QString> given = json::nonBlankText(object, u"excerpt");
    // A non-blank excerpt on the entry wins; otherwise one is built from the record at 180 code
    // points.
    return SearchHit{record, given ? *given : messageExcerpt(record, searchExcerptLength, texts)};
}

} // namespace

QString shortenExcerpt(const QString &text, int maxLength)
{
    if (codePointCount(text) <= maxLength)
        return text;
    // With maxLength 180 this keeps 177 code points plus "...". A maxLength below 3 gives just
    // "...".
    return text.left(unitsForCodePoints(text, std::max(0, maxLength - 3))) + QStringLiteral("...");
}

QString messageExcerpt(const QJsonObject &message, int maxLength, const ExcerptTexts &texts)
{
    const QString content = json::text(message, u"content").trimmed();
    if (!content.isEmpty())
        return shortenExcerpt(content, maxLength);
    const qsizetype attachments = json::array(message, u"attachments").size();
    // Attachments with no attachmentCount function set fall through to the unavailable text.
    if (attachments > 0 && texts.attachmentCount)
        return texts.attachmentCount(static_cast<int>(attachments));
    return texts.contentUnavailable;
}

SearchPage readSearchPage(const QJsonValue &body, const ExcerptTexts &texts)
{
    QJsonArray entries;
    SearchPage page;
    if (body.isArray()) {
        entries = body.toArray();
    } else if (body.isObject()) {
        // The list is the first of results, messages, items; the cursor the first text
        // of nextCursor, beforeMessageId, cursor (the preferred {messages,
        // beforeMessageId} form reads the same).
        const QJsonObject object = body.toObject();
        for (QStringView key : {u"results", u"messages", u"items"}) {
            if (object.value(key).isArray()) {
                entries = object.value(key).toArray();
                break;
            }
        }
        for (QStringView key : {u"nextCursor", u"beforeMessageId", u"cursor"}) {
            // The assignment stores each try, so nextCursor stays absent when none of the three
            // keys holds text.
            if ((page.nextCursor = json::optionalText(object, key)))
                break;
        }
    }
    // Results can be shorter than the list, since skipped entries leave no gap.
    for (const QJsonValue &entry : entries) {
        if (std::optional<SearchHit> hit = hitFromEntry(entry, texts))
            page.results.append(std::move(*hit));
    }
    return page;
}

} // namespace mirvane
