// The voice media module's one exported symbol: the program resolves it after loading the
// module and reaches everything else through the table it returns.
#include "client/voice/devices/device_audio_source.h"
#include "client/voice/devices/device_meter_input.h"
#include "client/voice/devices/device_voice_media.h"

namespace {

std::unique_ptr<mirvane::DeviceMedia> createMedia(const mirvane::VoiceDeviceSettings &settings)
{
    return std::make_unique<mirvane::DeviceVoiceMedia>(settings);
}

const mirvane::VoiceMediaModuleEntry entry{mirvane::voiceMediaModuleVersion, QT_VERSION, &createMedia,
                                           &mirvane::openDeviceMeterInput, &mirvane::openDeviceAudioSource};

} // namespace

extern "C" Q_DECL_EXPORT const mirvane::VoiceMediaModuleEntry *mirvane_voice_media_module()
{
    return &entry;
}
