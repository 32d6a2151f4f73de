#pragma once
#include "client/api/rest_transport.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace mirvane {

// The outcome of a call whose reply body is discarded.
struct ApiOutcome {
    std::optional<ApiError> error;
    bool ok() const { return !error.has_value(); }
};

// The outcome of a call whose reply is converted into `T` (default `T` on failure).
template <typename T>
struct ApiResult {
    T value{};
    std::optional<ApiError> error;
    bool ok() const { return !error.has_value(); }
};

using ReplyTask = QCoro::Task<ApiReply>;     // yields the reply body
using OutcomeTask = QCoro::Task<ApiOutcome>; // the reply body is discarded

// What every upload session is asked for: the file's name, content type and size in bytes.
struct UploadFile {
    QString fileName;
    QString contentType;
    qint64 size = 0;
};

// A new message's text and its link preview choice; `linkPreview` (as resolved) is
// sent only when attached, `suppressLinkPreview` only when true.
struct MessageDraft {
    QString content;
    std::optional<QJsonObject> linkPreview;
    bool suppressLinkPreview = false;
};

// Exactly one of a unicode emoji or a custom emoji id.
class ReactionKey {
public:
    static ReactionKey unicode(QString emoji) { return ReactionKey(QStringLiteral("unicodeEmoji"), std::move(emoji)); }
    static ReactionKey custom(QString emojiId) { return ReactionKey(QStringLiteral("customEmojiId"), std::move(emojiId)); }

    QJsonObject toBody() const { return QJsonObject{{m_member, m_value}}; }
    QueryItem toQuery() const { return QueryItem{m_member, m_value}; }

private:
    ReactionKey(QString member, QString value) : m_member(std::move(member)), m_value(std::move(value)) {}
    QString m_member;
    QString m_value;
};

} // namespace mirvane
