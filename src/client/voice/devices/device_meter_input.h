#pragma once
#include "client/voice/meter_input.h"

namespace mirvane {

// The microphone test's input: a capture of that exact device (no gain, no suppression),
// on its own thread; null when it cannot be opened.
std::unique_ptr<MeterInput> openDeviceMeterInput(const QString &deviceId);

} // namespace mirvane
