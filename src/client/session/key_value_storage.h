#pragma once
#include <QHash>
#include <QString>
#include <optional>

namespace mirvane {

// String key → string value storage. Two kinds exist: persistent (a file under the
// XDG config directory, survives restarts) and per-run (memory owned by the host,
// survives a reload of the client UI but not a restart).
class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    virtual std::optional<QString> get(const QString &key) const = 0;
    // Returns false when the value could not be written (the caller decides what to do).
    virtual bool set(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
    // False when the backing store cannot be reached at all.
    virtual bool isAvailable() const { return true; }
};

class MemoryKeyValueStorage final : public KeyValueStorage {
public:
    std::optional<QString> get(const QString &key) const override;
    bool set(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    QHash<QString, QString> m_values;
};

// A JSON object in one file, rewritten atomically on every change.
class FileKeyValueStorage final : public KeyValueStorage {
public:
    // Default location: <XDG config>/mirvane/storage.json
    explicit FileKeyValueStorage(QString filePath = defaultPath());
    static QString defaultPath();

    std::optional<QString> get(const QString &key) const override;
    bool set(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    bool isAvailable() const override { return m_available; }
    QString filePath() const { return m_path; }

private:
    bool flush();
    QString m_path;
    QHash<QString, QString> m_values;
    bool m_available = true;
};

} // namespace mirvane
