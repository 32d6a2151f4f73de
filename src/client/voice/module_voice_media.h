#pragma once
#include "client/voice/voice_media_module.h"

#include <QObject>

namespace mirvane {

class SettingsStore;

// The program's voice media: the device media of the voice media module, loaded when voice
// is first used (a room, a microphone or the noise-suppression chain is asked for). Until
// then no audio library is loaded. When the module cannot be loaded, voice fails as it does
// without devices: a join ends at the connect step, the microphone reports why.
class ModuleVoiceMedia final : public VoiceMedia, private VoiceDeviceSettings {
public:
    // `modulePath` empty: the module next to the program.
    explicit ModuleVoiceMedia(SettingsStore &settings, QString modulePath = {});
    ~ModuleVoiceMedia() override;

    std::unique_ptr<MediaRoom> createRoom() override;
    QCoro::Task<LocalAudioTrackPtr> createMicrophoneTrack(QString deviceId, QString *error) override;
    LocalAudioTrackPtr startNoiseSuppression(LocalAudioTrackPtr raw) override;
    void stopNoiseSuppression() override;
    void play(Sound sound) override;

    bool loaded() const { return m_media != nullptr; }

private:
    DeviceMedia *media(); // loads the module on first use; null when it cannot
    void forward(DeviceMedia::Setting setting);

    QString micDeviceId() const override;
    QString outputDeviceId() const override;
    double inputGain() const override;
    double outputVolume() const override;

    SettingsStore &m_settings;
    QString m_modulePath;
    QString m_error;
    QObject m_connections; // the settings' change connections end with this object
    std::unique_ptr<DeviceMedia> m_media;
};

} // namespace mirvane
