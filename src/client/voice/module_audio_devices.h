#pragma once
#include "client/voice/audio_device_source.h"

namespace mirvane {

// The system's audio devices from the voice media module (loaded on first use); null when
// the module cannot be loaded.
std::unique_ptr<AudioDeviceSource> openModuleAudioDeviceSource();

} // namespace mirvane
