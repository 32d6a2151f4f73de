/*
 * Two KeyValueStorage implementations over a QHash. The memory one only holds values and always
 * succeeds. The file one reads a JSON object at construction and, on every set or effective
 * removal, rewrites the whole file with QSaveFile. Failing to create the folder or to open the
 * file marks it unavailable, yet its in-memory map still serves get and set; an unparsable file
 * starts empty and stays available.
 */
#include "client/session/key_value_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

namespace mirvane {

Q_LOGGING_CATEGORY(lcStorage, "mirvane.storage", QtWarningMsg)

std::optional<QString> MemoryKeyValueStorage::get(const QString &key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

bool MemoryKeyValueStorage::set(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    return true;
}

void MemoryKeyValueStorage::remove(const QString &key) { m_values.remove(key); }

QString FileKeyValueStorage::defaultPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/mirvane/storage.json");
}

FileKeyValueStorage::FileKeyValueStorage(QString filePath) : m_path(std::move(filePath))
{
    QFileInfo info(m_path);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath())) {
        m_available = false;
        qCWarning(lcStorage) << "storage folder cannot be created:" << info.absolutePath();
        return;
    }
    QFile file(m_path);
    // A missing file starts empty and available; the first flush creates it.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_available = false;
        qCWarning(lcStorage) << "storage file cannot be read:" << m_path;
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // Starting empty here means the next set rewrites the file with only the new values.
    if (!doc.isObject()) {
        qCWarning(lcStorage) << "storage file is not a JSON object; starting empty";
        return;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Non-string members are not loaded, and the next flush, which writes only m_values,
        // leaves them out.
        if (it->isString())
            m_values.insert(it.key(), it->toString());
    }
}

std::optional<QString> FileKeyValueStorage::get(const QString &key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

bool FileKeyValueStorage::set(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    // The value stays in memory even when the write fails; the caller only learns it from the
    // return value.
    return flush();
}

void FileKeyValueStorage::remove(const QString &key)
{
    // Removing an absent key writes nothing.
    if (m_values.remove(key))
        flush();
}

bool FileKeyValueStorage::flush()
{
    QJsonObject object;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        object.insert(it.key(), *it);
    // QSaveFile writes to a temporary file that commit renames over the target, so a failed write
    // leaves the previous file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcStorage) << "storage file cannot be written:" << m_path;
        return false;
    }
    // Only the owner may read or write the stored values.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return file.commit();
}

} // namespace mirvane
