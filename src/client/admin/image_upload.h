#pragma once
#include "client/api/api_types.h"
#include "client/api/presigned_upload.h"

#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

// One image of the server settings (icon, background, emoji) sent to the file storage:
// an upload session for the file, then the presigned upload.
namespace mirvane::imageUpload {

using SessionRequest = std::function<ReplyTask(UploadFile file)>;
using Upload = std::function<QCoro::Task<std::optional<QString>>(UploadSession session, QString path, QString fileName)>;

// The file's name, type (from its extension) and size; none when it cannot be read.
std::optional<UploadFile> describe(const QString &path);

struct Outcome {
    QString objectKey;              // empty on failure
    std::optional<ApiError> error;  // the service's refusal, when it gave one
};

QCoro::Task<Outcome> send(SessionRequest requestSession, Upload upload, QString path);

} // namespace mirvane::imageUpload
