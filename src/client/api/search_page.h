#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace mirvane {

// Localised texts an excerpt falls back to (kept out of here so the reader stays pure).
struct ExcerptTexts {
    std::function<QString(int attachmentCount)> attachmentCount;
    QString contentUnavailable;
};

// `text` unchanged when it has at most maxLength characters, else its first
// maxLength - 3 characters followed by "...". Characters are code points, so a
// cut never splits a surrogate pair.
QString shortenExcerpt(const QString &text, int maxLength);

// The trimmed content shortened to maxLength; blank content gives the attachment
// count text when there are attachments, else the "no content" text.
QString messageExcerpt(const QJsonObject &message, int maxLength, const ExcerptTexts &texts);

struct SearchHit {
    QJsonObject message;
    QString excerpt;
};

struct SearchPage {
    QList<SearchHit> results;
    std::optional<QString> nextCursor;
};

// Accepts {messages, beforeMessageId}, a bare list, or an object whose list is in
// `results`, `messages` or `items` and whose cursor is in `nextCursor`,
// `beforeMessageId` or `cursor`. Entries are messages or {message, excerpt};
// entries whose message has no text `id` are dropped.
SearchPage readSearchPage(const QJsonValue &body, const ExcerptTexts &texts);

} // namespace mirvane
