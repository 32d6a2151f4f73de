#include "client/session/secret_store.h"

#include "mirvane/build_settings.h"

#include <QLoggingCategory>
#include <QPointer>
#include <qt6keychain/keychain.h>

#include <QCoroSignal>

namespace mirvane {

Q_LOGGING_CATEGORY(lcSecrets, "mirvane.secrets", QtWarningMsg)

SecretStore::SecretStore(QStringList keys, QString service, QObject *parent)
    : QObject(parent), m_keys(std::move(keys)), m_service(std::move(service))
{
}

QString SecretStore::defaultService() { return QString::fromUtf8(build::bundleIdentifier); }

QCoro::Task<void> SecretStore::load()
{
    for (const QString &key : std::as_const(m_keys)) {
        if (!m_available)
            break;
        auto *job = new QKeychain::ReadPasswordJob(m_service, this);
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        job->setKey(key);
        bool finished = false;
        connect(job, &QKeychain::Job::finished, this, [&finished] { finished = true; });
        job->start();
        if (!finished)
            co_await qCoro(job, &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError) {
            // A change made while loading is newer than what the service holds.
            if (!m_changed.contains(key))
                m_cache.set(key, job->textData());
        } else if (job->error() != QKeychain::EntryNotFound) {
            markUnavailable(job->errorString());
        }
        job->deleteLater();
    }
}

QCoro::Task<void> SecretStore::waitForPendingWrites()
{
    while (m_pendingJobs > 0)
        co_await qCoro(this, &SecretStore::pendingWritesFinished);
}

std::optional<QString> SecretStore::get(const QString &key) const { return m_cache.get(key); }

bool SecretStore::set(const QString &key, const QString &value)
{
    m_cache.set(key, value);
    m_changed.insert(key);
    if (!m_available)
        return true;
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setKey(key);
    job->setTextData(value);
    startJob(job);
    return true;
}

void SecretStore::remove(const QString &key)
{
    m_cache.remove(key);
    m_changed.insert(key);
    if (!m_available)
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setKey(key);
    startJob(job);
}

// The service runs jobs one after another in the order they were started, so a
// write followed by a removal of the same key ends with the key removed.
void SecretStore::startJob(QKeychain::Job *job)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    ++m_pendingJobs;
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *finished) {
        const auto error = finished->error();
        if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
            markUnavailable(finished->errorString());
        if (--m_pendingJobs == 0)
            emit pendingWritesFinished();
    });
    job->start();
}

void SecretStore::markUnavailable(const QString &reason)
{
    if (!m_available)
        return;
    m_available = false;
    qCWarning(lcSecrets).noquote() << "secret service unavailable; session tokens are kept in memory for this run only:"
                                   << reason;
}

} // namespace mirvane
