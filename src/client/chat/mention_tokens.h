#pragma once
#include <QHash>
#include <QList>
#include <QString>

// Mentions inside message content: `<@id>` names a user, `<@&id>` a role, where the id
// is exactly 36 hexadecimal digits or hyphens. Everything here is a pure function of
// its arguments, so it is safe to feed arbitrary service text.
namespace mirvane::mentions {

enum class MentionType { User, Role };

// One token as found in content: [start, end) covers the whole `<@...>`.
struct MentionToken {
    qsizetype start = 0;
    qsizetype end = 0;
    MentionType type = MentionType::User;
    QString id;
};

// Every token, left to right, never overlapping.
QList<MentionToken> findTokens(const QString &content);
QString tokenFor(MentionType type, const QString &id);

// What a token shows: the member's label or the role's name, and a colour ("#rrggbb" or
// empty). Unknown ids show the fallback labels.
struct MentionDirectory {
    struct Entry {
        QString label;
        QString colorHex;
    };
    QHash<QString, Entry> users;
    QHash<QString, Entry> roles;
    QString userFallback; // mentions.labelFallback
    QString roleFallback; // mentions.roleFallback

    Entry lookup(MentionType type, const QString &id) const;
};

// A mention in editable text: [start, end) is "@" followed by the label.
struct MentionSpan {
    QString id;
    MentionType type = MentionType::User;
    QString label;
    qsizetype start = 0;
    qsizetype end = 0;

    friend bool operator==(const MentionSpan &, const MentionSpan &) = default;
};

struct DecodedText {
    QString text;
    QList<MentionSpan> spans;
};

// Content with tokens -> display text with "@label" and a span per token.
DecodedText decode(const QString &content, const MentionDirectory &directory);
// Display text and spans -> content with tokens. Spans that overlap an earlier one or
// reach past the text are skipped (their characters stay as typed).
QString encode(const QString &text, QList<MentionSpan> spans);
// Content with every token replaced by "@label", as one plain text (reply previews).
QString decodedText(const QString &content, const MentionDirectory &directory);

// The spans that survive a change of the text from `before` to `after`: spans before the
// changed range stay, spans after it move, spans it touches are dropped.
QList<MentionSpan> keepSpansThroughEdit(const QString &before, const QString &after, const QList<MentionSpan> &spans);

} // namespace mirvane::mentions
