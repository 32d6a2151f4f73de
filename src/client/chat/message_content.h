#pragma once
#include "client/chat/mention_tokens.h"

#include <QList>
#include <QString>

// Message content as the views show it: plain text, links found at display time and
// mentions. The rich-text form is built only from escaped pieces and our own markup,
// so nothing a message holds can reach a rich-text renderer as markup.
namespace mirvane::content {

struct ContentPart {
    enum class Kind { Text, Link, Mention };
    Kind kind = Kind::Text;
    QString text;      // Text: the text; Link: the cleaned address; Mention: "@" + label
    mentions::MentionType mentionType = mentions::MentionType::User;
    QString id;        // Mention: the user or role id
    QString colorHex;  // Mention: "#rrggbb" (validated), or empty

    friend bool operator==(const ContentPart &, const ContentPart &) = default;
};

enum class MentionDecoding {
    Decode, // server channels
    Keep,   // conversations: tokens stay as written, links only
};

QList<ContentPart> render(const QString &content, const mentions::MentionDirectory &directory,
                          MentionDecoding decoding = MentionDecoding::Decode);

// The parts as Qt rich text. Links carry their address as href; mentions carry
// "mention:user:<id>" or "mention:role:<id>". White space is kept as written.
QString toRichText(const QList<ContentPart> &parts);

// What a clicked href of toRichText means.
struct Activation {
    enum class Kind { None, Link, Mention };
    Kind kind = Kind::None;
    QString url;
    mentions::MentionType mentionType = mentions::MentionType::User;
    QString id;
};
Activation activationOf(const QString &href);

// A colour is used in markup only in the form "#rgb", "#rrggbb" or "#rrggbbaa".
bool isSafeColor(const QString &colorHex);

} // namespace mirvane::content
