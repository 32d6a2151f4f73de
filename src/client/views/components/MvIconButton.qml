import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "Press.js" as Press

// A square icon-only button. label is both its accessible name and its tooltip, so
// every icon button says what it does.
AbstractButton {
    id: control

    property string iconName
    property string label
    property real size: Theme.control.md - 4
    property real iconSize: 18
    property bool destructive: false
    property bool showToolTip: true
    // The tooltip, when it says more than the name.
    property string toolTipText: label

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: size
    implicitHeight: size
    padding: 0

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: Press.click(control)
    Accessible.onToggleAction: if (checkable) Press.click(control)

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    MvToolTip {
        visible: control.showToolTip && control.toolTipText !== "" && (control.hovered || control.visualFocus)
        text: control.toolTipText
    }

    contentItem: Item {
        MvIcon {
            anchors.centerIn: parent
            name: control.iconName
            size: control.iconSize
            color: !control.enabled ? Theme.textDisabled
                 : control.destructive && control.hovered ? Theme.dangerText
                 : control.checked ? Theme.accent
                 : control.hovered || control.visualFocus ? Theme.textPrimary : Theme.textSecondary
        }
    }

    background: Rectangle {
        radius: Theme.radius.md
        color: control.down ? Theme.pressOverlay
             : control.checked ? Theme.accentSubtle
             : control.hovered ? Theme.hoverOverlay : "transparent"
        Behavior on color { ColorAnimation { duration: Theme.motion.fast } }
        MvFocusRing {
            visible: control.visualFocus
            radiusOf: parent.radius
        }
    }
}
