import QtQuick
import Mirvane.Views

// The kick, timeout and ban dialogs of the member menu (MembersPanel.dialogKind). While a
// request runs the buttons are disabled and the dialog cannot be dismissed.
MvDialog {
    id: dialog

    readonly property string kind: MembersPanel.dialogKind
    readonly property var member: MembersPanel.dialogMember
    readonly property string name: member.nickname || member.displayName || ""

    objectName: "moderationDialog"
    dismissible: !MembersPanel.dialogBusy
    title: kind === "kick" ? I18n.tr.t("moderation.dialog.kickTitle")
           : kind === "ban" ? I18n.tr.t("moderation.dialog.banTitle")
           : I18n.tr.t("moderation.dialog.timeoutTitle")
    message: kind === "kick" ? I18n.tr.t("moderation.dialog.kickBody")
             : kind === "ban" ? I18n.tr.t("moderation.dialog.banBody")
             : I18n.tr.t("moderation.dialog.timeoutBody")

    Connections {
        target: MembersPanel
        function onDialogChanged() {
            if (dialog.kind !== "" && !dialog.opened) {
                reason.text = ""
                dialog.open()
            } else if (dialog.kind === "" && dialog.opened) {
                dialog.close()
            }
        }
    }
    onClosed: MembersPanel.cancelDialog()

    function confirm() {
        if (kind === "kick")
            MembersPanel.confirmKick()
        else if (kind === "ban")
            MembersPanel.confirmBan(reason.text)
        else
            MembersPanel.applyTimeout(reason.text)
    }

    MvText {
        width: parent.width
        text: I18n.tr.t("moderation.dialog.kicker")
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.capitalization: Font.AllUppercase
    }
    Row {
        width: parent.width
        spacing: Theme.spacing.sm
        MvAvatar {
            size: 32
            source: dialog.member.avatarUrl || ""
            name: dialog.name
            userId: dialog.member.userId || ""
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            MvText {
                text: dialog.name
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                font.weight: Font.DemiBold
            }
            MvText {
                text: "@" + (dialog.member.username || "")
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }
    }
    Flow {
        objectName: "timeoutPresets"
        visible: dialog.kind === "timeout"
        width: parent.width
        spacing: Theme.spacing.xs
        Repeater {
            model: MembersPanel.timeoutPresets
            delegate: MvButton {
                required property var modelData
                size: "sm"
                variant: MembersPanel.timeoutPreset === modelData.value ? "primary" : "secondary"
                enabled: !MembersPanel.dialogBusy
                checkable: true
                checked: MembersPanel.timeoutPreset === modelData.value
                text: I18n.tr.t(modelData.labelKey)
                onClicked: MembersPanel.timeoutPreset = modelData.value
            }
        }
    }
    MvTextField {
        objectName: "timeoutCustomEnd"
        visible: dialog.kind === "timeout" && MembersPanel.timeoutPreset === "custom"
        width: parent.width
        label: I18n.tr.t("moderation.dialog.timeoutCustomEnd")
        placeholder: "YYYY-MM-DDTHH:mm"
        text: MembersPanel.customEnd
        onTextEdited: (value) => MembersPanel.customEnd = value
        onAccepted: dialog.confirm()
    }
    MvTextField {
        id: reason
        objectName: "moderationReason"
        visible: dialog.kind !== "kick"
        width: parent.width
        label: I18n.tr.t(dialog.kind === "ban" ? "moderation.dialog.banReason" : "moderation.dialog.reason")
        placeholder: I18n.tr.t(dialog.kind === "ban" ? "moderation.dialog.banReasonPlaceholder"
                                                     : "moderation.dialog.timeoutReasonPlaceholder")
        errorText: MembersPanel.dialogErrorKey !== "" ? I18n.tr.t(MembersPanel.dialogErrorKey) : ""
        onAccepted: dialog.confirm()
    }

    actions: [
        MvButton {
            objectName: "moderationCancel"
            variant: "ghost"
            enabled: !MembersPanel.dialogBusy
            text: I18n.tr.t("common.cancel")
            onClicked: MembersPanel.cancelDialog()
        },
        MvButton {
            objectName: "moderationConfirm"
            variant: dialog.kind === "timeout" ? "primary" : "danger"
            busy: MembersPanel.dialogBusy
            text: dialog.kind === "kick" ? I18n.tr.t("moderation.menu.kick")
                  : dialog.kind === "ban" ? I18n.tr.t("moderation.menu.ban")
                  : I18n.tr.t("moderation.menu.timeoutApply")
            busyText: dialog.kind === "kick" ? I18n.tr.t("moderation.dialog.kickBusy")
                      : dialog.kind === "ban" ? I18n.tr.t("moderation.dialog.banBusy")
                      : I18n.tr.t("moderation.dialog.timeoutBusy")
            onClicked: dialog.confirm()
        }
    ]
}
