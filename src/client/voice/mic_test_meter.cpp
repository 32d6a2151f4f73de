/*
 * Runs the audio-settings microphone test: while active, a 16 ms precise timer polls the opened
 * MeterInput, turns its latest samples into a level through the LevelAnalyser and publishes it.
 * Only open and close make or drop the input; setActive and a microphone change call them, and
 * close always puts the level back to 0.
 */
#include "client/voice/mic_test_meter.h"

#include "client/state/settings_store.h"
#include "client/voice/voice_media_loader.h"

#include <QDebug>

namespace mirvane {

std::unique_ptr<MeterInput> openModuleMeterInput(const QString &deviceId)
{
    QString error;
    // The loader caches each path's result, failures included, so a failed load is not retried but
    // warns again on each open.
    const VoiceMediaModuleEntry *entry = loadVoiceMediaModule(voiceMediaModulePath(), &error);
    if (!entry) {
        qWarning().noquote() << "[voice] the microphone test cannot open the microphone:" << error;
        return nullptr;
    }
    return entry->openMeterInput(deviceId);
}

MicTestMeter::MicTestMeter(SettingsStore &settings, OpenMeterInput openInput, QObject *parent)
    : QObject(parent), m_settings(settings), m_open(std::move(openInput))
{
    m_frames.setInterval(16);
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &MicTestMeter::sample);
    // Close before open so the old device is released first; an inactive test ignores the change.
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
    // A null factory or a device that cannot be opened leaves m_input null, so the timer never
    // starts and capturing stays false.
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
    // capturingChanged fires only when a capture actually ended, so stopping after a failed open
    // emits nothing here.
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
    // Exact comparison: frames of unchanged level, such as repeated silence, emit no signal.
    if (level == m_level)
        return;
    m_level = level;
    emit levelChanged();
}

} // namespace mirvane
