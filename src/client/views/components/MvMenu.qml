import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// A popup menu of MvMenuItems. Closes on a press outside it or Escape; arrow keys move
// between items, Enter or Space picks one.
Menu {
    id: menu

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacing.xs + 2
    implicitWidth: Math.max(200, contentItem ? contentItem.implicitWidth + leftPadding + rightPadding : 0)
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSize.md

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.motion.fast }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Theme.motion.fast }
    }

    delegate: MvMenuItem {}

    background: Item {
        implicitWidth: 200
        MvShadow {
            target: menuSurface
            level: Theme.elevation.level2
            radius: menuSurface.radius
        }
        Rectangle {
            id: menuSurface
            anchors.fill: parent
            radius: Theme.radius.md + 2
            color: Theme.surfaceOverlay
            border.width: 1
            border.color: Theme.borderStrong
        }
    }
}
