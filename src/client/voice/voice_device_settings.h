#pragma once
#include <QString>

namespace mirvane {

// The device choices and levels the device media follows, read from the program's settings
// when it needs them (on the client thread).
class VoiceDeviceSettings {
public:
    virtual ~VoiceDeviceSettings() = default;
    virtual QString micDeviceId() const = 0;    // null: system default
    virtual QString outputDeviceId() const = 0; // null: system default
    virtual double inputGain() const = 0;       // 0..200 %
    virtual double outputVolume() const = 0;    // 0..100 %
};

} // namespace mirvane
