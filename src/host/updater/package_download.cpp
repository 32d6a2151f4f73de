/*
 * Downloads a package over HTTP into a file while feeding every written byte to a PackageVerifier.
 * downloadPackage sends the GET and routes the metadata and readyRead signals to a shared
 * Transfer. The Transfer announces the start once, writes each chunk, hashes it and counts it.
 * After the reply ends, the function drains what is left and checks the outcome in a fixed order:
 * write error, network error, status, length, flush.
 */
#include "host/updater/package_download.h"

#include "host/updater/package_signature.h"

#include <QFileDevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <QCoroNetworkReply>
#include <memory>

namespace mirvane::host {

namespace {

// Shared by the two signal handlers and the coroutine; file and verifier are references, so both
// must outlive the download.
struct Transfer {
    QFileDevice &file;
    PackageVerifier &verifier;
    DownloadObserver observer;
    bool started = false;
    std::optional<qint64> contentLength;
    qint64 received = 0;
    std::optional<QString> writeError;

    // The first of the metadata signal and the first chunk wins, so observer.started fires at most
    // once; a missing or negative Content-Length leaves the size unknown.
    void start(QNetworkReply *reply)
    {
        if (started)
            return;
        started = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() >= 0)
            contentLength = length.toLongLong();
        if (observer.started)
            observer.started(contentLength);
    }

    void take(QNetworkReply *reply)
    {
        // After a failed write nothing more is written or hashed.
        if (writeError)
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        start(reply);
        // A short write aborts the reply, which then ends with an error; writeError is checked
        // first, so the write reason is the one reported.
        if (file.write(chunk) != chunk.size()) {
            writeError = QStringLiteral("cannot write the package: ") + file.errorString();
            reply->abort();
            return;
        }
        // Hashed only after a full write, so the digest covers exactly what the file holds.
        verifier.add(chunk);
        received += chunk.size();
        if (observer.chunk)
            observer.chunk(chunk.size(), received);
    }
};

} // namespace

QCoro::Task<std::optional<QString>> downloadPackage(QNetworkAccessManager &network, QUrl url, QFileDevice &file,
                                                    PackageVerifier &verifier, DownloadObserver observer,
                                                    int stallTimeoutMs)
{
    QNetworkRequest request(url);
    // The transfer timeout restarts whenever data arrives, so it limits stalls, not the length of
    // the whole download.
    request.setTransferTimeout(stallTimeoutMs);
    // The reply is deleted when the coroutine returns, and the connections, whose context is the
    // reply, go with it.
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    // Shared because both lambdas and the coroutine use the same Transfer.
    auto transfer = std::make_shared<Transfer>(Transfer{file, verifier, std::move(observer)});
    QNetworkReply *raw = reply.get();
    // Only a 200 answer starts the transfer, so the body of an error page is neither written nor
    // hashed.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [transfer, raw] {
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200)
            transfer->start(raw);
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [transfer, raw] {
        if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            transfer->take(raw);
    });
    co_await raw;
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Bytes that came in with the end may not have had a readyRead of their own, so the rest is
    // read here.
    if (raw->error() == QNetworkReply::NoError && status == 200)
        transfer->take(raw); // what arrived with the end
    if (transfer->writeError)
        co_return transfer->writeError;
    if (raw->error() != QNetworkReply::NoError)
        co_return QStringLiteral("download failed: ") + raw->errorString();
    if (status != 200)
        co_return QStringLiteral("download failed with HTTP status %1").arg(status);
    // Example: a Content-Length of 1000 with 900 bytes received gives "download incomplete: 900 of
    // 1000 bytes"; without the header this check is skipped.
    if (transfer->contentLength && transfer->received != *transfer->contentLength)
        co_return QStringLiteral("download incomplete: %1 of %2 bytes").arg(transfer->received).arg(*transfer->contentLength);
    if (!file.flush())
        co_return QStringLiteral("cannot write the package: ") + file.errorString();
    co_return std::nullopt;
}

} // namespace mirvane::host
