/*
 * Formats file sizes and builds one-line reply previews from message content.
 */
#include "client/chat/message_text.h"

namespace mirvane {

QString formatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // For example 1536 bytes gives "1.5 KB" and 1048576 bytes gives "1.0 MB".
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

QString replyPreviewText(const QString &content, const mentions::MentionDirectory &directory)
{
    QString text = mentions::decodedText(content, directory).simplified();
    if (text.size() > replyPreviewLength) {
        qsizetype cut = replyPreviewLength;
        // If the 72nd character is a high surrogate, the cut moves to 71 so the pair is not split.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    return text;
}

} // namespace mirvane
