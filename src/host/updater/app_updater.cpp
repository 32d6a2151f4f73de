/*
 * Runs the update check and install commands. Each command rebuilds its configuration and install
 * layout through buildUpdater. It then runs lookUp, which fetches the feed under a timer and sorts
 * the answer into offered, current, timed out or failed. install() goes on to stream the package
 * into a temporary file beside the versions, sending progress events on the bus. It then verifies
 * the signature, installs the package and restarts through the new launcher. All requests share
 * one QNetworkAccessManager whose own timeout is off, so time limits come from the lookup timer
 * and the stall timeout given to downloadPackage.
 */
#include "host/updater/app_updater.h"

#include "client/host/host_protocol.h"
#include "host/bridge/host_event_bus.h"
#include "host/bridge/host_event_payloads.h"
#include "host/host_log.h"
#include "host/updater/package_download.h"
#include "host/updater/package_signature.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>

#include <QCoroNetworkReply>

namespace mirvane::host {

namespace {

const QString configError = QStringLiteral("Updater yapılandırması okunamadı.");

// Formats elapsed milliseconds for the log, for example "12003ms".
QString elapsedText(const QElapsedTimer &timer)
{
    return QStringLiteral("%1ms").arg(timer.elapsed());
}

struct Updater {
    UpdaterConfig config;
    InstallLayout layout;
};

// build_updater. An installation that cannot replace itself (a development build, or a
// system package that its package manager updates) has no updater: its check fails
// quietly at start instead of offering an install that cannot succeed.
std::optional<Updater> buildUpdater(const AppUpdaterSetup &setup)
{
    // The reason used when no config callback is set; the callback may overwrite it.
    QString error = QStringLiteral("no configuration");
    const std::optional<UpdaterConfig> config = setup.config ? setup.config(&error) : std::nullopt;
    const std::optional<InstallLayout> layout = setup.layout ? setup.layout() : std::nullopt;
    // A config that loaded without a layout needs its own reason, since error would otherwise
    // still hold the default text.
    if (config && !layout)
        error = QStringLiteral("this installation cannot replace itself (not a writable versioned folder)");
    if (!config || !layout) {
        qCWarning(lcAppLib).noquote() << "updater configuration failed: " + error;
        return std::nullopt;
    }
    return Updater{*config, *layout};
}

} // namespace

AppUpdater::AppUpdater(AppUpdaterSetup setup)
    : m_setup(std::move(setup)), m_network(std::make_unique<QNetworkAccessManager>())
{
    m_network->setTransferTimeout(0);
}

AppUpdater::~AppUpdater() = default;

QCoro::Task<AppUpdater::Lookup> AppUpdater::lookUp(UpdaterConfig config)
{
    QElapsedTimer clock;
    clock.start();
    QNetworkRequest request(config.feedUrl);
    request.setRawHeader("Accept", "application/json");
    // Owned here, so the reply is deleted on every way out of the lookup.
    std::unique_ptr<QNetworkReply> reply(m_network->get(request));
    // The race against the timer: when it fires first the request is abandoned.
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QNetworkReply *raw = reply.get();
    // The reply is the connection's context, so the connection goes with it. timedOut lives in
    // this coroutine frame, which outlasts the timer.
    QObject::connect(&timer, &QTimer::timeout, raw, [&timedOut, raw] {
        timedOut = true;
        raw->abort();
    });
    timer.start(m_setup.lookupTimeoutMs);
    // Resumes when the reply finishes, including after the timer's abort().
    co_await raw;
    timer.stop();

    Lookup lookup;
    // Checked before the error, since an aborted reply also reports a network error.
    if (timedOut) {
        lookup.outcome = Lookup::Outcome::TimedOut;
        lookup.detail = elapsedText(clock);
        co_return lookup;
    }
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Anything other than exactly 200 fails, including other 2xx codes. The detail prefers the
    // network error text, otherwise it reads like "HTTP status 404".
    if (raw->error() != QNetworkReply::NoError || status != 200) {
        lookup.detail = raw->error() != QNetworkReply::NoError ? raw->errorString()
                                                               : QStringLiteral("HTTP status %1").arg(status);
        co_return lookup;
    }
    // The feed body is read against this build's target and current version, which decides whether
    // a release counts as offered.
    const FeedReading reading = readUpdateFeed(raw->readAll(), QString(updateTarget), config.currentVersion);
    switch (reading.kind) {
    case FeedReading::Kind::Current:
        lookup.outcome = Lookup::Outcome::Current;
        break;
    case FeedReading::Kind::Offered:
        lookup.outcome = Lookup::Outcome::Offered;
        lookup.release = reading.release;
        break;
    // Unusable keeps the default Failed outcome, with the reading's error as detail.
    case FeedReading::Kind::Unusable:
        lookup.detail = reading.error;
        break;
    }
    co_return lookup;
}

QCoro::Task<CommandResult> AppUpdater::check()
{
    // The setup callbacks run again on every command; nothing is cached between calls.
    const std::optional<Updater> updater = buildUpdater(m_setup);
    if (!updater)
        co_return CommandResult::failure(configError);
    const UpdaterConfig config = updater->config;
    const Lookup lookup = co_await lookUp(config);
    switch (lookup.outcome) {
    case Lookup::Outcome::TimedOut:
        qCWarning(lcAppLib).noquote() << "updater check timed out: " + lookup.detail;
        co_return CommandResult::failure(QStringLiteral("Güncelleme kontrolü zaman aşımına uğradı."));
    case Lookup::Outcome::Failed:
        qCWarning(lcAppLib).noquote() << "updater check failed: " + lookup.detail;
        co_return CommandResult::failure(QStringLiteral("Güncelleme kontrolü yapılamadı."));
    case Lookup::Outcome::Current:
        // No newer version: success with no value.
        co_return CommandResult::success();
    case Lookup::Outcome::Offered:
        break;
    }
    const UpdateRelease &release = lookup.release;
    // The offered version, notes and date go back to the client UI together with the running
    // version.
    co_return CommandResult::success(
        appUpdateInfo(release.version, config.currentVersion, release.notes, release.pubDate).toJsonObject());
}

QCoro::Task<CommandResult> AppUpdater::install()
{
    const std::optional<Updater> updater = buildUpdater(m_setup);
    if (!updater)
        co_return CommandResult::failure(configError);
    const UpdaterConfig config = updater->config;
    const InstallLayout layout = updater->layout;
    // The feed is looked up again rather than reusing a check, so install acts on what the feed
    // offers now.
    const Lookup lookup = co_await lookUp(config);
    switch (lookup.outcome) {
    case Lookup::Outcome::TimedOut:
        qCWarning(lcAppLib).noquote() << "updater install lookup timed out: " + lookup.detail;
        co_return CommandResult::failure(QStringLiteral("Güncelleme bilgisi alınırken zaman aşımı oluştu."));
    case Lookup::Outcome::Failed:
        qCWarning(lcAppLib).noquote() << "updater install lookup failed: " + lookup.detail;
        co_return CommandResult::failure(QStringLiteral("Güncelleme bilgisi alınamadı."));
    case Lookup::Outcome::Current:
        // Being up to date fails an install, while it is plain success for check().
        co_return CommandResult::failure(QStringLiteral("Şu anda yeni bir güncelleme bulunamadı."));
    case Lookup::Outcome::Offered:
        break;
    }
    const std::optional<QString> error = co_await downloadAndInstall(config, layout, lookup.release);
    if (error) {
        qCWarning(lcAppLib).noquote() << "updater download/install failed: " + *error;
        // Progress listeners also learn that this version failed, beside the failed command
        // result.
        sendProgress(updateErrorPayload(lookup.release.version));
        co_return CommandResult::failure(QStringLiteral("Güncelleme indirilemedi veya kurulamadı."));
    }
    co_return CommandResult::success();
}

QCoro::Task<std::optional<QString>> AppUpdater::downloadAndInstall(UpdaterConfig config, InstallLayout layout,
                                                                   UpdateRelease release)
{
    // Beside the versions, so nothing crosses a file system; removed whatever happens.
    QTemporaryFile package(layout.versionsDir() + QStringLiteral("/.download-XXXXXX"));
    if (!package.open())
        co_return QStringLiteral("cannot create the download file: ") + package.errorString();

    const QString version = release.version;
    DownloadObserver observer;
    std::optional<qint64> announced;
    // announced is captured by reference so each chunk event repeats the length given at start, or
    // none if none was given.
    observer.started = [this, version, &announced](std::optional<qint64> contentLength) {
        announced = contentLength;
        sendProgress(updateStartedPayload(version, contentLength));
    };
    observer.chunk = [this, version, &announced](qint64 chunkLength, qint64 downloadedBytes) {
        sendProgress(updateProgressPayload(version, announced, chunkLength, downloadedBytes));
    };
    // Goes through the download together with the package file, and is asked to verify only after
    // downloadPackage succeeds.
    PackageVerifier verifier;
    const std::optional<QString> downloadError =
        co_await downloadPackage(*m_network, release.url, package, verifier, observer, m_setup.downloadStallTimeoutMs);
    if (downloadError)
        co_return downloadError;
    // Finished is announced before the signature check, so a later failure shows up as the error
    // event sent by install().
    sendProgress(updateFinishedPayload(version));
    package.close();

    // A bad signature returns before installPackage, so nothing from an unverified package is
    // unpacked.
    if (!verifier.verify(config.key, release.signature))
        co_return QStringLiteral("the package signature does not verify with the configured key");
    const std::optional<QString> installError = co_await installPackage(layout, package.fileName(), version);
    if (installError)
        co_return installError;
    // A missing restart callback counts as failure, even though the new version is already
    // installed.
    if (!m_setup.restart || !m_setup.restart(layout.launcher()))
        co_return QStringLiteral("version %1 is installed but could not be started").arg(version);
    co_return std::nullopt;
}

void AppUpdater::sendProgress(const OrderedJsonObject &payload)
{
    // Progress is dropped without a trace when no event bus was given.
    if (m_setup.events)
        m_setup.events->send(QString(hostproto::updaterProgressEvent), payload);
}

} // namespace mirvane::host
