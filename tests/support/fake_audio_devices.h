#pragma once
// A device source with lists the test sets, recording access requests; changes are
// announced by calling announce().
#include "client/voice/audio_device_source.h"

#include <memory>

namespace mirvane::testing {

struct FakeAudioDevices {
    QList<AudioDeviceInfo> inputs;
    QList<AudioDeviceInfo> outputs;
    // What the inputs become once access was granted (unchanged when empty).
    QList<AudioDeviceInfo> inputsAfterAccess;
    bool grantAccess = true;
    int accessRequests = 0;
    int opened = 0;
    std::function<void()> changed;

    void announce()
    {
        if (changed)
            changed();
    }

    // A source reading these lists; the lists outlive it.
    std::unique_ptr<AudioDeviceSource> open();
};

class FakeAudioDeviceSource final : public AudioDeviceSource {
public:
    explicit FakeAudioDeviceSource(FakeAudioDevices &devices) : m_devices(devices) {}
    ~FakeAudioDeviceSource() override { m_devices.changed = nullptr; }
    QList<AudioDeviceInfo> inputs() const override { return m_devices.inputs; }
    QList<AudioDeviceInfo> outputs() const override { return m_devices.outputs; }
    bool requestMicrophoneAccess() override
    {
        ++m_devices.accessRequests;
        if (m_devices.grantAccess && !m_devices.inputsAfterAccess.isEmpty())
            m_devices.inputs = m_devices.inputsAfterAccess;
        return m_devices.grantAccess;
    }
    void onDevicesChanged(std::function<void()> callback) override { m_devices.changed = std::move(callback); }

private:
    FakeAudioDevices &m_devices;
};

inline std::unique_ptr<AudioDeviceSource> FakeAudioDevices::open()
{
    ++opened;
    return std::make_unique<FakeAudioDeviceSource>(*this);
}

} // namespace mirvane::testing
