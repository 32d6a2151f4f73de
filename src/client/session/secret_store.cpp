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

// Jobs have no parent: the secret service may answer after this store is gone (a reload
// of the client UI), and a job deleted while its request is in flight crashes the backend.
// Each job deletes itself once finished; the store checks that it still exists.
QCoro::Task<void> SecretStore::load()
{
    QPointer<SecretStore> self(this);
    const QStringList keys = m_keys;
    const QString service = m_service;
    for (const QString &key : keys) {
        if (!m_available)
            break;
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        // Listen before starting: a job can finish inside start().
        auto finished = qCoro(job, &QKeychain::Job::finished);
        job->start();
        co_await std::move(finished);
        if (!self)
            co_return;
        if (job->error() == QKeychain::NoError) {
            // A change made while loading is newer than what the service holds.
            if (!m_changed.contains(key))
                m_cache.set(key, job->textData());
        } else if (job->error() != QKeychain::EntryNotFound) {
            markUnavailable(job->errorString());
        }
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
    auto *job = new QKeychain::WritePasswordJob(m_service);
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
    auto *job = new QKeychain::DeletePasswordJob(m_service);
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
