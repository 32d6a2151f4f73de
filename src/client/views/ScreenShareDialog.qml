pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// The stream settings: where the session is and whether the own stream runs, the chosen
// quality and audio, the choices, and start / change source / end. Every choice is stored
// at once; while live (and not starting) the stream restarts with it.
MvDialog {
    id: dialog

    readonly property var share: VoiceSession.screenShare
    property bool awaitingStart: false

    title: I18n.tr.t("screenShare.modal.title")
    message: I18n.tr.t("screenShare.modal.body")
    width: Math.min(520, parent ? parent.width - 2 * Theme.spacing.xl : 520)

    function choose(resolution, frameRate, includeAudio) {
        VoiceSession.setScreenSharePreferences(resolution, frameRate, includeAudio)
    }

    // After a start the dialog closes once a share is there.
    Connections {
        target: VoiceSession
        function onScreenShareChanged() {
            if (!dialog.awaitingStart || dialog.share.starting)
                return
            dialog.awaitingStart = false
            if (dialog.share.sharing || dialog.share.active.userId !== undefined)
                dialog.close()
        }
    }

    component Line: MvText {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // A choice button with its note below.
    component Choice: MvButton {
        id: choice
        property bool selected: false
        property string note
        variant: selected ? "primary" : "secondary"
        size: "sm"
        checkable: true
        checked: selected
        Accessible.role: Accessible.RadioButton
        Accessible.checkable: true
        Accessible.checked: selected
        Accessible.description: note
    }

    Column {
        width: parent.width
        spacing: Theme.spacing.md

        Rectangle {
            objectName: "screenShareStatusCard"
            width: parent.width
            height: statusColumn.implicitHeight + 2 * Theme.spacing.md
            radius: Theme.radius.md
            color: Theme.surface
            border.width: 1
            border.color: dialog.share.sharing ? Theme.accentBorder : Theme.border
            Column {
                id: statusColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacing.md }
                spacing: Theme.spacing.xs
                Row {
                    width: parent.width
                    spacing: Theme.spacing.sm
                    MvText {
                        objectName: "screenShareStatus"
                        width: parent.width - statusChip.width - parent.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.tr.t(dialog.share.statusKey, { name: dialog.share.channelName })
                        elide: Text.ElideRight
                        color: Theme.textPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.sm
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    SidebarBadge {
                        id: statusChip
                        objectName: "screenShareStatusChip"
                        anchors.verticalCenter: parent.verticalCenter
                        tone: dialog.share.sharing ? "danger" : "success"
                        text: I18n.tr.t(dialog.share.sharing ? "screenShare.modal.statusLive" : "screenShare.modal.statusReady")
                    }
                }
                Line {
                    objectName: "screenShareNoPermission"
                    visible: dialog.share.noPermission
                    color: Theme.danger
                    text: I18n.tr.t("screenShare.modal.noPermission")
                }
                Line {
                    objectName: "screenShareStreamTitle"
                    color: Theme.textPrimary
                    text: dialog.share.sharing ? dialog.share.streamTitle : I18n.tr.t("screenShare.modal.streamOff")
                }
                Line {
                    objectName: "screenShareVisibility"
                    text: I18n.tr.t(dialog.share.visibilityKey, { value: dialog.share.surfaceLabel })
                }
                Line {
                    objectName: "screenShareProfile"
                    text: I18n.tr.t("screenShare.modal.selectedProfile", { value: dialog.share.profile })
                }
                Line {
                    objectName: "screenShareAudioLine"
                    text: I18n.tr.t(dialog.share.audioKey)
                }
            }
        }

        MvText {
            text: I18n.tr.t("screenShare.modal.videoTitle")
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            objectName: "resolutionChoices"
            spacing: Theme.spacing.sm
            Repeater {
                model: [{ value: "720p", note: "screenShare.modal.resolution.720.note" },
                        { value: "900p", note: "screenShare.modal.resolution.900.note" },
                        { value: "1080p", note: "screenShare.modal.resolution.1080.note" }]
                Choice {
                    required property var modelData
                    objectName: "resolution-" + modelData.value
                    text: modelData.value
                    note: I18n.tr.t(modelData.note)
                    selected: dialog.share.resolution === modelData.value
                    onClicked: dialog.choose(modelData.value, dialog.share.frameRate, dialog.share.includeAudio)
                }
            }
        }
        Row {
            objectName: "frameRateChoices"
            spacing: Theme.spacing.sm
            Repeater {
                model: [{ value: 30, note: "screenShare.modal.frameRate.30.note" },
                        { value: 60, note: "screenShare.modal.frameRate.60.note" }]
                Choice {
                    required property var modelData
                    objectName: "frameRate-" + modelData.value
                    text: modelData.value + " FPS"
                    note: I18n.tr.t(modelData.note)
                    selected: dialog.share.frameRate === modelData.value
                    onClicked: dialog.choose(dialog.share.resolution, modelData.value, dialog.share.includeAudio)
                }
            }
        }
        Line {
            objectName: "choiceNotes"
            text: I18n.tr.t(dialog.share.resolution === "720p" ? "screenShare.modal.resolution.720.note"
                            : dialog.share.resolution === "900p" ? "screenShare.modal.resolution.900.note"
                            : "screenShare.modal.resolution.1080.note")
                  + " · " + I18n.tr.t(dialog.share.frameRate >= 60 ? "screenShare.modal.frameRate.60.note"
                                                                         : "screenShare.modal.frameRate.30.note")
        }
        SettingsToggle {
            objectName: "systemAudioSwitch"
            width: parent.width
            title: I18n.tr.t("screenShare.modal.systemAudioTitle")
            subtitle: I18n.tr.t("screenShare.modal.systemAudioBody")
            on: dialog.share.includeAudio
            onFlipped: dialog.choose(dialog.share.resolution, dialog.share.frameRate, !on)
        }
    }

    actions: [
        MvButton {
            objectName: "screenShareCloseButton"
            variant: "ghost"
            text: I18n.tr.t("common.close")
            onClicked: dialog.close()
        },
        MvButton {
            objectName: "screenShareChangeSource"
            visible: dialog.share.sharing
            variant: "secondary"
            enabled: !dialog.share.starting
            text: I18n.tr.t("screenShare.modal.changeSource")
            onClicked: VoiceSession.restartScreenShare()
        },
        MvButton {
            objectName: "screenShareEnd"
            visible: dialog.share.sharing
            variant: "danger"
            enabled: !dialog.share.starting
            text: I18n.tr.t("screenShare.modal.end")
            onClicked: VoiceSession.stopScreenShare()
        },
        MvButton {
            objectName: "screenShareStart"
            visible: !dialog.share.sharing
            enabled: dialog.share.canStart
            busy: dialog.share.starting
            busyText: I18n.tr.t("screenShare.modal.starting")
            text: I18n.tr.t("screenShare.modal.start")
            onClicked: {
                dialog.awaitingStart = true
                VoiceSession.startScreenShare()
            }
        }
    ]
}
