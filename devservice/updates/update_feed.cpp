/*
 * Serves desktop update packages from the folder named by the updatesDir option. Every request
 * reads release.json again, so a change to that folder takes effect without a restart. latest.json
 * lists only the platforms whose package and .minisig file both exist, and it points each one at
 * the files route. The files route hands out a name only when release.json lists it. Every
 * failure, from a missing folder to a missing file, gives the same updates.not_found reply.
 */
#include "updates/update_feed.h"

#include "core/service.h"
#include "storage/file_storage.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUrl>

namespace mirvane::devservice {

namespace {

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

Reply noUpdates()
{
    return errors::notFound(QStringLiteral("updates.not_found"), QStringLiteral("No update is published."));
}

// Nothing is published when the folder option is empty, release.json is missing or unreadable, or
// its content is not an object with a string "version".
std::optional<QJsonObject> release(Service &service)
{
    const QString folder = service.options().updatesDir;
    if (folder.isEmpty())
        return std::nullopt;
    const auto text = readFile(QDir(folder).filePath(QStringLiteral("release.json")));
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*text);
    if (!document.isObject() || !document.object().value("version").isString())
        return std::nullopt;
    return document.object();
}

// Package names come from release.json and from request paths: plain file names only.
bool isPublished(const QJsonObject &release, const QString &fileName)
{
    // The name must pass the shared file-name check and also be one of the values in "platforms",
    // so a request cannot name any other file in the folder.
    if (!isSafeFileName(fileName))
        return false;
    const QJsonObject platforms = release.value("platforms").toObject();
    for (auto it = platforms.begin(); it != platforms.end(); ++it)
        if (it.value().toString() == fileName)
            return true;
    return false;
}

} // namespace

void registerUpdateRoutes(Service &service)
{
    service.router().add("GET", "/downloads/desktop/latest.json", [&service](RequestContext &) {
        const auto current = release(service);
        if (!current)
            return noUpdates();
        const QDir folder(service.options().updatesDir);
        QJsonObject platforms;
        const QJsonObject listed = current->value("platforms").toObject();
        for (auto it = listed.begin(); it != listed.end(); ++it) {
            const QString fileName = it.value().toString();
            // The signature is read before the file is checked. A platform with an unlisted name,
            // no signature, or no package file is left out, and the other platforms are still
            // listed.
            const auto signature = readFile(folder.filePath(fileName + QStringLiteral(".minisig")));
            if (!isPublished(*current, fileName) || !signature || !QFile::exists(folder.filePath(fileName)))
                continue;
            platforms.insert(it.key(), QJsonObject{
                {"url", service.baseUrl() + QStringLiteral("/downloads/desktop/files/")
                            + QString::fromLatin1(QUrl::toPercentEncoding(fileName))},
                {"signature", QString::fromLatin1(signature->toBase64())},
            });
        }
        return Reply::json(QJsonObject{{"version", current->value("version")}, {"notes", current->value("notes")},
                                       {"pub_date", current->value("pub_date")}, {"platforms", platforms}});
    }, Access::Public);
    service.router().add("GET", "/downloads/desktop/files/{name}", [&service](RequestContext &context) {
        const auto current = release(service);
        const QString fileName = QUrl::fromPercentEncoding(context.param("name").toUtf8());
        if (!current || !isPublished(*current, fileName))
            return noUpdates();
        const auto data = readFile(QDir(service.options().updatesDir).filePath(fileName));
        // A package that is listed but cannot be read gives the same not-found reply as one that
        // is not published.
        return data ? Reply::bytes(*data, "application/octet-stream") : noUpdates();
    }, Access::Public);
}

} // namespace mirvane::devservice
