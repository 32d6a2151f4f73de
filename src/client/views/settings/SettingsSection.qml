import QtQuick
import Mirvane.Views

// A card of a settings tab: title, optional chip and body, then its content.
Rectangle {
    id: section

    property string title
    property string body
    property string chip
    default property alias content: column.data

    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight + 2 * Theme.spacing.lg
    radius: Theme.radius.lg
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    Column {
        id: column
        x: Theme.spacing.lg
        y: Theme.spacing.lg
        width: parent.width - 2 * Theme.spacing.lg
        spacing: Theme.spacing.md

        Row {
            width: parent.width
            spacing: Theme.spacing.sm
            visible: section.title !== ""
            MvText {
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.lg
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MvChip {
                anchors.verticalCenter: parent.verticalCenter
                visible: section.chip !== ""
                text: section.chip
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.StaticText
            }
        }
        MvText {
            width: parent.width
            visible: section.body !== ""
            text: section.body
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
    }
}
