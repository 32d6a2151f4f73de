/*
 * Persists state as one JSON document {version, settings, tables}. changed arms a zero-interval
 * single-shot timer, so all changes made in one event-loop turn lead to a single save. saveNow
 * writes through QSaveFile. A direct call returns any failure to its caller, while a timer-driven
 * save reports it through saveFailed.
 */
#include "core/state_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace mirvane::devservice {

namespace {
constexpr int kFormatVersion = 1;
}

StateStore::StateStore(QString filePath, QObject *parent)
    : QObject(parent), m_filePath(std::move(filePath))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(0);
    // A timer-driven save has no caller to hand a reason to, so a failure goes out as a signal.
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        QString reason;
        if (!saveNow(&reason))
            emit saveFailed(reason);
    });
}

StateStore::~StateStore()
{
    // A save still pending at destruction is done at once; its result is dropped.
    if (m_saveTimer.isActive())
        saveNow();
}

bool StateStore::load(QString *error)
{
    // No path, or no file yet, both mean starting empty; neither is an error.
    if (m_filePath.isEmpty() || !QFile::exists(m_filePath))
        return true;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(m_filePath, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject root = document.object();
    // Rejects text that does not parse, a root that is not an object, and any version other than
    // 1, including a missing one, which reads as 0.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || root.value(QStringLiteral("version")).toInt() != kFormatVersion) {
        *error = QStringLiteral("%1 is not a state file of this service").arg(m_filePath);
        return false;
    }
    m_settings = root.value(QStringLiteral("settings")).toObject();
    const QJsonObject tables = root.value(QStringLiteral("tables")).toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it)
        m_tables[it.key()].fromJson(it.value().toArray());
    return true;
}

bool StateStore::saveNow(QString *error)
{
    // Stopping the timer first drops a pending save that this write already covers.
    m_saveTimer.stop();
    if (m_filePath.isEmpty())
        return true;
    QJsonObject tables;
    for (const auto &[name, table] : m_tables)
        tables.insert(name, table.toJson());
    const QJsonObject root{{"version", kFormatVersion}, {"settings", m_settings}, {"tables", tables}};

    QSaveFile file(m_filePath);
    // Without direct-write fallback, a location where the temporary file cannot be created makes
    // the save fail instead of writing over the file in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Owner read and write only, since the settings can hold the token signing secret.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    emit saved();
    return true;
}

void StateStore::changed()
{
    // Without a path there is nothing to schedule, and an active timer already covers this change.
    if (!m_filePath.isEmpty() && !m_saveTimer.isActive())
        m_saveTimer.start();
}

void StateStore::setSetting(const QString &key, const QJsonValue &value)
{
    m_settings.insert(key, value);
    changed();
}

} // namespace mirvane::devservice
