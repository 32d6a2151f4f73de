/*
 * Drives the audio tab: it lists the system's devices, rebuilds the choice lists and runs the
 * microphone test meter. The device source is opened lazily when the tab shows and is dropped when
 * the tab hides, so device-change callbacks only arrive while the tab is visible. Starting the
 * test also arms a single-shot timer that lists the devices again after relistAfterTestMs. Stored
 * device ids that vanish from a listing are reset to the default.
 */
#include "client/settings/audio_settings.h"

#include "client/i18n/translate.h"
#include "client/settings/audio_device_choices.h"
#include "client/settings/control_centre.h"
#include "client/settings/control_centre_tabs.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"

namespace mirvane {

AudioSettings::AudioSettings(AudioSettingsDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_meter(m_deps.settings, m_deps.openMeterInput)
{
    m_relist.setSingleShot(true);
    m_relist.setInterval(relistAfterTestMs);
    // The timer may fire after the tab was left. The m_shown check keeps the list from being read
    // again in that case.
    connect(&m_relist, &QTimer::timeout, this, [this] {
        if (m_shown)
            listDevices();
    });
    connect(&m_meter, &MicTestMeter::activeChanged, this, &AudioSettings::micTestChanged);
    connect(&m_meter, &MicTestMeter::levelChanged, this, &AudioSettings::micLevelChanged);
    connect(&m_deps.centre, &ControlCentre::openChanged, this, &AudioSettings::followCentre);
    connect(&m_deps.centre, &ControlCentre::tabChanged, this, &AudioSettings::followCentre);
    // The unlabelled devices' texts follow the language.
    connect(&m_deps.settings, &SettingsStore::localePreferenceChanged, this, &AudioSettings::rebuildChoices);
    // The first build has no devices yet, so each list holds only the default entry until the tab
    // opens.
    rebuildChoices();
    followCentre();
}

AudioSettings::~AudioSettings() = default;

void AudioSettings::followCentre()
{
    const bool shown = m_deps.centre.shows(controlcentre::audioTab);
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        listDevices();
        return;
    }
    // Leaving the tab stops the pending relist and the test before the source is released.
    m_relist.stop();
    setMicTest(false);
    m_source.reset(); // no device changes are followed while the tab is away
}

void AudioSettings::setMicTest(bool on)
{
    if (on == micTest())
        return;
    m_meter.setActive(on);
    // The timer runs once, relistAfterTestMs (900 ms) after the test is switched on. Switching off
    // cancels it.
    if (on)
        m_relist.start();
    else
        m_relist.stop();
}

void AudioSettings::listDevices()
{
    // The source is opened only once per showing of the tab. Its change callback relists only
    // while the tab is shown.
    if (!m_source && m_deps.openDevices) {
        m_source = m_deps.openDevices();
        if (m_source)
            m_source->onDevicesChanged([this] {
                if (m_shown)
                    listDevices();
            });
    }
    if (!m_source) {
        // A source that cannot be opened leaves the previous lists in place and clears any
        // pending-access state.
        m_deps.toasts.error(i18n::translate(QStringLiteral("settings.toast.devicesReadFailed")));
        setAccessPending(false);
        return;
    }
    QList<AudioDeviceInfo> inputs = m_source->inputs();
    if (audiodevices::needsAccess(inputs)) {
        // accessPending is raised around the access request. If access is granted, the inputs are
        // read again so that their labels can appear.
        setAccessPending(true);
        if (m_source->requestMicrophoneAccess())
            inputs = m_source->inputs();
    }
    m_inputs = inputs;
    m_outputs = m_source->outputs();
    // The choices are rebuilt before the stored ids are checked, so the lists already show the new
    // devices when a reset happens.
    rebuildChoices();
    if (!audiodevices::isListed(m_inputs, m_deps.settings.micDeviceId()))
        m_deps.settings.setMicDeviceId(QString());
    if (!audiodevices::isListed(m_outputs, m_deps.settings.outputDeviceId()))
        m_deps.settings.setOutputDeviceId(QString());
    setAccessPending(false);
}

void AudioSettings::rebuildChoices()
{
    m_inputChoices = audiodevices::choices(m_inputs, QStringLiteral("settings.audio.deviceLabelMic"));
    m_outputChoices = audiodevices::choices(m_outputs, QStringLiteral("settings.audio.deviceLabelSpeaker"));
    emit devicesChanged();
}

void AudioSettings::setAccessPending(bool pending)
{
    // The signal is emitted only on a real change, so the repeated false calls stay silent.
    if (m_accessPending == pending)
        return;
    m_accessPending = pending;
    emit accessPendingChanged();
}

} // namespace mirvane
