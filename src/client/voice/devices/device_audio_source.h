#pragma once
#include "client/voice/audio_device_source.h"

namespace mirvane {

// The system's audio devices through Qt Multimedia, following device changes.
std::unique_ptr<AudioDeviceSource> openDeviceAudioSource();

} // namespace mirvane
