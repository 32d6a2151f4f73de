/*
 * Builds the one-line title and body of a desktop notification from a notification item's JSON
 * members. title picks a context name and puts the actor before it. body adds a channel or
 * conversation prefix and passes the result to oneLineBody. oneLineBody collapses white space and
 * cuts by code points, so surrogate pairs are never split.
 */
#include "client/notifications/notification_text.h"

#include "client/api/json_read.h"

namespace mirvane::notificationText {

namespace {

const QString fallbackText = QStringLiteral("Yeni bildirim");

// Trimmed text, empty for absent or non-text members.
QString trimmedText(const QJsonObject &item, const QString &key)
{
    return json::text(item, key).trimmed();
}

// The first `count` characters, never splitting a surrogate pair.
QString leftCodePoints(const QString &text, int count)
{
    qsizetype end = 0;
    // A high surrogate followed by a low one is taken as one step of two units; anything else is
    // one unit. For example, count 2 over an emoji followed by "a" takes 3 units.
    for (int taken = 0; taken < count && end < text.size(); ++taken)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
    return text.left(end);
}

qsizetype codePointCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate right after a high one is the second half of a pair and is not counted;
        // a lone surrogate counts as one.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

} // namespace

QString title(const QJsonObject &item)
{
    QString context = trimmedText(item, QStringLiteral("conversationName"));
    if (context.isEmpty())
        context = trimmedText(item, QStringLiteral("serverName"));
    if (context.isEmpty())
        context = QStringLiteral("Mirvane");
    const QString actor = trimmedText(item, QStringLiteral("actorDisplayName"));
    return actor.isEmpty() ? context : actor + QStringLiteral(" · ") + context;
}

QString body(const QJsonObject &item)
{
    QString prefix;
    const QString channelName = json::text(item, u"channelName");
    const QString conversationName = json::text(item, u"conversationName");
    // The names are not trimmed here, unlike in title, and the channel prefix wins when both names
    // are present.
    if (!channelName.isEmpty())
        prefix = QStringLiteral("#") + channelName + QStringLiteral(": ");
    else if (!conversationName.isEmpty())
        prefix = conversationName + QStringLiteral(": ");
    const QString text = json::optionalText(item, u"body").value_or(json::optionalText(item, u"title").value_or(fallbackText));
    return oneLineBody(prefix + text);
}

QString oneLineBody(const QString &text)
{
    const QString line = text.simplified();
    if (line.isEmpty())
        return fallbackText;
    // Length is counted in code points, so 180 emoji fit without a cut.
    if (codePointCount(line) <= bodyLimit)
        return line;
    // One place is kept for the ellipsis: 179 code points, then trailing spaces dropped, then "…",
    // so the result never exceeds 180.
    QString cut = leftCodePoints(line, bodyLimit - 1);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut + QChar(0x2026);
}

} // namespace mirvane::notificationText
