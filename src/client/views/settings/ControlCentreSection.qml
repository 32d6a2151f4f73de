import QtQuick
import Mirvane.Views

// One card of a settings tab: a title, a line under it, then its controls.
Rectangle {
    id: section

    property string title
    property string subtitle
    default property alias content: body.data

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

        Column {
            width: parent.width
            spacing: Theme.spacing.xxs
            visible: section.title !== ""
            MvText {
                width: parent.width
                text: section.title
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MvText {
                width: parent.width
                visible: text !== ""
                text: section.subtitle
                color: Theme.textMuted
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }
        Column {
            id: body
            width: parent.width
            spacing: Theme.spacing.md
        }
    }
}
