#pragma once
#include "client/voice/module_audio_devices.h"
#include "client/voice/mic_test_meter.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <memory>

namespace mirvane {

class ControlCentre;
class SettingsStore;
class ToastStore;

struct AudioSettingsDependencies {
    SettingsStore &settings;
    ToastStore &toasts;
    ControlCentre &centre;
    // The system's devices; by default through the voice media module (loaded on first use).
    OpenAudioDeviceSource openDevices = openModuleAudioDeviceSource;
    OpenMeterInput openMeterInput = openModuleMeterInput;
};

// The audio tab of the control centre: the device choices (listed when the tab opens, on
// every device change and 900 ms after the microphone test starts; a stored choice that is
// gone is reset to the default) and the microphone test with its level. Leaving the tab
// or closing the dialog stops the test.
class AudioSettings : public QObject {
    Q_OBJECT
    // {value, label} entries, the default first.
    Q_PROPERTY(QVariantList inputs READ inputs NOTIFY devicesChanged)
    Q_PROPERTY(QVariantList outputs READ outputs NOTIFY devicesChanged)
    Q_PROPERTY(bool hasInputs READ hasInputs NOTIFY devicesChanged)
    Q_PROPERTY(bool accessPending READ accessPending NOTIFY accessPendingChanged)
    Q_PROPERTY(bool micTest READ micTest WRITE setMicTest NOTIFY micTestChanged)
    // 0..100, once per display frame while the test captures.
    Q_PROPERTY(double micLevel READ micLevel NOTIFY micLevelChanged)
public:
    static constexpr int relistAfterTestMs = 900;

    explicit AudioSettings(AudioSettingsDependencies dependencies, QObject *parent = nullptr);
    ~AudioSettings() override;

    QVariantList inputs() const { return m_inputChoices; }
    QVariantList outputs() const { return m_outputChoices; }
    bool hasInputs() const { return !m_inputs.isEmpty(); }
    bool accessPending() const { return m_accessPending; }
    bool micTest() const { return m_meter.active(); }
    void setMicTest(bool on);
    double micLevel() const { return m_meter.level(); }
    MicTestMeter &meter() { return m_meter; }

    Q_INVOKABLE void toggleMicTest() { setMicTest(!micTest()); }
    // Lists the devices now (the tab does so by itself when it opens).
    Q_INVOKABLE void listDevices();

signals:
    void devicesChanged();
    void accessPendingChanged();
    void micTestChanged();
    void micLevelChanged();

private:
    void followCentre();
    void rebuildChoices();
    void setAccessPending(bool pending);

    AudioSettingsDependencies m_deps;
    MicTestMeter m_meter;
    std::unique_ptr<AudioDeviceSource> m_source;
    QList<AudioDeviceInfo> m_inputs;
    QList<AudioDeviceInfo> m_outputs;
    QVariantList m_inputChoices;
    QVariantList m_outputChoices;
    QTimer m_relist;
    bool m_shown = false;
    bool m_accessPending = false;
};

} // namespace mirvane
