import QtQuick
import QtQuick.Layouts
import Mirvane.Views

// The push-to-talk shortcut block of the audio settings, shown only in push-to-talk mode:
// the shortcut button (pressing it takes the next key combination), the reset to the
// default, the default hint and the status line.
ColumnLayout {
    id: block

    visible: Settings.voiceActivationMode === "push-to-talk"
    spacing: Theme.spacing.sm

    MvText {
        text: I18n.tr.t("settings.audio.pushToTalkLabel")
        color: Theme.textSecondary
        font.pixelSize: Theme.fontSize.sm
        font.weight: Font.DemiBold
    }

    RowLayout {
        spacing: Theme.spacing.sm
        Layout.fillWidth: true

        MvButton {
            id: captureButton
            objectName: "pushToTalkCaptureButton"
            variant: PushToTalk.capturing ? "primary" : "secondary"
            text: PushToTalk.capturing ? I18n.tr.t("settings.audio.pushToTalkCapture")
                                       : PushToTalk.shortcutDisplay !== "" ? PushToTalk.shortcutDisplay
                                                                            : I18n.tr.t("pushToTalk.unassigned")
            Layout.fillWidth: true
            onClicked: {
                PushToTalk.startCapture()
                catcher.forceActiveFocus()
            }

            // Holds the focus while capturing and takes every key first, application
            // shortcuts and the button's own Enter and Space included. Losing the focus
            // ends capture.
            Item {
                id: catcher
                Accessible.ignored: true
                Keys.onShortcutOverride: event => event.accepted = PushToTalk.capturing
                Keys.onPressed: event => {
                    event.accepted = PushToTalk.captureKey(event.key, event.modifiers, event.text)
                    if (!PushToTalk.capturing)
                        captureButton.forceActiveFocus()
                }
                onActiveFocusChanged: if (!activeFocus) PushToTalk.endCapture()
            }
        }

        MvButton {
            objectName: "pushToTalkResetButton"
            variant: "ghost"
            text: I18n.tr.t("settings.audio.pushToTalkReset")
            onClicked: PushToTalk.resetShortcut()
        }
    }

    MvText {
        text: I18n.tr.t("settings.audio.pushToTalkDefaultHint", { value: PushToTalk.defaultDisplay })
        color: Theme.textMuted
        font.pixelSize: Theme.fontSize.sm
    }

    MvText {
        objectName: "pushToTalkStatus"
        readonly property string line: PushToTalk.statusKey !== "" ? I18n.tr.t(PushToTalk.statusKey) : PushToTalk.statusText
        visible: line !== ""
        text: line
        color: PushToTalk.statusIsError ? Theme.dangerText : Theme.textSecondary
        font.pixelSize: Theme.fontSize.sm
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: line
    }
}
