#include "client/voice/mic_test_meter.h"

#include "client/state/settings_store.h"
#include "client/voice/microphone_capture.h"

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
        device = QAudioDevice();
        for (const QAudioDevice &input : QMediaDevices::audioInputs()) {
            if (QString::fromUtf8(input.id()) == deviceId)
                device = input;
        }
    }
    auto capture = std::make_shared<MicrophoneCapture>(device, nullptr);
    auto tap = std::make_shared<MicrophoneCapture::MeterTap>();
    capture->setMeterTap(tap);
    if (!capture->start().isEmpty())
        return nullptr;
    return std::make_unique<DeviceMeterInput>(std::move(capture), std::move(tap));
}

MicTestMeter::MicTestMeter(SettingsStore &settings, OpenMeterInput openInput, QObject *parent)
    : QObject(parent), m_settings(settings), m_open(std::move(openInput))
{
    m_frames.setInterval(16);
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &MicTestMeter::sample);
    connect(&m_settings, &SettingsStore::micDeviceIdChanged, this, [this] {
        if (!m_active)
            return;
        close();
        open();
    });
}

MicTestMeter::~MicTestMeter() { close(); }

void MicTestMeter::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        open();
    else
        close();
    emit activeChanged();
}

void MicTestMeter::open()
{
    m_input = m_open ? m_open(m_settings.micDeviceId()) : nullptr;
    if (!m_input)
        return;
    m_analyser.reset();
    m_frames.start();
    emit capturingChanged();
}

void MicTestMeter::close()
{
    m_frames.stop();
    const bool had = m_input != nullptr;
    m_input.reset();
    setLevel(0);
    if (had)
        emit capturingChanged();
}

void MicTestMeter::sample()
{
    if (m_input)
        setLevel(m_analyser.level(m_input->latest()));
}

void MicTestMeter::setLevel(double level)
{
    if (level == m_level)
        return;
    m_level = level;
    emit levelChanged();
}

} // namespace mirvane
