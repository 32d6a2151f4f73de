import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The voice and language tab: language, voice mode (with the push-to-talk shortcut block),
// input with the microphone test, output, and noise suppression. Choices go straight to
// the settings store.
Column {
    id: tab

    readonly property bool pushToTalk: Settings.voiceActivationMode === "push-to-talk"

    spacing: Theme.spacing.lg

    // A level slider with its label and value.
    component LevelSlider: Column {
        id: levelSlider
        property string labelKey
        property real value
        property real to: 100
        signal moved(real value)
        width: parent ? parent.width : 0
        spacing: Theme.spacing.xs
        MvText {
            text: I18n.tr.t(levelSlider.labelKey, { value: Math.round(levelSlider.value) })
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
            font.weight: Font.Medium
        }
        MvSlider {
            width: parent.width
            from: 0
            to: levelSlider.to
            stepSize: 1
            value: levelSlider.value
            Accessible.role: Accessible.Slider
            Accessible.name: I18n.tr.t(levelSlider.labelKey, { value: Math.round(levelSlider.value) })
            onMoved: levelSlider.moved(value)
        }
    }

    // One of the two voice modes; the current one is emphasised.
    component ModeButton: MvButton {
        property string mode
        variant: Settings.voiceActivationMode === mode ? "primary" : "secondary"
        onClicked: Settings.setVoiceActivationMode(mode)
    }

    ControlCentreTabHeader {
        width: parent.width
        kicker: I18n.tr.t("settings.audio.kicker")
        title: I18n.tr.t("settings.audio.title")
        subtitle: I18n.tr.t("settings.audio.subtitle")
    }

    ControlCentreSection {
        width: parent.width
        title: I18n.tr.t("settings.audio.localeTitle")
        subtitle: I18n.tr.t("settings.audio.localeSubtitle")
        SettingsChoice {
            objectName: "localeChoice"
            width: parent.width
            label: I18n.tr.t("settings.audio.localeLabel")
            entries: [
                { value: "system", label: I18n.tr.t("settings.audio.locale.system") },
                { value: "tr", label: I18n.tr.t("settings.audio.locale.tr") },
                { value: "en", label: I18n.tr.t("settings.audio.locale.en") }
            ]
            current: Settings.localePreference
            onChosen: value => Settings.setLocalePreference(value)
        }
    }

    ControlCentreSection {
        width: parent.width
        title: I18n.tr.t("settings.audio.voiceModeTitle")
        subtitle: I18n.tr.t("settings.audio.voiceModeSubtitle")
        Row {
            spacing: Theme.spacing.sm
            ModeButton {
                objectName: "openMicMode"
                mode: "open-mic"
                text: I18n.tr.t("settings.audio.voiceMode.openMic")
            }
            ModeButton {
                objectName: "pushToTalkMode"
                mode: "push-to-talk"
                text: I18n.tr.t("settings.audio.voiceMode.pushToTalk")
            }
        }
        PushToTalkSettings {
            visible: tab.pushToTalk
            width: parent.width
        }
    }

    ControlCentreSection {
        width: parent.width
        title: I18n.tr.t("settings.audio.inputTitle")
        subtitle: I18n.tr.t("settings.audio.inputSubtitle")
        SettingsChoice {
            objectName: "inputChoice"
            width: parent.width
            label: I18n.tr.t("settings.audio.inputDevice")
            entries: AudioSettings.inputs
            current: Settings.micDeviceId
            onChosen: value => Settings.setMicDeviceId(value)
        }
        MvText {
            objectName: "inputState"
            visible: text !== ""
            width: parent.width
            text: AudioSettings.accessPending ? I18n.tr.t("settings.audio.inputAccessPending")
                  : !AudioSettings.hasInputs ? I18n.tr.t("settings.audio.inputMissing") : ""
            color: Theme.warning
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        Row {
            width: parent.width
            spacing: Theme.spacing.lg
            MvButton {
                objectName: "micTest"
                anchors.verticalCenter: parent.verticalCenter
                variant: AudioSettings.micTest ? "danger" : "secondary"
                iconName: "mic"
                text: I18n.tr.t(AudioSettings.micTest ? "settings.audio.stopMicTest" : "settings.audio.testMic")
                onClicked: AudioSettings.toggleMicTest()
            }
            MicLevelMeter {
                objectName: "micMeter"
                anchors.verticalCenter: parent.verticalCenter
                level: AudioSettings.micLevel
            }
        }
        LevelSlider {
            objectName: "inputGain"
            labelKey: "settings.audio.inputGain"
            to: 200
            value: Settings.inputGain
            onMoved: value => Settings.setInputGain(value)
        }
    }

    ControlCentreSection {
        width: parent.width
        title: I18n.tr.t("settings.audio.outputTitle")
        subtitle: I18n.tr.t("settings.audio.outputSubtitle")
        SettingsChoice {
            objectName: "outputChoice"
            width: parent.width
            label: I18n.tr.t("settings.audio.outputDevice")
            entries: AudioSettings.outputs
            current: Settings.outputDeviceId
            onChosen: value => Settings.setOutputDeviceId(value)
        }
        LevelSlider {
            objectName: "outputGain"
            labelKey: "settings.audio.outputGain"
            value: Settings.outputVolume
            onMoved: value => Settings.setOutputVolume(value)
        }
    }

    SettingsToggle {
        objectName: "noiseSuppressionToggle"
        width: parent.width
        title: I18n.tr.t("settings.audio.noiseSuppressionTitle")
        subtitle: I18n.tr.t("settings.audio.noiseSuppressionSubtitle")
        on: Settings.noiseSuppressionEnabled
        onFlipped: Settings.setNoiseSuppressionEnabled(!Settings.noiseSuppressionEnabled)
    }
}
