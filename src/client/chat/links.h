#pragma once
#include <QList>
#include <QString>

// Web addresses found in message text at display time.
namespace mirvane::links {

// True when the text is an absolute http or https address.
bool isOpenableUrl(const QString &text);
// The address's host without a leading "www."; empty when it has none.
QString hostOf(const QString &url);

// A run of text: plain, or a link whose text is the cleaned address.
struct TextPart {
    enum class Kind { Text, Link };
    Kind kind = Kind::Text;
    QString text;

    friend bool operator==(const TextPart &, const TextPart &) = default;
};

// The text split into plain and link parts; adjacent plain runs are merged.
QList<TextPart> scan(const QString &text);
// The first candidate whose cleaned form is a link; empty when none.
QString firstLink(const QString &text);

} // namespace mirvane::links
