import QtQuick
import Mirvane.Views

// Confirms deleting a channel or category. A category's channels stay, moved to the top level.
MvDialog {
    id: dialog

    property string kind: "channel"
    property string itemId
    property string itemName
    readonly property string action: kind === "category" ? "deleteCategory" : "deleteChannel"

    objectName: "channelDeleteDialog"
    title: I18n.tr.t("channelSidebar.modal.deleteTitle", { name: itemName })
    message: I18n.tr.t(kind === "category" ? "channelSidebar.modal.deleteBodyCategory"
                                           : "channelSidebar.modal.deleteBodyChannel")

    function openFor(kindValue, record) {
        kind = kindValue
        itemId = record.id
        itemName = record.name || ""
        open()
        confirm.forceActiveFocus()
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
        text: I18n.tr.t("channelSidebar.modal.noUndo")
        wrapMode: Text.Wrap
        color: Theme.dangerText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
    }

    actions: [
        MvButton {
            objectName: "channelDeleteCancel"
            variant: "ghost"
            text: I18n.tr.t("common.cancel")
            onClicked: dialog.close()
        },
        MvButton {
            id: confirm
            objectName: "channelDeleteConfirm"
            variant: "danger"
            busy: ChannelSidebar.busy
            text: I18n.tr.t("common.delete")
            busyText: I18n.tr.t("common.deleting")
            onClicked: if (dialog.kind === "category") ChannelSidebar.deleteCategory(dialog.itemId)
                       else ChannelSidebar.deleteChannel(dialog.itemId)
        }
    ]
}
