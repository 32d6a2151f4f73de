import QtQuick
import Mirvane.Views

// Leaving the server, or for its owner deleting it. Deleting asks for the server's name,
// typed exactly (trimmed, case included); Enter submits, Escape closes. The open server's,
// or the one chosen on the rail (railServerId).
MvDialog {
    id: dialog

    property string railServerId
    readonly property bool deleting: railServerId !== "" ? ChannelSidebar.ownsServer(railServerId) : ChannelSidebar.isOwner
    readonly property string serverName: railServerId !== "" ? ChannelSidebar.serverName(railServerId)
                                         : ChannelSidebar.server ? (ChannelSidebar.server.name || "") : ""
    readonly property bool confirmed: !deleting || confirmField.text.trim() === serverName
    readonly property string action: deleting ? "deleteServer" : "leaveServer"

    objectName: "serverLeaveDialog"
    title: I18n.tr.t(deleting ? "serverManage.title.delete" : "serverManage.title.leave")
    message: I18n.tr.t(deleting ? "serverManage.detail.delete" : "serverManage.detail.leave", { name: serverName })

    function openDialog() {
        confirmField.text = ""
        open()
        if (deleting)
            confirmField.input.forceActiveFocus()
        else
            confirm.forceActiveFocus()
    }
    function submit() {
        if (!confirmed || ChannelSidebar.busy)
            return
        if (railServerId !== "")
            ChannelSidebar.leaveOrDeleteRailServer(railServerId)
        else
            ChannelSidebar.leaveOrDeleteServer()
    }

    Connections {
        target: ChannelSidebar
        function onActionFinished(action, ok) {
            if (dialog.opened && action === dialog.action && ok)
                dialog.close()
        }
    }

    MvText {
        width: parent.width
        text: I18n.tr.t(dialog.deleting ? "serverManage.body.delete" : "serverManage.body.leave")
        wrapMode: Text.Wrap
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
    }
    MvTextField {
        id: confirmField
        objectName: "serverNameConfirm"
        visible: dialog.deleting
        width: parent.width
        label: I18n.tr.t("serverManage.confirmLabel")
        placeholder: dialog.serverName
        hint: I18n.tr.t("serverManage.confirmHint")
        onAccepted: dialog.submit()
    }

    actions: [
        MvButton {
            objectName: "serverLeaveCancel"
            variant: "ghost"
            text: I18n.tr.t("common.cancel")
            onClicked: dialog.close()
        },
        MvButton {
            id: confirm
            objectName: "serverLeaveConfirm"
            variant: "danger"
            enabled: dialog.confirmed
            busy: ChannelSidebar.busy
            text: I18n.tr.t(dialog.deleting ? "serverManage.action.delete" : "serverManage.action.leave")
            busyText: I18n.tr.t("common.processing")
            onClicked: dialog.submit()
        }
    ]
}
