/*
 * Turns a conversation summary's JSON into the strings the inbox shows: a title from the summary's
 * name or its members' display names, a fallback text, a one-line message preview and a short
 * activity time. titleOf relies on otherMember for direct conversations, and inboxTitle relies on
 * titleOf. The time helpers pass one fixed option set to the i18n date formatter.
 */
#include "client/social/conversation_text.h"

#include "client/api/json_read.h"
#include "client/i18n/formatting.h"
#include "client/i18n/translate.h"

#include <QStringList>

namespace mirvane::conversations {

namespace {

QString memberDisplayName(const QJsonObject &member) { return json::text(member, u"displayName").trimmed(); }

} // namespace

std::optional<QJsonObject> otherMember(const QJsonObject &summary, const QString &currentUserId)
{
    const QList<QJsonObject> members = json::objects(summary, u"members");
    if (members.isEmpty())
        return std::nullopt;
    // The first member whose userId differs from the current user wins. When every member matches,
    // as in a conversation holding only oneself, the first member is returned instead.
    for (const QJsonObject &member : members) {
        if (json::text(member, u"userId") != currentUserId)
            return member;
    }
    return members.first();
}

std::optional<QString> titleOf(const QJsonObject &summary, const QString &currentUserId)
{
    if (const auto name = json::nonBlankText(summary, u"name"))
        return name->trimmed();
    // A group title takes up to three non-blank display names in member order. For example,
    // members "Ana", "", "Bo", "Cy", "Di" give "Ana, Bo, Cy". A group never falls back to
    // otherMember.
    if (json::text(summary, u"type") == u"group") {
        QStringList names;
        for (const QJsonObject &member : json::objects(summary, u"members")) {
            const QString name = memberDisplayName(member);
            if (!name.isEmpty())
                names.append(name);
            if (names.size() == 3)
                break;
        }
        if (names.isEmpty())
            return std::nullopt;
        return names.join(QStringLiteral(", "));
    }
    if (const auto other = otherMember(summary, currentUserId)) {
        const QString name = memberDisplayName(*other);
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

QString inboxTitle(const QJsonObject &summary, const QString &currentUserId)
{
    if (const auto title = titleOf(summary, currentUserId))
        return *title;
    return i18n::translate(json::text(summary, u"type") == u"group" ? QStringLiteral("social.inbox.groupFallback")
                                                                    : QStringLiteral("social.inbox.directFallback"));
}

QString previewOf(const QString &content)
{
    // simplified(): every run of white space as one blank, trimmed.
    const QString text = content.simplified();
    if (text.size() <= previewLimit)
        return text;
    // Cutting to 55 characters and then adding the ellipsis keeps the result within previewLimit.
    // Trailing blanks are chopped first, so the ellipsis never follows a space. For example, a
    // 60-character text becomes at most 55 characters plus the ellipsis.
    QString cut = text.left(previewLimit - 1);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut + QChar(0x2026);
}

QString shortDateTime(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    // Built once and shared by every call.
    static const QJsonObject options{{QStringLiteral("day"), QStringLiteral("numeric")},
                                     {QStringLiteral("month"), QStringLiteral("short")},
                                     {QStringLiteral("hour"), QStringLiteral("2-digit")},
                                     {QStringLiteral("minute"), QStringLiteral("2-digit")}};
    return i18n::formatDateTime(time, options);
}

QString activityText(const QJsonObject &summary)
{
    const QDateTime last = json::time(summary, u"lastMessageAt");
    // When neither time is valid, shortDateTime yields an empty string.
    return shortDateTime(last.isValid() ? last : json::time(summary, u"updatedAt"));
}

QString displayNameOf(const QJsonObject &person)
{
    const auto display = json::nonBlankText(person, u"displayName");
    return display ? display->trimmed() : json::text(person, u"username");
}

QString initialOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

} // namespace mirvane::conversations
