/*
 * Pure functions that decide which chosen files become pending composer attachments, what toast
 * the refused ones produce, and which content type an upload carries. admit walks the files in
 * order against the places still free under maxPending, refusedText turns its refused count into a
 * message, and uploadContentType and isImage classify a file by media type or extension.
 */
#include "client/composer/attachment_rules.h"

#include <QHash>

namespace mirvane::attachments {

Admission admit(const QList<ChosenFile> &files, int pendingCount)
{
    Admission admission;
    // Never below zero, even if more than maxPending are already pending; with 3 pending and a
    // limit of 5, two places are free.
    int free = std::max(0, maxPending - pendingCount);
    for (const ChosenFile &file : files) {
        // Once free reaches zero every later file is refused, so with two places and four valid
        // files the first two are accepted and refused is 2.
        if (file.name.trimmed().isEmpty() || file.size <= 0 || file.size > maxFileBytes || free == 0) {
            ++admission.refused;
            continue;
        }
        admission.accepted.append(file);
        --free;
    }
    return admission;
}

QString refusedText(int refused)
{
    // Zero or a negative count yields an empty string, meaning no toast.
    if (refused <= 0)
        return {};
    if (refused == 1)
        return QStringLiteral("Bir dosya eklenemedi. Dosya başına sınır 25 MB.");
    return QString::number(refused) + QStringLiteral(" dosya eklenemedi. Dosya başına sınır 25 MB.");
}

QString uploadContentType(const QString &fileName, const QString &mediaType)
{
    // A known media type always wins over the extension.
    if (!mediaType.isEmpty())
        return mediaType;
    static const QHash<QString, QString> byExtension{
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},  {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},   {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},   {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
    };
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name without a dot, or ending in one, gives an empty extension; the match ignores case, so
    // "PHOTO.JPG" gives image/jpeg.
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    // Any extension outside the table falls back to application/octet-stream.
    return byExtension.value(extension, QStringLiteral("application/octet-stream"));
}

bool isImage(const QString &mediaType)
{
    return mediaType.startsWith(QStringLiteral("image/"));
}

} // namespace mirvane::attachments
