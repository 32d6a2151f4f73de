import QtQuick
import QtQuick.Controls.Basic

// The tooltip of a title bar button, shown under it after a short delay.
ToolTip {
    id: tip
    visible: text !== ""
    delay: 600
    y: parent ? parent.height + Theme.spacing.xs : 0
    padding: Theme.spacing.sm
    topPadding: Theme.spacing.xs + 1
    bottomPadding: Theme.spacing.xs + 1
    contentItem: Text {
        text: tip.text
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
    }
    background: Rectangle {
        color: Theme.surfaceRaised
        radius: Theme.radius.md
        border.width: 1
        border.color: Theme.windowBorder
    }
}
