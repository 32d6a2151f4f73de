#pragma once
#include "client/session/key_value_storage.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoroTask>

namespace QKeychain {
class Job;
}

namespace mirvane {

// The session tokens in the operating system's secret store. Jobs there are
// asynchronous, so the values are read once at start (load()) and kept in memory;
// every change is written through. When no secret service can be reached the values
// live in memory for this run only: they are never written to disk in the clear.
class SecretStore final : public QObject, public KeyValueStorage {
    Q_OBJECT
public:
    explicit SecretStore(QStringList keys, QString service = defaultService(), QObject *parent = nullptr);
    static QString defaultService();

    // Reads every key from the secret service; await it before the first read.
    QCoro::Task<void> load();
    // Completes when every write and removal started so far has reached the service.
    QCoro::Task<void> waitForPendingWrites();

    std::optional<QString> get(const QString &key) const override;
    bool set(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    // False once the secret service proved unreachable (memory only for this run).
    bool isAvailable() const override { return m_available; }

signals:
    void pendingWritesFinished();

private:
    void startJob(QKeychain::Job *job);
    void markUnavailable(const QString &reason);

    QStringList m_keys;
    QString m_service;
    MemoryKeyValueStorage m_cache;
    QSet<QString> m_changed; // keys set or removed in this run
    int m_pendingJobs = 0;
    bool m_available = true;
};

} // namespace mirvane
