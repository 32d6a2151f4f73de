/*
 * Lists the system's audio inputs and outputs as pairs of id and description. One stored callback
 * runs whenever Qt reports that either list changed.
 */
#include "client/voice/devices/device_audio_source.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace mirvane {

namespace {

QList<AudioDeviceInfo> describe(const QList<QAudioDevice> &devices)
{
    QList<AudioDeviceInfo> list;
    list.reserve(devices.size());
    for (const QAudioDevice &device : devices)
        list.append({QString::fromUtf8(device.id()), device.description()});
    return list;
}

class DeviceAudioSource final : public AudioDeviceSource {
public:
    DeviceAudioSource()
    {
        // m_devices is the context, so both connections end with this object.
        QObject::connect(&m_devices, &QMediaDevices::audioInputsChanged, &m_devices, [this] { changed(); });
        QObject::connect(&m_devices, &QMediaDevices::audioOutputsChanged, &m_devices, [this] { changed(); });
    }

    QList<AudioDeviceInfo> inputs() const override { return describe(QMediaDevices::audioInputs()); }
    QList<AudioDeviceInfo> outputs() const override { return describe(QMediaDevices::audioOutputs()); }
    // The desktop audio servers do not gate listing or capture behind a prompt.
    bool requestMicrophoneAccess() override { return true; }
    // A later call replaces the earlier callback; an empty one silences change reports.
    void onDevicesChanged(std::function<void()> callback) override { m_callback = std::move(callback); }

private:
    void changed()
    {
        if (m_callback)
            m_callback();
    }

    QMediaDevices m_devices;
    std::function<void()> m_callback;
};

} // namespace

std::unique_ptr<AudioDeviceSource> openDeviceAudioSource() { return std::make_unique<DeviceAudioSource>(); }

} // namespace mirvane
