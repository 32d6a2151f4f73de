/*
 * Saves an attachment through the desktop host, or without a host hands the address to a browser
 * callback, and turns each result into a Saved, Cancelled or Failed outcome.
 */
#include "client/chat/attachment_download.h"

#include "client/host/host_bridge_client.h"

namespace mirvane {

QCoro::Task<DownloadOutcome> downloadAttachment(HostServices *host, QString url, QString fileName,
                                                std::function<bool(const QUrl &)> openInBrowser)
{
    if (!host) {
        // A missing callback counts as a refusal, so the outcome is Failed.
        const bool opened = openInBrowser && openInBrowser(QUrl(url));
        co_return DownloadOutcome{opened ? DownloadOutcome::Kind::Saved : DownloadOutcome::Kind::Failed, {}};
    }
    const CommandResult result = co_await downloadAttachmentToPath(*host, std::move(url), std::move(fileName));
    if (!result.ok())
        co_return DownloadOutcome{DownloadOutcome::Kind::Failed, {}};
    // A string value is the saved path; any other successful value is reported as Cancelled.
    if (result.value.isString())
        co_return DownloadOutcome{DownloadOutcome::Kind::Saved, result.value.toString()};
    co_return DownloadOutcome{DownloadOutcome::Kind::Cancelled, {}};
}

} // namespace mirvane
