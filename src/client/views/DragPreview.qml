import QtQuick
import Mirvane.Views

// The floating card beside the pointer during a drag: the symbol (or the member's
// initial), the name and what dropping does.
Item {
    id: preview

    property string symbol
    property string name
    property string hint

    objectName: "dragPreview"
    implicitWidth: Math.min(280, row.implicitWidth + 2 * Theme.spacing.md)
    implicitHeight: row.implicitHeight + 2 * Theme.spacing.sm
    Accessible.ignored: true

    MvShadow {
        target: surface
        level: Theme.elevation.level2
        radius: surface.radius
    }
    Rectangle {
        id: surface
        anchors.fill: parent
        radius: Theme.radius.md
        color: Theme.surfaceOverlay
        border.width: 1
        border.color: Theme.accentBorder
    }

    Row {
        id: row
        x: Theme.spacing.md
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing.sm
        MvText {
            anchors.verticalCenter: parent.verticalCenter
            text: preview.symbol
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.lg
            font.weight: Font.Bold
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            MvText {
                width: Math.min(implicitWidth, 220)
                text: preview.name
                elide: Text.ElideRight
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                font.weight: Font.DemiBold
            }
            MvText {
                text: preview.hint
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.xs
            }
        }
    }
}
