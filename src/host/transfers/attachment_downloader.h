#pragma once
#include "client/host/host_command_result.h"
#include "host/transfers/local_aware_http.h"

#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

class QWindow;

namespace mirvane::host {

// What the save dialog answered.
struct SaveChoice {
    enum class Kind { Chosen, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    QString path;
};
// Asks where to save, with the suggested name filled in.
using SaveFileChooser = std::function<QCoro::Task<SaveChoice>(QString suggestedName)>;

// The platform's save dialog (no title, no filters, the system's default folder), shown
// without blocking the event loop.
SaveFileChooser nativeSaveFileChooser(QWindow *transientParent);

// download_attachment_to_path: checks the address, asks where to save, then streams the
// file into a temporary file beside the target on the blocking pool and renames it into
// place only when complete, so a failed transfer never leaves a partial file under the
// chosen name (and never harms a file already there). Replies the saved path, null when
// the user cancelled, or one of the fixed error texts.
class AttachmentDownloader {
public:
    AttachmentDownloader(SaveFileChooser chooser, TransferSettings settings);

    void setChooser(SaveFileChooser chooser) { m_chooser = std::move(chooser); }
    QCoro::Task<CommandResult> download(QString url, QString fileName);

private:
    SaveFileChooser m_chooser;
    TransferSettings m_settings;
};

// The fetch and the write, run on a thread of its own (it runs a local event loop there).
// No value on success, else the error text.
std::optional<QString> fetchToFile(const QUrl &url, const QString &targetPath, const TransferSettings &settings);

} // namespace mirvane::host
