#pragma once

#include "core/table.h"

#include <QObject>
#include <QTimer>
#include <map>

namespace mirvane::devservice {

// All persistent state: named tables plus a settings object. With a file path the state is
// loaded at start and written atomically (temporary file, then rename) shortly after each change.
class StateStore : public QObject
{
    Q_OBJECT
public:
    explicit StateStore(QString filePath = {}, QObject *parent = nullptr);
    ~StateStore() override;

    // False with a reason when the file exists but cannot be read as state; it is then left alone.
    bool load(QString *error);
    bool saveNow(QString *error = nullptr);
    void changed(); // schedules one save for all changes made in this turn of the event loop

    Table &table(const QString &name) { return m_tables[name]; }
    QJsonObject settings() const { return m_settings; }
    void setSetting(const QString &key, const QJsonValue &value);
    QString filePath() const { return m_filePath; }

signals:
    void saved();
    void saveFailed(const QString &reason);

private:
    QString m_filePath;
    std::map<QString, Table> m_tables;
    QJsonObject m_settings;
    QTimer m_saveTimer;
};

} // namespace mirvane::devservice
