#pragma once
#include "client/voice/audio/level_analyser.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace mirvane {

// Where the microphone test meter reads the microphone: the latest 256 samples, taken at any time.
class MeterInput {
public:
    virtual ~MeterInput() = default;
    virtual std::array<float, LevelAnalyser::fftSize> latest() const = 0;
};
// Opens the microphone with that id (empty: the default device); null when it cannot.
using OpenMeterInput = std::function<std::unique_ptr<MeterInput>(const QString &deviceId)>;

} // namespace mirvane
