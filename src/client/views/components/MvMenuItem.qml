import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "Press.js" as Press

// One menu row: optional icon, text, and a check mark when checkable. Destructive items are red.
MenuItem {
    id: item

    property string iconName
    property bool destructive: false
    // Optional leading colour dot (presence pickers).
    property color dotColor: "transparent"

    implicitHeight: Theme.control.md - 4
    leftPadding: Theme.spacing.sm + 2
    rightPadding: Theme.spacing.sm + 2
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSize.md
    hoverEnabled: true
    Accessible.role: Accessible.MenuItem
    Accessible.name: text
    // A click triggers the item, which closes the menu.
    Accessible.onPressAction: Press.click(item)

    readonly property color ink: !enabled ? Theme.textDisabled
                                 : destructive ? (highlighted ? Theme.textOnAccent : Theme.dangerText)
                                 : Theme.textPrimary

    contentItem: Row {
        spacing: Theme.spacing.sm + 2
        Rectangle {
            visible: item.dotColor.a > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 10; height: 10; radius: 5
            color: item.dotColor
        }
        MvIcon {
            visible: item.iconName !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: item.iconName
            size: 16
            color: item.ink
        }
        MvText {
            anchors.verticalCenter: parent.verticalCenter
            width: item.availableWidth - (item.checkable ? 24 : 0)
                   - (item.iconName !== "" ? 26 : 0) - (item.dotColor.a > 0 ? 20 : 0)
            text: item.text
            color: item.ink
            font: item.font
            elide: Text.ElideRight
        }
        MvIcon {
            visible: item.checkable && item.checked
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 16
            color: Theme.accent
        }
    }

    indicator: Item {}
    arrow: Item {}

    background: Rectangle {
        implicitWidth: 180
        radius: Theme.radius.sm + 1
        color: !item.highlighted || !item.enabled ? "transparent"
             : item.destructive ? Theme.danger : Theme.hoverOverlay
    }
}
