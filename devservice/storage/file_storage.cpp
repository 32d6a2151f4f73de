/*
 * Runs the service's own object storage. createUploadSession hands out a signed upload form, the
 * client posts the file to /storage/{bucket}, and it is later read through a signed, expiring
 * address. A row in the "uploads" table, keyed by object key, ties these steps together.
 * receiveUpload checks the signed policy against that row and marks it uploaded. serveObject
 * serves only keys whose row is marked uploaded. ObjectStore keeps bytes in memory when it has no
 * folder and in files otherwise. Every signature comes from jwt().signature over the exact bytes
 * being checked.
 */
#include "storage/file_storage.h"

#include "auth/jwt.h"
#include "auth/passwords.h"
#include "core/clock.h"
#include "core/service.h"
#include "storage/multipart.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>

namespace mirvane::devservice {

namespace {

// Lifetimes in seconds: one hour for an upload session, ten minutes for a download address, and
// 365 days for a public address.
constexpr qint64 kSessionLifetimeSeconds = 3600;
constexpr qint64 kDownloadLifetimeSeconds = 600;
constexpr qint64 kPublicLifetimeSeconds = 365 * 24 * 3600;

// The signed text is the key, a newline and the expiry time. For key "p/i/n.png" expiring at 1000,
// that is "p/i/n.png\n1000". serveObject rebuilds the same text from the path and query. Slashes
// stay unencoded so the key's segments line up with the GET route pattern.
QString signedObjectUrl(Service &service, const QString &objectKey, qint64 lifetime)
{
    const qint64 expires = nowSeconds() + lifetime;
    const QByteArray signedText = objectKey.toUtf8() + '\n' + QByteArray::number(expires);
    QUrl url(service.baseUrl() + QStringLiteral("/storage/") + QLatin1String(kUploadBucket) + u'/'
             + QString::fromLatin1(QUrl::toPercentEncoding(objectKey, "/")));
    QUrlQuery query;
    query.addQueryItem("expires", QString::number(expires));
    query.addQueryItem("signature", service.jwt().signature(signedText));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

Reply storageError(int status, const QString &message)
{
    return Reply::error(status, QStringLiteral("storage.rejected"), message);
}

Reply receiveUpload(Service &service, RequestContext &context)
{
    if (context.param("bucket") != QLatin1String(kUploadBucket))
        return storageError(404, QStringLiteral("No such bucket."));
    const auto parts = parseMultipart(context.header("content-type"), context.rawBody);
    if (!parts)
        return storageError(400, QStringLiteral("The body is not a multipart form."));
    // Every part other than "file" becomes a field by name, and a later duplicate overwrites an
    // earlier one. If several parts are named "file", the last one is used.
    QHash<QByteArray, QByteArray> fields;
    const FormPart *file = nullptr;
    for (const FormPart &part : *parts) {
        if (part.name == "file")
            file = &part;
        else
            fields.insert(part.name, part.data);
    }
    const QByteArray policyText = fields.value("policy");
    // The signature is checked against the exact base64 policy text before that text is decoded.
    if (!file || policyText.isEmpty()
        || service.jwt().signature(policyText) != QString::fromLatin1(fields.value("x-signature")))
        return storageError(403, QStringLiteral("The form is not signed by this storage."));
    const QJsonObject policy = QJsonDocument::fromJson(QByteArray::fromBase64(policyText, QByteArray::Base64UrlEncoding)).object();
    const QString objectKey = policy.value("key").toString();
    Table &uploads = service.state().table("uploads");
    QJsonObject upload = uploads.get(objectKey);
    // The form key must equal the signed key. The session must exist and not be uploaded yet, and
    // the policy must not have expired. Each session therefore accepts one file.
    if (fields.value("key") != objectKey.toUtf8() || upload.isEmpty() || upload.value("uploaded").toBool()
        || policy.value("expires").toDouble() < nowSeconds())
        return storageError(403, QStringLiteral("The upload session is not valid."));
    // The Content-Type field must match the session's content type byte for byte.
    if (fields.value("Content-Type") != upload.value("contentType").toString().toUtf8())
        return storageError(403, QStringLiteral("The content type differs from the upload session."));
    const qint64 size = file->data.size();
    // Both limits apply: the size declared in the policy and the service-wide storageLimitBytes.
    // With 500 bytes declared, a 501-byte file gets 413.
    if (size > qint64(policy.value("maxBytes").toDouble()) || size > service.options().storageLimitBytes)
        return storageError(413, QStringLiteral("The file is larger than allowed."));
    // The session is marked uploaded only after the bytes are stored, so a failed write leaves it
    // open for another try.
    if (!service.files().put(objectKey, file->data))
        return storageError(500, QStringLiteral("The file could not be stored."));
    upload.insert("uploaded", true);
    upload.insert("sizeBytes", double(size));
    uploads.put(upload);
    service.state().changed();
    return Reply::empty(204);
}

Reply serveObject(Service &service, RequestContext &context)
{
    if (context.param("bucket") != QLatin1String(kUploadBucket))
        return storageError(404, QStringLiteral("No such bucket."));
    const QString prefix = QStringLiteral("/storage/") + QLatin1String(kUploadBucket) + u'/';
    // The key is the rest of the path after the bucket prefix, percent-decoded so that it matches
    // the text that was signed.
    const QString objectKey = QUrl::fromPercentEncoding(context.path.mid(prefix.size()).toUtf8());
    // A missing or non-numeric expires parses as 0, which is already past and is rejected.
    const qint64 expires = context.queryValue("expires").toLongLong();
    const QByteArray signedText = objectKey.toUtf8() + '\n' + QByteArray::number(expires);
    if (expires < nowSeconds() || service.jwt().signature(signedText) != context.queryValue("signature"))
        return storageError(403, QStringLiteral("The address has expired or is not signed."));
    const QJsonObject upload = service.state().table("uploads").get(objectKey);
    const auto data = service.files().get(objectKey);
    // Stored bytes and the uploaded flag are both required; either one missing gives 404.
    if (!data || !upload.value("uploaded").toBool())
        return storageError(404, QStringLiteral("No such object."));
    // The object is served with the content type recorded for its session. It is displayed inline,
    // and nosniff keeps browsers from guessing another type.
    Reply reply = Reply::bytes(*data, upload.value("contentType").toString().toUtf8());
    reply.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("inline")));
    reply.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    return reply;
}

} // namespace

// With no folder, bytes go into the in-memory map. Otherwise the folder is created and QSaveFile
// writes to a temporary file that replaces the target only on commit. Any failed open, short write
// or commit returns false.
bool ObjectStore::put(const QString &objectKey, const QByteArray &data)
{
    if (m_folder.isEmpty()) {
        m_memory.insert(objectKey, data);
        return true;
    }
    QDir().mkpath(m_folder);
    QSaveFile file(pathOf(objectKey));
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

// Returns nullopt when the key is absent from memory or its file cannot be opened.
std::optional<QByteArray> ObjectStore::get(const QString &objectKey) const
{
    if (m_folder.isEmpty()) {
        const auto it = m_memory.constFind(objectKey);
        return it == m_memory.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    }
    QFile file(pathOf(objectKey));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void ObjectStore::remove(const QString &objectKey)
{
    if (m_folder.isEmpty())
        m_memory.remove(objectKey);
    else
        QFile::remove(pathOf(objectKey));
}

// The file name comes from secretDigest of the key, not from the key's own text.
QString ObjectStore::pathOf(const QString &objectKey) const
{
    return m_folder + u'/' + secretDigest(objectKey);
}

// Rejects blank names, names over 255 characters, "." and "..", any slash or backslash, and
// control characters.
bool isSafeFileName(const QString &fileName)
{
    if (fileName.trimmed().isEmpty() || fileName.size() > 255 || fileName == QLatin1String(".")
        || fileName == QLatin1String("..") || fileName.contains(u'/') || fileName.contains(u'\\'))
        return false;
    for (const QChar c : fileName)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QJsonObject createUploadSession(Service &service, const QString &ownerId, const QString &purpose,
                                const QString &scopeId, const QString &fileName,
                                const QString &contentType, qint64 size)
{
    // The key is purpose/newId/fileName. The fresh id keeps sessions with the same file name from
    // colliding.
    const QString objectKey = purpose + u'/' + newId() + u'/' + fileName;
    const qint64 expires = nowSeconds() + kSessionLifetimeSeconds;
    service.state().table("uploads").put(QJsonObject{
        {"id", objectKey}, {"ownerId", ownerId}, {"purpose", purpose}, {"scopeId", scopeId},
        {"fileName", fileName}, {"contentType", contentType}, {"declaredSize", double(size)},
        {"uploaded", false}, {"createdAt", nowIso()},
    });
    service.state().changed();
    // The policy holds the key, the declared size as its byte limit, and the expiry. It is
    // serialized compactly and base64url-encoded, and receiveUpload signs and checks that exact
    // text.
    const QByteArray policy = QJsonDocument(QJsonObject{
        {"key", objectKey}, {"maxBytes", double(size)}, {"expires", double(expires)},
    }).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding);
    return QJsonObject{
        {"uploadUrl", service.baseUrl() + QStringLiteral("/storage/") + QLatin1String(kUploadBucket)},
        {"fields", QJsonObject{{"key", objectKey}, {"Content-Type", contentType},
                               {"policy", QString::fromLatin1(policy)},
                               {"x-signature", service.jwt().signature(policy)}}},
        {"objectKey", objectKey},
        {"publicUrl", publicUrl(service, objectKey)},
    };
}

// Returns the row only when it is uploaded and its owner and purpose both match. Otherwise it
// returns empty, so callers can only use finished uploads of the given owner and purpose.
QJsonObject uploadedObject(Service &service, const QString &objectKey, const QString &ownerId,
                           const QString &purpose)
{
    const QJsonObject upload = service.state().table("uploads").get(objectKey);
    if (!upload.value("uploaded").toBool() || upload.value("ownerId").toString() != ownerId
        || upload.value("purpose").toString() != purpose)
        return {};
    return upload;
}

QString downloadUrl(Service &service, const QString &objectKey)
{
    return signedObjectUrl(service, objectKey, kDownloadLifetimeSeconds);
}

QString publicUrl(Service &service, const QString &objectKey)
{
    return signedObjectUrl(service, objectKey, kPublicLifetimeSeconds);
}

void registerStorageRoutes(Service &service)
{
    // Both routes are public: they check the signed form or signed address instead of a login.
    service.router().add("POST", "/storage/{bucket}", [&service](RequestContext &context) {
        return receiveUpload(service, context);
    }, Access::Public);
    // Object keys hold slashes: purpose/id/name.
    service.router().add("GET", "/storage/{bucket}/{purpose}/{id}/{name}", [&service](RequestContext &context) {
        return serveObject(service, context);
    }, Access::Public);
}

} // namespace mirvane::devservice
