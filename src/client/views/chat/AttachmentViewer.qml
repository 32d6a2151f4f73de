import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvane.Views

// An image attachment over the whole window: name, size, save and close above the
// centred picture. Escape, the close button or a click beside the picture closes it.
Popup {
    id: viewer

    property string channelId
    property string messageId
    property var attachment: ({})
    property string freshAddress
    readonly property string address: freshAddress !== "" ? freshAddress : (attachment.url || "")
    readonly property bool downloading: MessageActions.downloadingAttachments && MessageActions.isDownloading(attachment.id || "")

    function show(channelId, messageId, attachment) {
        viewer.channelId = channelId
        viewer.messageId = messageId
        viewer.attachment = attachment
        viewer.freshAddress = ""
        MessageActions.requestImageAddress(channelId, messageId, attachment.id)
        open()
    }

    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: Theme.spacing.xl
    closePolicy: Popup.CloseOnEscape

    Connections {
        target: MessageActions
        function onImageAddressReady(attachmentId: string, url: string) {
            if (viewer.opened && attachmentId === viewer.attachment.id && url !== "")
                viewer.freshAddress = url
        }
    }

    background: Rectangle {
        color: Theme.backdrop
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.tr.t("chat.imagePreviewDialogAria", { name: viewer.attachment.fileName || "" })
        MouseArea {
            anchors.fill: parent
            onClicked: viewer.close()
        }
    }

    contentItem: Item {
        Row {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            spacing: Theme.spacing.md
            Column {
                width: parent.width - saveButton.width - closeButton.width - 2 * Theme.spacing.md
                MvText {
                    width: parent.width
                    text: viewer.attachment.fileName || ""
                    font.weight: Font.DemiBold
                    elide: Text.ElideMiddle
                }
                MvText {
                    text: viewer.attachment.sizeText || ""
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                }
            }
            MvButton {
                id: saveButton
                objectName: "viewerSave"
                variant: "secondary"
                size: "sm"
                iconName: "download"
                text: I18n.tr.t(MessageActions.insideDesktopHost ? "common.save" : "common.download")
                busy: viewer.downloading
                busyText: I18n.tr.t("chat.savingFile")
                onClicked: MessageActions.download(viewer.channelId, viewer.messageId, viewer.attachment.id,
                                                   viewer.attachment.fileName)
            }
            MvIconButton {
                id: closeButton
                objectName: "viewerClose"
                iconName: "close"
                label: I18n.tr.t("chat.imagePreviewClose")
                onClicked: viewer.close()
            }
        }
        Image {
            id: picture
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom
                      topMargin: Theme.spacing.lg }
            source: viewer.opened ? viewer.address : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            sourceSize.width: 1920
            sourceSize.height: 1920
            // Clicks on the picture itself do not close.
            MouseArea {
                x: (parent.width - parent.paintedWidth) / 2
                y: (parent.height - parent.paintedHeight) / 2
                width: parent.paintedWidth
                height: parent.paintedHeight
            }
        }
        MvText {
            anchors.centerIn: picture
            visible: viewer.address === ""
            text: I18n.tr.t("chat.imageLoading")
            color: Theme.textSecondary
        }
    }
}
