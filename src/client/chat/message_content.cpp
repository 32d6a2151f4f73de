/*
 * Turns message content into a list of text, link and mention parts, renders those parts as Qt
 * rich text, and maps a clicked href back to what it stands for. render passes the text between
 * mention tokens through the link scanner and replaces each token by "@" plus the directory label.
 * toRichText escapes every piece of text and adds only its own anchor and span markup.
 * activationOf accepts only "mention:" hrefs with a valid id and addresses the links module deems
 * openable. Colours reach markup only after isSafeColor.
 */
#include "client/chat/message_content.h"

#include "client/chat/links.h"

namespace mirvane::content {
namespace {

using mentions::MentionType;

void appendLinksAndText(QList<ContentPart> &parts, const QString &text)
{
    // Empty text adds no part; otherwise each scanned piece becomes a Text or Link part whose
    // mention fields keep their defaults.
    if (text.isEmpty())
        return;
    for (const links::TextPart &part : links::scan(text)) {
        const auto kind = part.kind == links::TextPart::Kind::Link ? ContentPart::Kind::Link : ContentPart::Kind::Text;
        parts.append(ContentPart{kind, part.text, MentionType::User, {}, {}});
    }
}

// Escaped text with line breaks kept.
QString escaped(const QString &text)
{
    // Escaping comes first, so the inserted <br/> is not itself escaped.
    QString out = text.toHtmlEscaped();
    out.replace(u'\n', QStringLiteral("<br/>"));
    return out;
}

const QString mentionPrefix = QStringLiteral("mention:");

} // namespace

bool isSafeColor(const QString &colorHex)
{
    // Accepted lengths are 4, 7 and 9, that is "#" plus 3, 6 or 8 hex digits: "#1a2B3c" passes,
    // "#12345" and "red" fail.
    if (colorHex.size() != 4 && colorHex.size() != 7 && colorHex.size() != 9)
        return false;
    if (colorHex.at(0) != u'#')
        return false;
    for (qsizetype i = 1; i < colorHex.size(); ++i) {
        const char16_t c = colorHex.at(i).unicode();
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

QList<ContentPart> render(const QString &content, const mentions::MentionDirectory &directory,
                          MentionDecoding decoding)
{
    QList<ContentPart> parts;
    // Keep leaves tokens as raw text and only finds links.
    if (decoding == MentionDecoding::Keep) {
        appendLinksAndText(parts, content);
        return parts;
    }
    // copied is the index just past the last token consumed; for "hi <@id> x" the parts are Text
    // "hi ", the mention, then Text " x".
    qsizetype copied = 0;
    for (const mentions::MentionToken &token : mentions::findTokens(content)) {
        appendLinksAndText(parts, content.mid(copied, token.start - copied));
        const mentions::MentionDirectory::Entry entry = directory.lookup(token.type, token.id);
        // An unsafe colour is replaced by an empty one, so parts made here never carry it.
        parts.append(ContentPart{ContentPart::Kind::Mention, u'@' + entry.label, token.type, token.id,
                                 isSafeColor(entry.colorHex) ? entry.colorHex : QString()});
        copied = token.end;
    }
    appendLinksAndText(parts, content.mid(copied));
    return parts;
}

QString toRichText(const QList<ContentPart> &parts)
{
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const ContentPart &part : parts) {
        switch (part.kind) {
        case ContentPart::Kind::Text:
            html += escaped(part.text);
            break;
        case ContentPart::Kind::Link:
            // The address is escaped for the attribute and the label is escaped with its line
            // breaks kept.
            html += QStringLiteral("<a href=\"%1\">%2</a>").arg(part.text.toHtmlEscaped(), escaped(part.text));
            break;
        case ContentPart::Kind::Mention: {
            // The id is hexadecimal digits and hyphens only (the token grammar guarantees it).
            const QString kind = part.mentionType == MentionType::Role ? QStringLiteral("role") : QStringLiteral("user");
            // The colour is checked again here, so the rule also holds for parts not made by
            // render.
            const QString style = isSafeColor(part.colorHex)
                                      ? QStringLiteral(" style=\"color: %1; text-decoration: none\"").arg(part.colorHex)
                                      : QStringLiteral(" style=\"text-decoration: none\"");
            // For example a role mention becomes href "mention:role:<id>" around the bold, escaped
            // "@label".
            html += QStringLiteral("<a href=\"%1%2:%3\"%4><b>%5</b></a>")
                        .arg(mentionPrefix, kind, part.id, style, escaped(part.text));
            break;
        }
        }
    }
    html += QStringLiteral("</span>");
    return html;
}

Activation activationOf(const QString &href)
{
    if (href.startsWith(mentionPrefix)) {
        // After the prefix comes kind, a colon, then the id; the first colon splits them.
        const QStringView rest = QStringView(href).mid(mentionPrefix.size());
        const qsizetype colon = rest.indexOf(u':');
        if (colon < 0)
            return {};
        const QStringView kind = rest.left(colon);
        const QString id = rest.mid(colon + 1).toString();
        // The id is checked by wrapping it as a token and requiring findTokens to find exactly
        // one, so only ids of the token grammar pass; that grammar is the same for users and
        // roles.
        if (mentions::findTokens(mentions::tokenFor(MentionType::User, id)).size() != 1)
            return {};
        if (kind == u"user")
            return Activation{Activation::Kind::Mention, {}, MentionType::User, id};
        if (kind == u"role")
            return Activation{Activation::Kind::Mention, {}, MentionType::Role, id};
        return {};
    }
    // Any other href is a link only if the links module accepts it; otherwise the activation is
    // None.
    if (links::isOpenableUrl(href))
        return Activation{Activation::Kind::Link, href, MentionType::User, {}};
    return {};
}

} // namespace mirvane::content
