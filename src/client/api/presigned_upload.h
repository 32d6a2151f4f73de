#pragma once
#include <QIODevice>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

#include <QCoroTask>

class QNetworkAccessManager;

namespace mirvane {

// Where and how a file goes to the file storage: answered by every upload-session call.
struct UploadSession {
    QString uploadUrl;
    QList<std::pair<QString, QString>> fields;
    QString objectKey;
    QString publicUrl;
};

// None when the answer lacks the address, the key or a field that is not text.
std::optional<UploadSession> readUploadSession(const QJsonValue &body);

// The media type the file part is sent with: the `Content-Type` field, else `content-type`.
std::optional<QString> fileContentType(const QList<std::pair<QString, QString>> &fields);

// Posts an HTML form to the storage: every field as a text part, then the file as the part
// named `file`. The body is read from `file` while it is sent, never held whole. No value
// on success, else the error text for the outcome (the storage's answer body is not read).
QCoro::Task<std::optional<QString>> postPresignedForm(QNetworkAccessManager &network, QUrl url,
                                                      QList<std::pair<QString, QString>> fields, QString fileName,
                                                      QIODevice *file);

// uploadViaPresignedPost: streams the file at `path` under `fileName` to the session's
// storage address. No value on success, else the error text.
QCoro::Task<std::optional<QString>> uploadViaPresignedPost(QNetworkAccessManager &network, UploadSession session,
                                                           QString path, QString fileName);

} // namespace mirvane
