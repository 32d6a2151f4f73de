#pragma once
#include <QObject>
#include <QString>

namespace mirvane {

class KeyValueStorage;

// The presence the user chose, kept across restarts under "presencePreference".
class PresencePreferenceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString preference READ preference NOTIFY preferenceChanged)
public:
    static constexpr const char *storageKey = "presencePreference";

    // storage may be null: the preference then lives in memory only.
    explicit PresencePreferenceStore(KeyValueStorage *storage, QObject *parent = nullptr);

    QString preference() const { return m_preference; }

public slots:
    // Values other than online, idle, dnd and offline are ignored.
    void setPreference(const QString &value);
    // Sign-out: forget the stored value, back to online.
    void reset();

signals:
    void preferenceChanged();

private:
    void assign(const QString &value);

    KeyValueStorage *m_storage;
    QString m_preference;
};

} // namespace mirvane
