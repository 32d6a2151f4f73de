#pragma once
// Posts a file to the development service's storage as its form upload, the way a browser
// form would: the upload session's fields first, then the file part.
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace mirvane::test {

// The HTTP status of the upload.
inline int postForm(const QString &url, const QJsonObject &fields, const QByteArray &data,
                    const QByteArray &fileName = QByteArrayLiteral("blob.bin"))
{
    QNetworkAccessManager network;
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + it.key().toUtf8() + "\"");
        part.setBody(it.value().toString().toUtf8());
        form->append(part);
    }
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"" + fileName + "\"");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    file.setBody(data);
    form->append(file);
    QNetworkReply *reply = network.post(QNetworkRequest(QUrl(url)), form);
    form->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

} // namespace mirvane::test
