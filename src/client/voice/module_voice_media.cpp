/*
 * Puts VoiceMedia in front of the voice media module: media() loads it lazily and caches either
 * the DeviceMedia it makes or the reason it could not, and each call goes to that media or falls
 * back. The media reads device settings back through this object's VoiceDeviceSettings side, and
 * settings changes are forwarded once it exists. Without media, rooms are offline rooms failing at
 * connect, and microphone requests report the stored reason.
 */
#include "client/voice/module_voice_media.h"

#include "client/state/settings_store.h"
#include "client/voice/offline_media_room.h"
#include "client/voice/voice_media_loader.h"

#include <QDebug>

namespace mirvane {

ModuleVoiceMedia::ModuleVoiceMedia(SettingsStore &settings, QString modulePath)
    : m_settings(settings), m_modulePath(std::move(modulePath))
{
    QObject::connect(&m_settings, &SettingsStore::inputGainChanged, &m_connections,
                     [this] { forward(DeviceMedia::Setting::InputGain); });
    QObject::connect(&m_settings, &SettingsStore::outputVolumeChanged, &m_connections,
                     [this] { forward(DeviceMedia::Setting::OutputVolume); });
    QObject::connect(&m_settings, &SettingsStore::outputDeviceIdChanged, &m_connections,
                     [this] { forward(DeviceMedia::Setting::OutputDevice); });
    QObject::connect(&m_settings, &SettingsStore::micDeviceIdChanged, &m_connections,
                     [this] { forward(DeviceMedia::Setting::MicDevice); });
}

// The device media goes first: it reads the settings through this object.
ModuleVoiceMedia::~ModuleVoiceMedia() { m_media.reset(); }

DeviceMedia *ModuleVoiceMedia::media()
{
    // Either outcome is final: a stored error stops further load attempts, so the warning is
    // logged once per object.
    if (m_media || !m_error.isEmpty())
        return m_media.get();
    const QString path = m_modulePath.isEmpty() ? voiceMediaModulePath() : m_modulePath;
    QString error;
    const VoiceMediaModuleEntry *entry = loadVoiceMediaModule(path, &error);
    if (!entry) {
        // A fallback text is needed because an empty m_error would let the next call try to load
        // again.
        m_error = error.isEmpty() ? QStringLiteral("the voice media module cannot be loaded") : error;
        qWarning().noquote() << "[voice] voice media unavailable:" << m_error;
        return nullptr;
    }
    // The media gets this object as its VoiceDeviceSettings.
    m_media = entry->createMedia(*this);
    // A module that makes no media counts as failed and is not asked again.
    if (!m_media)
        m_error = QStringLiteral("the voice media module made no media");
    return m_media.get();
}

void ModuleVoiceMedia::forward(DeviceMedia::Setting setting)
{
    // Before the module is loaded there is nothing to follow: it reads the settings when made.
    if (m_media)
        m_media->settingChanged(setting);
}

std::unique_ptr<MediaRoom> ModuleVoiceMedia::createRoom()
{
    if (DeviceMedia *loaded = media())
        return loaded->createRoom();
    // With the load error "X is missing", a join ends with "the media connection is not available:
    // X is missing".
    return std::make_unique<OfflineMediaRoom>(QStringLiteral("the media connection is not available: %1").arg(m_error));
}

QCoro::Task<LocalAudioTrackPtr> ModuleVoiceMedia::createMicrophoneTrack(QString deviceId, QString *error)
{
    DeviceMedia *loaded = media();
    if (!loaded) {
        if (error)
            *error = m_error;
        co_return LocalAudioTrackPtr{};
    }
    LocalAudioTrackPtr track = co_await loaded->createMicrophoneTrack(deviceId, error);
    co_return track;
}

LocalAudioTrackPtr ModuleVoiceMedia::startNoiseSuppression(LocalAudioTrackPtr raw)
{
    DeviceMedia *loaded = media();
    // Without media the raw track comes back unchanged, so the caller keeps publishing
    // unsuppressed audio.
    return loaded ? loaded->startNoiseSuppression(std::move(raw)) : raw;
}

void ModuleVoiceMedia::stopNoiseSuppression()
{
    // Uses m_media directly: stopping never loads the module.
    if (m_media)
        m_media->stopNoiseSuppression();
}

void ModuleVoiceMedia::play(Sound sound)
{
    // A sound that cannot play is dropped, as on a device that cannot play it.
    if (DeviceMedia *loaded = media())
        loaded->play(sound);
}

// Each read goes to the store, so the media always sees current values.
QString ModuleVoiceMedia::micDeviceId() const { return m_settings.micDeviceId(); }
QString ModuleVoiceMedia::outputDeviceId() const { return m_settings.outputDeviceId(); }
double ModuleVoiceMedia::inputGain() const { return m_settings.inputGain(); }
double ModuleVoiceMedia::outputVolume() const { return m_settings.outputVolume(); }

} // namespace mirvane
