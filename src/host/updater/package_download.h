#pragma once
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include <QCoroTask>

class QFileDevice;
class QNetworkAccessManager;

namespace mirvane::host {

class PackageVerifier;

struct DownloadObserver {
    // Once, when the answer's headers arrived and before the first chunk: the announced size.
    std::function<void(std::optional<qint64> contentLength)> started;
    // Every chunk written: its size and the running total.
    std::function<void(qint64 chunkLength, qint64 downloadedBytes)> chunk;
};

// Streams the package at `url` into `file` (open for writing) and through `verifier`.
// Fails on any transfer error, a status other than 200, a stall of `stallTimeoutMs`, a
// write error, or fewer bytes than announced. The error text, or nothing on success.
QCoro::Task<std::optional<QString>> downloadPackage(QNetworkAccessManager &network, QUrl url, QFileDevice &file,
                                                    PackageVerifier &verifier, DownloadObserver observer,
                                                    int stallTimeoutMs = 30000);

} // namespace mirvane::host
