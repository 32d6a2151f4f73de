/*
 * Uploads a local file to object storage through a presigned form POST. readUploadSession checks
 * the service's answer, and fileContentType picks the file part's media type from the form fields.
 * postPresignedForm checks the address and that type, builds the multipart body and maps the HTTP
 * status to an error text. uploadViaPresignedPost opens the file and keeps it alive for the whole
 * post, because the body reads from it while it is sent.
 */
#include "client/api/presigned_upload.h"

#include "client/api/local_development_tls.h"

#include "client/api/json_read.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonObject>
#include <QMimeType>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <memory>

#include <QCoroNetworkReply>

namespace mirvane {
namespace {

const QString transportFailed = QStringLiteral("Dosya depolama servisine güvenli bağlantı kurulamadı.");

bool isValidMediaType(const QString &type)
{
    // Accepts type/subtype followed by optional ;name=value parameters, where a value is a token
    // or a quoted string without quotes or line breaks; "image/png; charset=\"x\"" matches, while
    // a value containing CR or LF never does.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+(\s*;\s*[A-Za-z0-9!#$&^_.+-]+=("[^"\r\n]*"|[A-Za-z0-9!#$&^_.+-]+))*$)"));
    return pattern.match(type).hasMatch();
}

QString quoted(QString text)
{
    // Names go into a header: no line breaks, quotes escaped.
    text.remove(u'\r');
    text.remove(u'\n');
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again; a"b becomes "a\"b".
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

} // namespace

std::optional<UploadSession> readUploadSession(const QJsonValue &body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject record = body.toObject();
    UploadSession session;
    session.uploadUrl = json::text(record, u"uploadUrl");
    session.objectKey = json::text(record, u"objectKey");
    session.publicUrl = json::text(record, u"publicUrl");
    // publicUrl may be empty; only the upload address, the object key and a fields object are
    // required.
    if (session.uploadUrl.isEmpty() || session.objectKey.isEmpty() || !record.value(u"fields").isObject())
        return std::nullopt;
    const QJsonObject fields = record.value(u"fields").toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // A single non-text field rejects the whole session instead of dropping just that field.
        if (!it.value().isString())
            return std::nullopt;
        session.fields.append({it.key(), it.value().toString()});
    }
    return session;
}

std::optional<QString> fileContentType(const QList<std::pair<QString, QString>> &fields)
{
    std::optional<QString> lower;
    for (const auto &[name, value] : fields) {
        // The exact spelling wins wherever it appears; otherwise the first all-lowercase one is
        // used, and any other casing is ignored. Fields [content-type=a, Content-Type=b] give b.
        if (name == u"Content-Type")
            return value;
        if (name == u"content-type" && !lower)
            lower = value;
    }
    return lower;
}

QCoro::Task<std::optional<QString>> postPresignedForm(QNetworkAccessManager &network, QUrl url,
                                                      QList<std::pair<QString, QString>> fields, QString fileName,
                                                      QIODevice *file)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        co_return QStringLiteral("Geçersiz yükleme bağlantısı.");
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        co_return QStringLiteral("Yalnızca http veya https yükleme bağlantıları desteklenir.");
    const std::optional<QString> contentType = fileContentType(fields);
    if (contentType && !isValidMediaType(*contentType))
        co_return QStringLiteral("Dosya türü yükleme isteğine eklenemedi.");

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=%1").arg(quoted(name)));
        part.setBody(value.toUtf8());
        form->append(part);
    }
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=%1").arg(quoted(fileName)));
    if (contentType)
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, *contentType);
    // The device is not owned here; the caller must keep it open and alive until this task
    // finishes.
    filePart.setBodyDevice(file);
    form->append(filePart);

    QNetworkRequest request(url);
    // A zero value turns off the transfer timeout, so a long upload is not cut off.
    request.setTransferTimeout(0);
    QPointer<QNetworkReply> reply = network.post(request, form);
    // Parenting the form to the reply frees the form together with the reply.
    form->setParent(reply);
    // The same development setting as downloads: a local https storage with its own certificate.
    if (relaxesCertificateTrust(url, acceptsLocalSelfSignedFromEnvironment()))
        acceptUnverifiedCertificate(reply);
    co_await reply.data();
    // The QPointer becomes null if the reply was destroyed during the wait, and then no status can
    // be read.
    if (!reply)
        co_return transportFailed;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No HTTP status means no HTTP answer arrived, as with a connection or TLS failure.
    if (!status.isValid())
        co_return transportFailed;
    const int code = status.toInt();
    if (code >= 200 && code <= 299)
        co_return std::nullopt;
    if (code == 413)
        co_return QStringLiteral("Dosya boyutu izin verilen sınırı aşıyor.");
    if (code == 404)
        co_return QStringLiteral("Dosya depolama alanı hazır değil.");
    co_return QStringLiteral("Dosya yüklenemedi (%1).").arg(code);
}

QCoro::Task<std::optional<QString>> uploadViaPresignedPost(QNetworkAccessManager &network, UploadSession session,
                                                           QString path, QString fileName)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        co_return transportFailed;
    std::optional<QString> error =
        co_await postPresignedForm(network, QUrl(session.uploadUrl), session.fields, fileName, file.get());
    co_return error;
}

} // namespace mirvane
