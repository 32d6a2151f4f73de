import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The one tooltip look: a small raised label after a short delay.
ToolTip {
    id: tip
    delay: 600
    padding: Theme.spacing.sm
    topPadding: Theme.spacing.xs + 1
    bottomPadding: Theme.spacing.xs + 1
    contentItem: MvText {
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
