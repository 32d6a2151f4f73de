#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace mirvane {

// One audio device as the system lists it; the label may be blank.
struct AudioDeviceInfo {
    QString id;
    QString label;
    friend bool operator==(const AudioDeviceInfo &, const AudioDeviceInfo &) = default;
};

// The system's audio inputs and outputs, for the device choices of the audio settings.
// Lives on the client thread.
class AudioDeviceSource {
public:
    virtual ~AudioDeviceSource() = default;
    virtual QList<AudioDeviceInfo> inputs() const = 0;
    virtual QList<AudioDeviceInfo> outputs() const = 0;
    // Asks the system once for microphone access; true when it was granted.
    virtual bool requestMicrophoneAccess() = 0;
    // Called (on the client thread) whenever a device comes or goes; replaces the last one.
    virtual void onDevicesChanged(std::function<void()> callback) = 0;
};

// Makes the system's device source; null when it cannot be had.
using OpenAudioDeviceSource = std::function<std::unique_ptr<AudioDeviceSource>()>;

} // namespace mirvane
