#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace mirvane {

class KeyValueStorage;

// Device-local preferences, the only store that survives a restart and sign-out.
// The ten persisted fields live in one JSON object kept exactly as stored or set;
// the typed getters fall back to the field's default when a stored value has the
// wrong JSON type, so nothing that reads the store can trip over a hand-edited file.
// Every change is written at once to persistent storage under "mirvane-settings".
class SettingsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString localePreference READ localePreference WRITE setLocalePreference NOTIFY localePreferenceChanged)
    Q_PROPERTY(QString micDeviceId READ micDeviceId WRITE setMicDeviceId NOTIFY micDeviceIdChanged)
    Q_PROPERTY(QString outputDeviceId READ outputDeviceId WRITE setOutputDeviceId NOTIFY outputDeviceIdChanged)
    Q_PROPERTY(bool noiseSuppressionEnabled READ noiseSuppressionEnabled WRITE setNoiseSuppressionEnabled NOTIFY noiseSuppressionEnabledChanged)
    Q_PROPERTY(double inputGain READ inputGain WRITE setInputGain NOTIFY inputGainChanged)
    Q_PROPERTY(double outputVolume READ outputVolume WRITE setOutputVolume NOTIFY outputVolumeChanged)
    Q_PROPERTY(QJsonObject localMutedUsersByServer READ localMutedUsersByServer NOTIFY localMutedUsersByServerChanged)
    Q_PROPERTY(QJsonObject memberVolumesByServer READ memberVolumesByServer NOTIFY memberVolumesByServerChanged)
    Q_PROPERTY(QString voiceActivationMode READ voiceActivationMode WRITE setVoiceActivationMode NOTIFY voiceActivationModeChanged)
    Q_PROPERTY(QString pushToTalkShortcut READ pushToTalkShortcut WRITE setPushToTalkShortcut NOTIFY pushToTalkShortcutChanged)
    Q_PROPERTY(QString pushToTalkRegistrationStatus READ pushToTalkRegistrationStatus NOTIFY pushToTalkRegistrationStatusChanged)
    Q_PROPERTY(QString pushToTalkRegistrationError READ pushToTalkRegistrationError NOTIFY pushToTalkRegistrationErrorChanged)

public:
    static constexpr const char *storageKey = "mirvane-settings";

    // storage may be null or unreachable: the store then works in memory only.
    explicit SettingsStore(KeyValueStorage *storage, QObject *parent = nullptr);

    QString localePreference() const;            // "system", "en" or "tr"
    QString micDeviceId() const;                 // null: system default
    QString outputDeviceId() const;              // null: system default
    bool noiseSuppressionEnabled() const;
    double inputGain() const;
    double outputVolume() const;
    QJsonObject localMutedUsersByServer() const; // server id -> [user id]
    QJsonObject memberVolumesByServer() const;   // server id -> {user id: volume}
    QString voiceActivationMode() const;         // "open-mic" or "push-to-talk"
    QString pushToTalkShortcut() const;
    QString pushToTalkRegistrationStatus() const { return m_registrationStatus; }
    QString pushToTalkRegistrationError() const { return m_registrationError; }

    Q_INVOKABLE bool isMemberLocallyMuted(const QString &serverId, const QString &userId) const;
    // The volume a member is played at: 100 when none is stored, always within 0..200.
    Q_INVOKABLE double memberVolume(const QString &serverId, const QString &userId) const;

    // The persisted form of the current values: {"state": {...}, "version": 0}.
    QJsonObject persistedForm() const;
    // Same rule as setMemberVolume: not finite -> 100, else rounded and limited to 0..200.
    static int clampMemberVolume(double volume);

public slots:
    void setLocalePreference(const QString &preference);
    void setMicDeviceId(const QString &id);
    void setOutputDeviceId(const QString &id);
    void setNoiseSuppressionEnabled(bool enabled);
    void setInputGain(double gain);
    void setOutputVolume(double volume);
    void setMemberLocallyMuted(const QString &serverId, const QString &userId, bool muted);
    void setMemberVolume(const QString &serverId, const QString &userId, double volume);
    void setVoiceActivationMode(const QString &mode);
    void setPushToTalkShortcut(const QString &shortcut);
    void setPushToTalkRegistrationState(const QString &status, const QString &error = QString());

signals:
    void localePreferenceChanged();
    void micDeviceIdChanged();
    void outputDeviceIdChanged();
    void noiseSuppressionEnabledChanged();
    void inputGainChanged();
    void outputVolumeChanged();
    void localMutedUsersByServerChanged();
    void memberVolumesByServerChanged();
    void voiceActivationModeChanged();
    void pushToTalkShortcutChanged();
    void pushToTalkRegistrationStatusChanged();
    void pushToTalkRegistrationErrorChanged();
    // Once after every change of any field, after its own signal.
    void changed();

private:
    void load();
    // Stores one persisted field; emits its signal and writes storage when it differs.
    void setField(const QString &name, const QJsonValue &value, void (SettingsStore::*notify)());
    void persist();

    KeyValueStorage *m_storage;
    QJsonObject m_state;
    QString m_registrationStatus;
    QString m_registrationError;
};

} // namespace mirvane
