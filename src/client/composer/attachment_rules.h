#pragma once
#include <QList>
#include <QString>

// What the composer accepts as attachments and how it names their media types.
namespace mirvane::attachments {

inline constexpr int maxPending = 5;
inline constexpr qint64 maxFileBytes = 26214400; // 25 MiB

struct ChosenFile {
    QString path;
    QString name;
    qint64 size = 0;
    QString mediaType; // empty when unknown
};

struct Admission {
    QList<ChosenFile> accepted;
    int refused = 0;
};

// In order: a blank name, an empty or oversized file, or no free place left refuses the file.
Admission admit(const QList<ChosenFile> &files, int pendingCount);
// The toast for refused files (empty for none).
QString refusedText(int refused);
// The file's own media type, else one guessed from the name's extension.
QString uploadContentType(const QString &fileName, const QString &mediaType);
bool isImage(const QString &mediaType);

} // namespace mirvane::attachments
