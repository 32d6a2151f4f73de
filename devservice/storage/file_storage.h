#pragma once

#include "core/reply.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace mirvane::devservice {

class Service;

// Stored file bytes: in a folder beside the state file, or in memory without one.
// Objects are stored under a digest of their key, so keys never become paths.
class ObjectStore
{
public:
    explicit ObjectStore(QString folder = {}) : m_folder(std::move(folder)) {}
    bool put(const QString &objectKey, const QByteArray &data);
    std::optional<QByteArray> get(const QString &objectKey) const;
    void remove(const QString &objectKey);

private:
    QString pathOf(const QString &objectKey) const;
    QString m_folder;
    QHash<QString, QByteArray> m_memory;
};

constexpr auto kUploadBucket = "mirvane-uploads";

// A file name from a client is acceptable when it has no path parts or control characters.
bool isSafeFileName(const QString &fileName);
// Upload session for a file the caller may store; `purpose` says what it is for (attachment,
// avatar, icon, background, emoji) and `scopeId` where it belongs (channel, server, ...).
QJsonObject createUploadSession(Service &service, const QString &ownerId, const QString &purpose,
                                const QString &scopeId, const QString &fileName,
                                const QString &contentType, qint64 size);
// The upload row of a stored object the owner uploaded for that purpose, else empty.
QJsonObject uploadedObject(Service &service, const QString &objectKey, const QString &ownerId,
                           const QString &purpose);
// A signed address that serves the object for ten minutes.
QString downloadUrl(Service &service, const QString &objectKey);
// Address of a stored object shown as an image (icons, avatars, emojis): signed for a year.
QString publicUrl(Service &service, const QString &objectKey);

void registerStorageRoutes(Service &service);

} // namespace mirvane::devservice
