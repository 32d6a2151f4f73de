#pragma once
#include "client/host/host_services.h"

#include <QString>
#include <QUrl>
#include <functional>

#include <QCoroTask>

namespace mirvane {

struct DownloadOutcome {
    enum class Kind { Saved, Cancelled, Failed };
    Kind kind = Kind::Failed;
    QString path; // Saved: where, or empty when a browser took the download over
};

// Saves a file from a fresh access address. Inside the desktop host the host asks where
// and writes the file; without the host `openInBrowser` hands the address to a browser
// (false when it refused), and the download counts as saved without a path.
QCoro::Task<DownloadOutcome> downloadAttachment(HostServices *host, QString url, QString fileName,
                                                std::function<bool(const QUrl &)> openInBrowser);

} // namespace mirvane
