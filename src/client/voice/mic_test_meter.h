#pragma once
#include "client/voice/audio/level_analyser.h"
#include "client/voice/meter_input.h"

#include <QObject>
#include <QTimer>
#include <memory>

namespace mirvane {

class SettingsStore;

// The real one: a capture of that exact device (no gain, no suppression), on its own thread,
// from the voice media module (null when the module cannot be loaded).
std::unique_ptr<MeterInput> openModuleMeterInput(const QString &deviceId);

// The microphone test of the audio settings, independent of any voice session: while
// active it captures the chosen microphone and updates `level` (0..100) once per display
// frame; stopping, or a change of microphone, closes the capture and shows 0 (a new
// microphone is opened at once while still active). A microphone that cannot be opened
// leaves `capturing` false and the level at 0.
class MicTestMeter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool capturing READ capturing NOTIFY capturingChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
public:
    explicit MicTestMeter(SettingsStore &settings, OpenMeterInput openInput = openModuleMeterInput,
                          QObject *parent = nullptr);
    ~MicTestMeter() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    bool capturing() const { return m_input != nullptr; }
    double level() const { return m_level; }

    // One display frame: read the input and update the level (the timer calls it).
    void sample();

signals:
    void activeChanged();
    void capturingChanged();
    void levelChanged();

private:
    void open();
    void close();
    void setLevel(double level);

    SettingsStore &m_settings;
    OpenMeterInput m_open;
    std::unique_ptr<MeterInput> m_input;
    LevelAnalyser m_analyser;
    QTimer m_frames;
    bool m_active = false;
    double m_level = 0;
};

} // namespace mirvane
