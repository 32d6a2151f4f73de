/*
 * Holds the client's settings as one JSON object, seeded from defaults and overlaid once with what
 * storage holds under storageKey. Every setter goes through setField, which compares the new value
 * with the current one, writes the whole object back as compact JSON with state and version 0, and
 * then emits the field's signal followed by changed. Getters check types again, so a stored value
 * of the wrong type reads as the default. The push-to-talk registration status and error are kept
 * outside the JSON object and are never written.
 */
#include "client/state/settings_store.h"

#include "client/session/key_value_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <cmath>

namespace mirvane {

// Debug messages in this category are off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcSettings, "mirvane.settings", QtInfoMsg)

namespace {

const QString kLocalePreference = QStringLiteral("localePreference");
const QString kMicDeviceId = QStringLiteral("micDeviceId");
const QString kOutputDeviceId = QStringLiteral("outputDeviceId");
const QString kNoiseSuppressionEnabled = QStringLiteral("noiseSuppressionEnabled");
const QString kInputGain = QStringLiteral("inputGain");
const QString kOutputVolume = QStringLiteral("outputVolume");
const QString kLocalMutedUsersByServer = QStringLiteral("localMutedUsersByServer");
const QString kMemberVolumesByServer = QStringLiteral("memberVolumesByServer");
const QString kVoiceActivationMode = QStringLiteral("voiceActivationMode");
const QString kPushToTalkShortcut = QStringLiteral("pushToTalkShortcut");

const QString kDefaultLocale = QStringLiteral("system");
const QString kDefaultMode = QStringLiteral("open-mic");
const QString kDefaultShortcut = QStringLiteral("Alt+Shift+V");
const QString kIdle = QStringLiteral("idle");

// These keys are the only ones load reads back. Device ids start as JSON null, which their getters
// read as an empty string.
QJsonObject defaultState()
{
    return QJsonObject{
        {kLocalePreference, kDefaultLocale},
        {kMicDeviceId, QJsonValue::Null},
        {kOutputDeviceId, QJsonValue::Null},
        {kNoiseSuppressionEnabled, true},
        {kInputGain, 100},
        {kOutputVolume, 100},
        {kLocalMutedUsersByServer, QJsonObject{}},
        {kMemberVolumesByServer, QJsonObject{}},
        {kVoiceActivationMode, kDefaultMode},
        {kPushToTalkShortcut, kDefaultShortcut},
    };
}

QString textOr(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

double numberOr(const QJsonValue &value, double fallback)
{
    return value.isDouble() ? value.toDouble() : fallback;
}

// A null QString becomes JSON null, while an empty but non-null string stays an empty string.
QJsonValue nullableText(const QString &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

SettingsStore::SettingsStore(KeyValueStorage *storage, QObject *parent)
    : QObject(parent), m_storage(storage), m_state(defaultState()), m_registrationStatus(kIdle)
{
    // Runs in the constructor, so getters already see the stored values. No change signals are
    // emitted for them.
    load();
}

int SettingsStore::clampMemberVolume(double volume)
{
    // NaN or infinity falls back to 100 instead of being clamped.
    if (!std::isfinite(volume))
        return 100;
    // Example: 150.6 rounds to 151, -3 gives 0 and 250 gives 200.
    return static_cast<int>(std::clamp(std::round(volume), 0.0, 200.0));
}

void SettingsStore::load()
{
    // Without usable storage the defaults stay in effect. persist later warns in the same way.
    if (!m_storage || !m_storage->isAvailable()) {
        qCWarning(lcSettings) << "[settings] persistent storage unavailable; settings are kept in memory";
        return;
    }
    const std::optional<QString> stored = m_storage->get(QString::fromLatin1(storageKey));
    // No stored entry simply keeps the defaults and is not logged.
    if (!stored)
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCCritical(lcSettings) << "[settings] stored settings are not a JSON object; using defaults";
        return;
    }
    const QJsonObject root = doc.object();
    const QJsonValue version = root.value(QLatin1String("version"));
    // A missing version counts as 0. Any value other than the number 0, including the string "0",
    // rejects the whole stored object.
    if (!version.isUndefined() && !(version.isDouble() && version.toDouble() == 0)) {
        qCCritical(lcSettings) << "[settings] stored settings have another version than 0; using defaults:"
                               << version.toVariant();
        return;
    }
    const QJsonValue state = root.value(QLatin1String("state"));
    // A root without state keeps all defaults without logging.
    if (state.isUndefined())
        return;
    if (!state.isObject()) {
        qCCritical(lcSettings) << "[settings] stored settings state is not an object; using defaults";
        return;
    }
    // Stored values are taken as they are; only the persisted fields are read back.
    const QJsonObject stateObject = state.toObject();
    // Keys not in defaultState are dropped, so unknown entries never reach persistedForm.
    for (auto it = stateObject.begin(); it != stateObject.end(); ++it) {
        if (m_state.contains(it.key()))
            m_state.insert(it.key(), it.value());
    }
}

QString SettingsStore::localePreference() const { return textOr(m_state.value(kLocalePreference), kDefaultLocale); }
// A null or non-string device id reads as a null QString, which the setters turn back into JSON
// null.
QString SettingsStore::micDeviceId() const { return textOr(m_state.value(kMicDeviceId), QString()); }
QString SettingsStore::outputDeviceId() const { return textOr(m_state.value(kOutputDeviceId), QString()); }

bool SettingsStore::noiseSuppressionEnabled() const
{
    const QJsonValue value = m_state.value(kNoiseSuppressionEnabled);
    // Any stored value that is not a boolean reads as enabled, the default.
    return value.isBool() ? value.toBool() : true;
}

double SettingsStore::inputGain() const { return numberOr(m_state.value(kInputGain), 100); }
double SettingsStore::outputVolume() const { return numberOr(m_state.value(kOutputVolume), 100); }
// A value that is not an object reads as an empty object.
QJsonObject SettingsStore::localMutedUsersByServer() const { return m_state.value(kLocalMutedUsersByServer).toObject(); }
QJsonObject SettingsStore::memberVolumesByServer() const { return m_state.value(kMemberVolumesByServer).toObject(); }
QString SettingsStore::voiceActivationMode() const { return textOr(m_state.value(kVoiceActivationMode), kDefaultMode); }
QString SettingsStore::pushToTalkShortcut() const { return textOr(m_state.value(kPushToTalkShortcut), kDefaultShortcut); }

bool SettingsStore::isMemberLocallyMuted(const QString &serverId, const QString &userId) const
{
    // A server with no entry reads as an empty array, so nobody is muted there.
    return localMutedUsersByServer().value(serverId).toArray().contains(QJsonValue(userId));
}

double SettingsStore::memberVolume(const QString &serverId, const QString &userId) const
{
    const QJsonValue value = memberVolumesByServer().value(serverId).toObject().value(userId);
    // Stored numbers are clamped again on read, so a stored 500 reads as 200. Values that are not
    // numbers read as 100.
    return value.isDouble() ? clampMemberVolume(value.toDouble()) : 100;
}

QJsonObject SettingsStore::persistedForm() const
{
    // The version written here is the only one load accepts.
    return QJsonObject{{QStringLiteral("state"), m_state}, {QStringLiteral("version"), 0}};
}

void SettingsStore::persist()
{
    if (!m_storage || !m_storage->isAvailable()) {
        qCWarning(lcSettings) << "[settings] persistent storage unavailable; change kept in memory only";
        return;
    }
    const QString text = QString::fromUtf8(QJsonDocument(persistedForm()).toJson(QJsonDocument::Compact));
    // A failed write is only logged. m_state already holds the new value, so it applies for the
    // rest of the session.
    if (!m_storage->set(QString::fromLatin1(storageKey), text))
        qCWarning(lcSettings) << "[settings] settings could not be written";
}

void SettingsStore::setField(const QString &name, const QJsonValue &value, void (SettingsStore::*notify)())
{
    // An unchanged value writes nothing and emits nothing.
    if (m_state.value(name) == value)
        return;
    m_state.insert(name, value);
    // The new value is already persisted when listeners run.
    persist();
    // The field's own signal comes first, then the catch-all changed.
    emit(this->*notify)();
    emit changed();
}

void SettingsStore::setLocalePreference(const QString &preference)
{
    setField(kLocalePreference, preference, &SettingsStore::localePreferenceChanged);
}

void SettingsStore::setMicDeviceId(const QString &id)
{
    setField(kMicDeviceId, nullableText(id), &SettingsStore::micDeviceIdChanged);
}

void SettingsStore::setOutputDeviceId(const QString &id)
{
    setField(kOutputDeviceId, nullableText(id), &SettingsStore::outputDeviceIdChanged);
}

void SettingsStore::setNoiseSuppressionEnabled(bool enabled)
{
    setField(kNoiseSuppressionEnabled, enabled, &SettingsStore::noiseSuppressionEnabledChanged);
}

void SettingsStore::setInputGain(double gain) { setField(kInputGain, gain, &SettingsStore::inputGainChanged); }

void SettingsStore::setOutputVolume(double volume)
{
    setField(kOutputVolume, volume, &SettingsStore::outputVolumeChanged);
}

void SettingsStore::setMemberLocallyMuted(const QString &serverId, const QString &userId, bool muted)
{
    QJsonObject byServer = localMutedUsersByServer();
    QJsonArray users = byServer.value(serverId).toArray();
    const QJsonValue user(userId);
    if (muted) {
        // Muting a user who is already muted adds no duplicate.
        if (!users.contains(user))
            users.append(user);
    } else {
        // Unmuting removes every copy, walking backwards so that removals do not shift entries not
        // yet visited.
        for (qsizetype i = users.size() - 1; i >= 0; --i) {
            if (users.at(i) == user)
                users.removeAt(i);
        }
    }
    // A server with no muted users is dropped from the map, so unmuting the only muted user
    // restores the object as it was before the mute.
    if (users.isEmpty())
        byServer.remove(serverId);
    else
        byServer.insert(serverId, users);
    setField(kLocalMutedUsersByServer, byServer, &SettingsStore::localMutedUsersByServerChanged);
}

void SettingsStore::setMemberVolume(const QString &serverId, const QString &userId, double volume)
{
    const int clamped = clampMemberVolume(volume);
    QJsonObject byServer = memberVolumesByServer();
    QJsonObject volumes = byServer.value(serverId).toObject();
    // 100 is the default and is stored as absence; memberVolume's fallback gives back the same
    // 100.
    if (clamped == 100)
        volumes.remove(userId);
    else
        volumes.insert(userId, clamped);
    // A server left with no volumes is removed as well, like the muted lists.
    if (volumes.isEmpty())
        byServer.remove(serverId);
    else
        byServer.insert(serverId, volumes);
    setField(kMemberVolumesByServer, byServer, &SettingsStore::memberVolumesByServerChanged);
}

void SettingsStore::setVoiceActivationMode(const QString &mode)
{
    setField(kVoiceActivationMode, mode, &SettingsStore::voiceActivationModeChanged);
}

void SettingsStore::setPushToTalkShortcut(const QString &shortcut)
{
    setField(kPushToTalkShortcut, shortcut, &SettingsStore::pushToTalkShortcutChanged);
}

void SettingsStore::setPushToTalkRegistrationState(const QString &status, const QString &error)
{
    // Never persisted: both start at idle / null on every start.
    const bool statusChanged = status != m_registrationStatus;
    // The isNull test tells a null error from an empty one, which compare equal as strings.
    const bool errorChanged = error != m_registrationError || error.isNull() != m_registrationError.isNull();
    if (!statusChanged && !errorChanged)
        return;
    m_registrationStatus = status;
    m_registrationError = error;
    // Each specific signal fires only for the part that changed; changed fires once for either.
    if (statusChanged)
        emit pushToTalkRegistrationStatusChanged();
    if (errorChanged)
        emit pushToTalkRegistrationErrorChanged();
    emit changed();
}

} // namespace mirvane
