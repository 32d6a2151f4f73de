#pragma once
#include "client/voice/media_room.h"

#include <atomic>

namespace mirvane {

class SettingsStore;
class VoiceSounds;

// The voice media of the running program: the audio devices, the noise-suppression
// chain and the session sounds. Rooms come from the media library once it is part of
// the build; until then a join reports that the media connection is unavailable.
class DeviceVoiceMedia final : public VoiceMedia {
public:
    explicit DeviceVoiceMedia(SettingsStore &settings);
    ~DeviceVoiceMedia() override;

    std::unique_ptr<MediaRoom> createRoom() override;
    QCoro::Task<LocalAudioTrackPtr> createMicrophoneTrack(QString deviceId, QString *error) override;
    LocalAudioTrackPtr startNoiseSuppression(LocalAudioTrackPtr raw) override;
    void stopNoiseSuppression() override;
    void play(Sound sound) override;

private:
    SettingsStore &m_settings;
    std::unique_ptr<VoiceSounds> m_sounds;
    std::shared_ptr<std::atomic<float>> m_gain;
    LocalAudioTrackPtr m_chain;
};

} // namespace mirvane
