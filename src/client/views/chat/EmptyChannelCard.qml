import QtQuick
import Mirvane.Views

// What a channel without messages shows.
Rectangle {
    implicitHeight: column.implicitHeight + 2 * Theme.spacing.xl
    radius: Theme.radius.lg
    color: Theme.surfaceRaised
    border.width: 1
    border.color: Theme.border
    Accessible.role: Accessible.StaticText
    Accessible.name: title.text + ". " + body.text

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: Theme.spacing.xl }
        spacing: Theme.spacing.sm
        MvIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "hash"
            color: Theme.accent
            size: 28
        }
        MvText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.tr.t("chat.empty.kicker")
            color: Theme.accentHover
            font.pixelSize: Theme.fontSize.xs
            font.weight: Font.Bold
            font.letterSpacing: 1
            font.capitalization: Font.AllUppercase
        }
        MvText {
            id: title
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.tr.t("chat.empty.title")
            font.pixelSize: Theme.fontSize.lg
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        MvText {
            id: body
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.tr.t("chat.empty.body")
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
    }
}
