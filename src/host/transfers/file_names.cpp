/*
 * Turns an arbitrary attachment name into one that common file systems accept, and turns path
 * bytes back into text. sanitizeFileName works on code points, with small helpers that each judge
 * one code point or stem.
 */
#include "host/transfers/file_names.h"

#include <QList>
#include <QStringDecoder>

namespace mirvane::host {
namespace {

bool isControl(char32_t c)
{
    // C0 controls, DEL and the C1 range 0x80-0x9F are dropped outright rather than replaced.
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

bool isReplaced(char32_t c)
{
    switch (c) {
    case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
        return true;
    default:
        return false;
    }
}

bool isSpace(char32_t c)
{
    return QChar::isSpace(c);
}

bool isReservedStem(const QString &stem)
{
    // ASCII letters only: other letters never count as their ASCII look-alikes.
    QString upper = stem;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL")
        return true;
    // Only one digit from 1 to 9 makes the stem reserved, so COM0 and COM10 pass unchanged.
    if (upper.size() == 4 && (upper.startsWith(u"COM") || upper.startsWith(u"LPT"))) {
        const char16_t digit = upper.at(3).unicode();
        return digit >= '1' && digit <= '9';
    }
    return false;
}

} // namespace

QString sanitizeFileName(const QString &name)
{
    // Work on code points so that characters outside the basic plane stay whole.
    QList<char32_t> chars;
    for (uint c : name.trimmed().toUcs4()) {
        if (isControl(c))
            continue;
        chars.append(isReplaced(c) ? char32_t('_') : c);
    }
    qsizetype first = 0;
    // Leading hyphens are stripped along with dots and spaces, but trailing hyphens stay: "-a-"
    // becomes "a-".
    while (first < chars.size() && (isSpace(chars.at(first)) || chars.at(first) == '.' || chars.at(first) == '-'))
        ++first;
    qsizetype last = chars.size();
    while (last > first && (isSpace(chars.at(last - 1)) || chars.at(last - 1) == '.'))
        --last;
    if (first >= last)
        return QString(fallbackFileName);
    const QString cleaned = QString::fromUcs4(chars.constData() + first, last - first);
    const qsizetype dot = cleaned.lastIndexOf(u'.');
    // The stem ends at the last dot, so "con.txt" becomes "_con.txt" while "con.tar.gz" (stem
    // "con.tar") is kept as is.
    const QString stem = dot < 0 ? cleaned : cleaned.left(dot);
    return isReservedStem(stem) ? u'_' + cleaned : cleaned;
}

QString targetPathToString(const QByteArray &pathBytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(pathBytes);
}

} // namespace mirvane::host
