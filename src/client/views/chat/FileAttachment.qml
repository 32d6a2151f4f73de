import QtQuick
import Mirvane.Views

// A file attachment: icon, name, size and the save (inside the desktop host) or download
// button, busy while its download runs.
Rectangle {
    id: fileRow

    required property var modelData
    readonly property var attachment: modelData
    property string channelId
    property string messageId
    property real maxWidth: 420
    readonly property bool downloading: MessageActions.downloadingAttachments && MessageActions.isDownloading(attachment.id || "")

    implicitWidth: Math.min(maxWidth, 420)
    implicitHeight: Theme.control.lg + Theme.spacing.md
    radius: Theme.radius.md
    color: Theme.surfaceRaised
    border.width: 1
    border.color: Theme.border
    Accessible.role: Accessible.Grouping
    Accessible.name: (attachment.fileName || "") + ", " + (attachment.sizeText || "")

    Row {
        anchors { left: parent.left; right: saveButton.left; verticalCenter: parent.verticalCenter
                  leftMargin: Theme.spacing.md; rightMargin: Theme.spacing.sm }
        spacing: Theme.spacing.md
        Rectangle {
            width: 32
            height: 32
            radius: Theme.radius.sm
            color: Theme.accentSubtle
            anchors.verticalCenter: parent.verticalCenter
            MvIcon { anchors.centerIn: parent; name: "document"; color: Theme.accentHover; size: 18 }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 32 - Theme.spacing.md
            MvText {
                width: parent.width
                text: fileRow.attachment.fileName || ""
                font.weight: Font.DemiBold
                font.pixelSize: Theme.fontSize.sm
                elide: Text.ElideMiddle
            }
            MvText {
                text: fileRow.attachment.sizeText || ""
                color: Theme.textMuted
                font.pixelSize: Theme.fontSize.xs
            }
        }
    }
    MvButton {
        id: saveButton
        objectName: "saveAttachment"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: Theme.spacing.sm }
        size: "sm"
        variant: "secondary"
        iconName: "download"
        text: I18n.tr.t(MessageActions.insideDesktopHost ? "common.save" : "common.download")
        busy: fileRow.downloading
        busyText: I18n.tr.t("chat.savingFile")
        onClicked: MessageActions.download(fileRow.channelId, fileRow.messageId, fileRow.attachment.id,
                                           fileRow.attachment.fileName)
    }
}
