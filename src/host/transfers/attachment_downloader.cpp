/*
 * Downloads an attachment to a place the user picks. download() accepts only an absolute http or
 * https address, cleans the suggested name, and awaits the injected SaveFileChooser. It then runs
 * fetchToFile on the blocking pool and turns its optional error into a CommandResult. fetchToFile
 * owns its own HTTP client and QSaveFile, runs a local event loop until the reply ends, and writes
 * each chunk as it arrives. The chosen name is replaced only when the whole body commits.
 */
#include "host/transfers/attachment_downloader.h"

#include "host/bridge/blocking_pool.h"
#include "host/transfers/file_names.h"

#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QWindow>

#include <QCoroSignal>

namespace mirvane::host {
namespace {

const QString invalidAddress = QStringLiteral("Geçersiz dosya bağlantısı.");
const QString unsupportedScheme = QStringLiteral("Yalnızca http veya https dosyaları indirilebilir.");
const QString dialogFailed = QStringLiteral("Kaydetme penceresi açılamadı.");
const QString fetchFailed = QStringLiteral("Dosya indirilemedi.");
const QString readFailed = QStringLiteral("Dosya verisi okunamadı.");
const QString writeFailed = QStringLiteral("Dosya diske yazılamadı.");

// A reply with no status attribute yet counts as unsuccessful, so drain() aborts before writing
// anything.
bool isSuccessStatus(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
}

} // namespace

SaveFileChooser nativeSaveFileChooser(QWindow *transientParent)
{
    QPointer<QWindow> owner(transientParent);
    // Each call builds a fresh dialog, and the coroutine suspends until finished fires, so the
    // event loop keeps running while the user picks.
    return [owner](QString suggestedName) -> QCoro::Task<SaveChoice> {
        auto *dialog = new QFileDialog;
        if (owner) {
            dialog->winId(); // creates the window handle to attach to the main window
            if (QWindow *handle = dialog->windowHandle())
                handle->setTransientParent(owner.data());
        }
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setWindowTitle(QString());
        dialog->selectFile(suggestedName);
        // The dialog deletes itself when closed, which is why its answer is read through the
        // QPointer below.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QFileDialog> guard(dialog);
        dialog->open();
        // A missing result or a dialog that is already gone is reported as Failed, not as a
        // cancel.
        const std::optional<int> result = co_await qCoro(dialog, &QFileDialog::finished);
        if (!guard || !result)
            co_return SaveChoice{SaveChoice::Kind::Failed, {}};
        const QStringList files = guard->selectedFiles();
        // Rejecting the dialog, or accepting it with no selection, is a cancel, which download()
        // answers with plain success.
        if (*result != QDialog::Accepted || files.isEmpty())
            co_return SaveChoice{SaveChoice::Kind::Cancelled, {}};
        co_return SaveChoice{SaveChoice::Kind::Chosen, files.first()};
    };
}

AttachmentDownloader::AttachmentDownloader(SaveFileChooser chooser, TransferSettings settings)
    : m_chooser(std::move(chooser)), m_settings(settings)
{
}

QCoro::Task<CommandResult> AttachmentDownloader::download(QString url, QString fileName)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.isRelative())
        co_return CommandResult::failure(invalidAddress);
    if (address.scheme() != u"http" && address.scheme() != u"https")
        co_return CommandResult::failure(unsupportedScheme);
    const QString suggested = sanitizeFileName(fileName);
    if (!m_chooser)
        co_return CommandResult::failure(dialogFailed);
    const SaveChoice choice = co_await m_chooser(suggested);
    // A Chosen answer with an empty path is treated as a dialog failure, since there is nothing to
    // write to.
    if (choice.kind == SaveChoice::Kind::Failed || (choice.kind == SaveChoice::Kind::Chosen && choice.path.isEmpty()))
        co_return CommandResult::failure(dialogFailed);
    if (choice.kind == SaveChoice::Kind::Cancelled)
        co_return CommandResult::success();

    const QString path = choice.path;
    // The work captures copies only, so it never reaches back into this downloader from the pool
    // thread.
    const TransferSettings settings = m_settings;
    auto work = [address, path, settings] { return fetchToFile(address, path, settings); };
    const std::optional<QString> error = co_await onBlockingPool(std::move(work));
    if (error)
        co_return CommandResult::failure(*error);
    co_return CommandResult::success(targetPathToString(QFile::encodeName(path)));
}

std::optional<QString> fetchToFile(const QUrl &url, const QString &targetPath, const TransferSettings &settings)
{
    const std::unique_ptr<LocalAwareHttpClient> client = buildLocalAwareHttpClient(url, settings);
    if (!client)
        return QString(httpClientError);
    // Written beside the target and renamed over it by commit(); dropped unless committed.
    QSaveFile file(targetPath);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailed;

    std::optional<QString> error;
    QEventLoop loop;
    QNetworkReply *reply = client->get(url);
    // Runs on each readyRead. It checks the status first, so an error page is never written, then
    // appends what has arrived. Setting the error stops any later call, and abort() makes finished
    // fire, which ends the loop.
    const auto drain = [&] {
        if (error)
            return;
        if (!isSuccessStatus(reply)) {
            error = fetchFailed;
            reply->abort();
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty() && file.write(chunk) != chunk.size()) {
            error = writeFailed;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Skips the loop when the reply has already finished, since its finished signal would not come
    // again.
    if (!reply->isFinished())
        loop.exec();

    if (!error) {
        if (reply->error() != QNetworkReply::NoError || !isSuccessStatus(reply)) {
            // A reply that broke off after a good status lost its body on the way.
            error = isSuccessStatus(reply) ? readFailed : fetchFailed;
        } else {
            // Writes any bytes that arrived after the last readyRead, so the tail of the body is
            // in the file before commit().
            drain();
        }
    }
    // The reply belongs to the client's manager and goes with it.
    if (error) {
        // Discards the temporary file, leaving any existing file at the target untouched.
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return writeFailed;
    return std::nullopt;
}

} // namespace mirvane::host
