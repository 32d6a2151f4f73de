/*
 * Sends one image in two steps: describe reads the file's name, extension-based type and size;
 * send asks the service for an upload session with that description, then passes the session to
 * the presigned upload. Every failure gives an Outcome with an empty key, and only a refused
 * session request carries the service's error.
 */
#include "client/admin/image_upload.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace mirvane::imageUpload {

std::optional<UploadFile> describe(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    UploadFile file;
    file.fileName = info.fileName();
    file.contentType = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
    file.size = info.size();
    return file;
}

QCoro::Task<Outcome> send(SessionRequest requestSession, Upload upload, QString path)
{
    const std::optional<UploadFile> file = describe(path);
    if (!file)
        co_return Outcome{};
    const ApiReply reply = co_await requestSession(*file);
    if (!reply.ok())
        co_return Outcome{QString(), reply.error};
    const std::optional<UploadSession> session = readUploadSession(reply.body);
    if (!session)
        co_return Outcome{};
    // The upload's failure text is dropped; the caller sees only the empty key.
    const std::optional<QString> failure = co_await upload(*session, path, file->fileName);
    if (failure)
        co_return Outcome{};
    co_return Outcome{session->objectKey, std::nullopt};
}

} // namespace mirvane::imageUpload
