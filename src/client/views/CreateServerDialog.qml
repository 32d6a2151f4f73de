pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// Create a server with a name, or join one with an invite code or link (anything after the
// code in a link is ignored). Errors show in the dialog; it closes once the server is in
// the list.
MvDialog {
    id: dialog

    property string tab: "create"
    readonly property bool creating: tab === "create"
    readonly property bool busy: ServerMembership.busy !== ""
    readonly property bool canSubmit: !busy && (creating ? nameField.text.trim() !== "" : codeField.text.trim() !== "")

    objectName: "createServerDialog"
    dismissible: !busy
    title: I18n.tr.t(creating ? "createServer.modal.createTitle" : "createServer.modal.joinTitle")
    message: I18n.tr.t(creating ? "createServer.modal.createBody" : "createServer.modal.joinBody")

    function openDialog(startTab) {
        tab = startTab || "create"
        nameField.text = ""
        codeField.text = ""
        ServerMembership.clearError()
        open()
        focusField()
    }
    function focusField() {
        if (creating)
            nameField.input.forceActiveFocus()
        else
            codeField.input.forceActiveFocus()
    }
    function submit() {
        if (!canSubmit)
            return
        if (creating)
            ServerMembership.create(nameField.text)
        else
            ServerMembership.join(codeField.text)
    }

    Connections {
        target: ServerMembership
        function onDone() { if (dialog.opened) dialog.close() }
    }

    Row {
        objectName: "createServerTabs"
        spacing: Theme.spacing.xs
        Accessible.role: Accessible.PageTabList
        Repeater {
            model: [["create", "createServer.modal.tabCreate"], ["join", "createServer.modal.tabJoin"]]
            MvChip {
                required property var modelData
                objectName: "createServerTab_" + modelData[0]
                text: I18n.tr.t(modelData[1])
                checkable: true
                checked: dialog.tab === modelData[0]
                enabled: !dialog.busy
                onClicked: {
                    dialog.tab = modelData[0]
                    ServerMembership.clearError()
                    dialog.focusField()
                }
            }
        }
    }
    MvText {
        width: parent.width
        text: I18n.tr.t(dialog.creating ? "createServer.modal.createKicker" : "createServer.modal.joinKicker")
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.capitalization: Font.AllUppercase
    }
    MvTextField {
        id: nameField
        objectName: "createServerName"
        visible: dialog.creating
        width: parent.width
        label: I18n.tr.t("createServer.modal.nameLabel")
        placeholder: I18n.tr.t("createServer.modal.namePlaceholder")
        maximumLength: 100
        readOnly: dialog.busy
        onAccepted: dialog.submit()
    }
    MvTextField {
        id: codeField
        objectName: "joinServerCode"
        visible: !dialog.creating
        width: parent.width
        label: I18n.tr.t("createServer.modal.joinCodeLabel")
        placeholder: I18n.tr.t("createServer.modal.joinCodePlaceholder")
        readOnly: dialog.busy
        onAccepted: dialog.submit()
    }
    MvText {
        objectName: "createServerError"
        visible: ServerMembership.errorText !== ""
        width: parent.width
        text: ServerMembership.errorText
        wrapMode: Text.Wrap
        color: Theme.dangerText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
    }

    actions: [
        MvButton {
            objectName: "createServerCancel"
            variant: "ghost"
            enabled: !dialog.busy
            text: I18n.tr.t("common.cancel")
            onClicked: dialog.close()
        },
        MvButton {
            objectName: "createServerSubmit"
            enabled: dialog.canSubmit
            busy: dialog.busy
            text: I18n.tr.t(dialog.creating ? "createServer.modal.createSubmit" : "createServer.modal.joinSubmit")
            busyText: I18n.tr.t(dialog.creating ? "common.creating" : "createServer.modal.validating")
            onClicked: dialog.submit()
        }
    ]
}
