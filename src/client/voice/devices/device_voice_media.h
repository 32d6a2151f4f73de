#pragma once
#include "client/voice/voice_media_module.h"

#include <atomic>

namespace mirvane {

class AudioPlayback;
class EchoCanceller;
class MicrophoneCapture;
class RemoteAudioMixer;
class VoiceSounds;

// The voice media of the running program: rooms on the media library, the audio devices
// (microphone, playback of the remote mix, both following the chosen devices), echo
// cancellation, the noise-suppression chain and the session sounds. Without the media
// library a join reports why the media connection is unavailable. `settings` outlives it.
class DeviceVoiceMedia final : public DeviceMedia {
public:
    explicit DeviceVoiceMedia(const VoiceDeviceSettings &settings);
    ~DeviceVoiceMedia() override;

    std::unique_ptr<MediaRoom> createRoom() override;
    QCoro::Task<LocalAudioTrackPtr> createMicrophoneTrack(QString deviceId, QString *error) override;
    LocalAudioTrackPtr startNoiseSuppression(LocalAudioTrackPtr raw) override;
    void stopNoiseSuppression() override;
    void play(Sound sound) override;
    void settingChanged(Setting setting) override;

private:
    void applyInputGain();
    void applyOutputVolume();
    void watchDevices();
    void followOutputDevice();
    void followInputDevice();

    const VoiceDeviceSettings &m_settings;
    std::unique_ptr<RemoteAudioMixer> m_mixer;
    std::unique_ptr<AudioPlayback> m_playback;
    std::shared_ptr<EchoCanceller> m_echo;
    std::weak_ptr<MicrophoneCapture> m_capture; // the session's microphone, while it lives
    int m_rooms = 0;
    bool m_devicesWatched = false;
    std::unique_ptr<VoiceSounds> m_sounds;
    std::shared_ptr<std::atomic<float>> m_gain;
    LocalAudioTrackPtr m_chain;
};

} // namespace mirvane
