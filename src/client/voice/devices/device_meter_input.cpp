/*
 * Opens the capture for the microphone test: a MicrophoneCapture with no gain and a meter tap. A
 * wrapper lets the tap be read and stops the capture when the wrapper is destroyed.
 */
#include "client/voice/devices/device_meter_input.h"

#include "client/voice/devices/microphone_capture.h"

#include <QMediaDevices>

namespace mirvane {

namespace {

class DeviceMeterInput final : public MeterInput {
public:
    explicit DeviceMeterInput(std::shared_ptr<MicrophoneCapture> capture,
                              std::shared_ptr<MicrophoneCapture::MeterTap> tap)
        : m_capture(std::move(capture)), m_tap(std::move(tap))
    {
    }
    // Stopping here ends the capture's audio thread together with the meter.
    ~DeviceMeterInput() override { m_capture->stop(); }
    std::array<float, LevelAnalyser::fftSize> latest() const override { return m_tap->latest(); }

private:
    std::shared_ptr<MicrophoneCapture> m_capture;
    std::shared_ptr<MicrophoneCapture::MeterTap> m_tap;
};

} // namespace

std::unique_ptr<MeterInput> openDeviceMeterInput(const QString &deviceId)
{
    // The exact device asked for; a missing one is not replaced by the default.
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (!deviceId.isEmpty()) {
        // A non-empty id that no input matches leaves a null device; start reports that as a
        // failure, so the result is null.
        device = QAudioDevice();
        for (const QAudioDevice &input : QMediaDevices::audioInputs()) {
            if (QString::fromUtf8(input.id()) == deviceId)
                device = input;
        }
    }
    // A null gain pointer makes every block pass at 1.0.
    auto capture = std::make_shared<MicrophoneCapture>(device, nullptr);
    auto tap = std::make_shared<MicrophoneCapture::MeterTap>();
    capture->setMeterTap(tap);
    if (!capture->start().isEmpty())
        return nullptr;
    return std::make_unique<DeviceMeterInput>(std::move(capture), std::move(tap));
}

} // namespace mirvane

