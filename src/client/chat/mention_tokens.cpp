/*
 * Converts between stored mention tokens and display text. Tokens are "<@id>" for users and
 * "<@&id>" for roles, each with a 36-character id, and each reads as "@label" on screen.
 * findTokens scans for tokens, decode swaps them for directory labels and records their spans,
 * encode writes tokens back from the spans, and keepSpansThroughEdit carries spans across one edit
 * of the display text.
 */
#include "client/chat/mention_tokens.h"

#include <algorithm>
#include <optional>

namespace mirvane::mentions {
namespace {

constexpr qsizetype idLength = 36;

bool isIdChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == '-';
}

// The token starting at `at` ("<@"), or none.
std::optional<MentionToken> tokenAt(const QString &content, qsizetype at)
{
    const qsizetype size = content.size();
    if (at + 2 > size || content.at(at) != u'<' || content.at(at + 1) != u'@')
        return std::nullopt;
    qsizetype idStart = at + 2;
    MentionType type = MentionType::User;
    if (idStart < size && content.at(idStart) == u'&') {
        type = MentionType::Role;
        ++idStart;
    }
    // For a role token, the ">" must be at at + 39 and the token ends at at + 40; the size check
    // also rejects content too short to hold it.
    const qsizetype close = idStart + idLength;
    if (close >= size || content.at(close) != u'>')
        return std::nullopt;
    for (qsizetype i = idStart; i < close; ++i) {
        if (!isIdChar(content.at(i)))
            return std::nullopt;
    }
    return MentionToken{at, close + 1, type, content.mid(idStart, idLength)};
}

} // namespace

QList<MentionToken> findTokens(const QString &content)
{
    QList<MentionToken> tokens;
    qsizetype at = content.indexOf(u'<');
    while (at >= 0) {
        if (auto token = tokenAt(content, at)) {
            tokens.append(*token);
            // Scanning resumes after a token, so tokens never overlap; after a '<' that starts no
            // token, it resumes one character on.
            at = content.indexOf(u'<', token->end);
        } else {
            at = content.indexOf(u'<', at + 1);
        }
    }
    return tokens;
}

QString tokenFor(MentionType type, const QString &id)
{
    return (type == MentionType::Role ? QStringLiteral("<@&") : QStringLiteral("<@")) + id + u'>';
}

MentionDirectory::Entry MentionDirectory::lookup(MentionType type, const QString &id) const
{
    const QHash<QString, Entry> &table = type == MentionType::Role ? roles : users;
    const auto found = table.constFind(id);
    // An unknown id or an empty label yields the fallback label with no colour.
    if (found != table.constEnd() && !found->label.isEmpty())
        return *found;
    return Entry{type == MentionType::Role ? roleFallback : userFallback, {}};
}

DecodedText decode(const QString &content, const MentionDirectory &directory)
{
    DecodedText decoded;
    decoded.text.reserve(content.size());
    qsizetype copied = 0;
    for (const MentionToken &token : findTokens(content)) {
        decoded.text.append(QStringView(content).mid(copied, token.start - copied));
        const QString label = directory.lookup(token.type, token.id).label;
        const qsizetype start = decoded.text.size();
        decoded.text.append(u'@').append(label);
        decoded.spans.append(MentionSpan{token.id, token.type, label, start, decoded.text.size()});
        copied = token.end;
    }
    decoded.text.append(QStringView(content).mid(copied));
    return decoded;
}

QString decodedText(const QString &content, const MentionDirectory &directory)
{
    return decode(content, directory).text;
}

QString encode(const QString &text, QList<MentionSpan> spans)
{
    // Spans are sorted by start on a local copy. A span that overlaps an earlier one or lies
    // outside the text is skipped, so it stays as plain text.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const MentionSpan &a, const MentionSpan &b) { return a.start < b.start; });
    QString encoded;
    encoded.reserve(text.size());
    qsizetype copied = 0;
    for (const MentionSpan &span : spans) {
        if (span.start < copied || span.end > text.size() || span.end < span.start)
            continue;
        encoded.append(QStringView(text).mid(copied, span.start - copied));
        encoded.append(tokenFor(span.type, span.id));
        copied = span.end;
    }
    encoded.append(QStringView(text).mid(copied));
    return encoded;
}

QList<MentionSpan> keepSpansThroughEdit(const QString &before, const QString &after, const QList<MentionSpan> &spans)
{
    // The edit is found as the changed middle between the longest common prefix and suffix; the
    // suffix is capped so the two never overlap.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const qsizetype oldEnd = before.size() - suffix; // q
    const qsizetype newEnd = after.size() - suffix;  // r
    const qsizetype shift = newEnd - oldEnd;

    QList<MentionSpan> kept;
    for (MentionSpan span : spans) {
        // Spans wholly before or after the changed region survive, the latter shifted; any span
        // the edit touches is dropped and its text stays plain. Example: before "x @Ann" with span
        // 2..6, after "xy @Ann": prefix 1, suffix 5, oldEnd 1, shift 1, so the span moves to 3..7.
        if (span.end <= prefix) {
            kept.append(span);
        } else if (span.start >= oldEnd) {
            span.start += shift;
            span.end += shift;
            kept.append(span);
        }
    }
    return kept;
}

} // namespace mirvane::mentions
