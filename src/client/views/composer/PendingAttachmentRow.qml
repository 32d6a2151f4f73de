import QtQuick
import Mirvane.Views

// One pending attachment: thumbnail or icon, name, size and state, and its remove button.
Rectangle {
    id: row

    required property var record

    implicitHeight: Theme.control.lg
    radius: Theme.radius.md
    color: Theme.surfaceRaised
    border.width: 1
    border.color: record.status === "error" ? Theme.dangerBorder : Theme.border

    Accessible.role: Accessible.ListItem
    Accessible.name: record.name + ", " + record.detail

    Image {
        id: thumb
        visible: row.record.isImage && row.record.previewUrl !== "" && status === Image.Ready
        x: Theme.spacing.sm
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        fillMode: Image.PreserveAspectCrop
        source: row.record.isImage ? row.record.previewUrl : ""
        sourceSize.width: 64
        sourceSize.height: 64
        asynchronous: true
    }
    MvIcon {
        visible: !thumb.visible
        x: Theme.spacing.sm + 6
        anchors.verticalCenter: parent.verticalCenter
        name: "document"
        size: 20
    }
    Column {
        anchors { left: parent.left; right: remove.left; verticalCenter: parent.verticalCenter
                  leftMargin: Theme.spacing.sm + 40; rightMargin: Theme.spacing.sm }
        MvText {
            width: parent.width
            text: row.record.name
            elide: Text.ElideMiddle
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSize.sm
        }
        MvText {
            width: parent.width
            text: row.record.detail
            elide: Text.ElideRight
            color: row.record.status === "error" ? Theme.dangerText : Theme.textMuted
            font.pixelSize: Theme.fontSize.xs
        }
    }
    MvIconButton {
        id: remove
        objectName: "removeAttachment"
        anchors { right: parent.right; rightMargin: Theme.spacing.xs; verticalCenter: parent.verticalCenter }
        size: Theme.control.sm
        iconSize: 14
        iconName: "close"
        label: I18n.tr.t("chat.removeAttachment")
        enabled: !Composer.sending
        onClicked: Composer.removeAttachment(row.record.id)
    }
}
