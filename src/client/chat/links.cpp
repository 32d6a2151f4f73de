#include "client/chat/links.h"

#include <QUrl>

namespace mirvane::links {
namespace {

bool isAsciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// White space as addresses end at it: the Unicode spaces and the byte order mark.
bool isSpace(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

bool startsWithScheme(QStringView text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive);
}

struct Candidate {
    qsizetype start = -1;
    qsizetype end = -1;
};

// The next "http(s)://" at a word boundary followed by at least one character that is
// neither white space nor "<", extended over all such characters.
Candidate nextCandidate(const QString &text, qsizetype from)
{
    const qsizetype size = text.size();
    for (qsizetype at = from; at < size; ++at) {
        const QChar c = text.at(at);
        if (c != u'h' && c != u'H')
            continue;
        if (at > 0 && isAsciiWordChar(text.at(at - 1)))
            continue;
        const QStringView rest = QStringView(text).mid(at);
        if (!startsWithScheme(rest))
            continue;
        // Index 4 is ':' for "http:", which has 7 scheme characters, and 's' for "https:", which
        // has 8.
        qsizetype end = at + (rest.at(4) == u':' ? 7 : 8);
        const qsizetype bodyStart = end;
        while (end < size && !isSpace(text.at(end)) && text.at(end) != u'<')
            ++end;
        // A bare scheme with nothing after it is skipped, and the search goes on from the next
        // character.
        if (end > bodyStart)
            return Candidate{at, end};
    }
    return {};
}

bool isTrailingPunctuation(QChar c)
{
    return c == u'.' || c == u',' || c == u'!' || c == u'?' || c == u';' || c == u':';
}

// How much of the candidate the link keeps.
qsizetype cleanedLength(QStringView candidate)
{
    qsizetype length = candidate.size();
    while (length > 0 && isTrailingPunctuation(candidate.at(length - 1)))
        --length;
    qsizetype opening = candidate.left(length).count(u'(');
    qsizetype closing = candidate.left(length).count(u')');
    while (length > 0 && candidate.at(length - 1) == u')' && closing > opening) {
        --length;
        --closing;
    }
    return length;
}

void appendText(QList<TextPart> &parts, QStringView text)
{
    if (text.isEmpty())
        return;
    if (!parts.isEmpty() && parts.last().kind == TextPart::Kind::Text)
        parts.last().text.append(text);
    else
        parts.append(TextPart{TextPart::Kind::Text, text.toString()});
}

} // namespace

bool isOpenableUrl(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Tolerant parsing accepts loosely formed input, but the address must still be absolute, with
    // an http or https scheme and a non-empty host.
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString hostOf(const QString &url)
{
    QString host = QUrl(url, QUrl::TolerantMode).host();
    if (host.startsWith(u"www."))
        host.remove(0, 4);
    return host;
}

QList<TextPart> scan(const QString &text)
{
    QList<TextPart> parts;
    qsizetype copied = 0;
    for (Candidate c = nextCandidate(text, 0); c.start >= 0; c = nextCandidate(text, c.end)) {
        appendText(parts, QStringView(text).mid(copied, c.start - copied));
        const QStringView candidate = QStringView(text).mid(c.start, c.end - c.start);
        const qsizetype kept = cleanedLength(candidate);
        const QString link = candidate.left(kept).toString();
        // A candidate that trims to nothing or fails the check stays as plain text, merged with
        // its neighbours by appendText.
        if (kept > 0 && isOpenableUrl(link)) {
            parts.append(TextPart{TextPart::Kind::Link, link});
            appendText(parts, candidate.mid(kept));
        } else {
            appendText(parts, candidate);
        }
        copied = c.end;
    }
    appendText(parts, QStringView(text).mid(copied));
    return parts;
}

QString firstLink(const QString &text)
{
    for (Candidate c = nextCandidate(text, 0); c.start >= 0; c = nextCandidate(text, c.end)) {
        const QStringView candidate = QStringView(text).mid(c.start, c.end - c.start);
        const QString link = candidate.left(cleanedLength(candidate)).toString();
        if (isOpenableUrl(link))
            return link;
    }
    return {};
}

} // namespace mirvane::links
