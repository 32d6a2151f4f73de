#pragma once
#include "client/chat/mention_tokens.h"

#include <QJsonObject>
#include <QString>

namespace mirvane {

// "512 B", "1.5 KB", "2.0 MB": bytes below 1024, KiB below 1 MiB, else MiB, one decimal.
QString formatFileSize(qint64 bytes);

// The longest reply preview, in characters.
inline constexpr qsizetype replyPreviewLength = 72;

// A replied message's content in one line: mentions as labels, white-space runs as one
// space, trimmed, cut to 72 characters (never inside a surrogate pair).
QString replyPreviewText(const QString &content, const mentions::MentionDirectory &directory);

} // namespace mirvane
