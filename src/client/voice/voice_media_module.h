#pragma once
#include "client/voice/audio_device_source.h"
#include "client/voice/media_room.h"
#include "client/voice/meter_input.h"
#include "client/voice/voice_device_settings.h"

#include <QtGlobal>
#include <memory>

namespace mirvane {

// The voice media on the audio devices and the media library. It lives in a module of its
// own (libmirvane-voice-media.so next to the program), loaded when voice is first used, so
// the audio libraries stay out of every start. The program tells it when a setting changes.
class DeviceMedia : public VoiceMedia {
public:
    enum class Setting { InputGain, OutputVolume, OutputDevice, MicDevice };
    virtual void settingChanged(Setting setting) = 0;
};

// What the module hands the program. The module needs nothing from the program but what
// comes through these calls (it is linked without the program's symbols).
struct VoiceMediaModuleEntry {
    int version;   // voiceMediaModuleVersion of the module's build
    int qtVersion; // QT_VERSION of the module's build
    std::unique_ptr<DeviceMedia> (*createMedia)(const VoiceDeviceSettings &settings);
    std::unique_ptr<MeterInput> (*openMeterInput)(const QString &deviceId);
    std::unique_ptr<AudioDeviceSource> (*openAudioDeviceSource)();
};

// Bumped whenever anything above or a class it hands over changes shape.
inline constexpr int voiceMediaModuleVersion = 2;
inline constexpr char voiceMediaModuleEntryName[] = "mirvane_voice_media_module";
using VoiceMediaModuleEntryFunction = const VoiceMediaModuleEntry *(*)();

} // namespace mirvane
