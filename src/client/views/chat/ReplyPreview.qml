import QtQuick
import Mirvane.Views

// The message a reply answers: its author and a one-line preview (already cut by the model).
Item {
    id: preview

    property var reply: null

    readonly property string author: reply && reply.authorDisplayName ? reply.authorDisplayName : ""
    readonly property string text: !reply ? "" : reply.isDeleted ? I18n.tr.t("chat.deletedMessage") : (reply.preview || "")

    implicitHeight: Math.max(20, line.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: author + ": " + text

    // The curve from the avatar column to the replied message.
    Rectangle {
        x: -28
        y: parent.height / 2
        width: 22
        height: 10
        color: "transparent"
        border.width: 2
        border.color: Theme.borderStrong
        radius: Theme.radius.sm
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 7; color: Theme.surface }
        Rectangle { anchors { top: parent.top; bottom: parent.bottom; right: parent.right } width: 7; color: Theme.surface }
    }
    Row {
        id: line
        width: parent.width
        spacing: Theme.spacing.sm
        MvAvatar {
            size: 16
            anchors.verticalCenter: parent.verticalCenter
            source: preview.reply && preview.reply.authorAvatarUrl ? preview.reply.authorAvatarUrl : ""
            name: preview.author
        }
        MvText {
            anchors.verticalCenter: parent.verticalCenter
            text: preview.author
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSize.sm
            font.weight: Font.DemiBold
        }
        MvText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, line.width - x)
            text: preview.text
            color: Theme.textMuted
            font.pixelSize: Theme.fontSize.sm
            font.italic: preview.reply ? preview.reply.isDeleted === true : false
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
