import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "../components/Press.js" as Press

// One tab of the control centre's side column; the shown tab is marked active.
AbstractButton {
    id: button

    property string iconName
    property bool active: false

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: Theme.control.md
    leftPadding: Theme.spacing.md
    rightPadding: Theme.spacing.md
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSize.md
    font.weight: active ? Font.DemiBold : Font.Medium

    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.selectable: true
    Accessible.selected: active
    Accessible.onPressAction: Press.click(button)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()

    contentItem: Row {
        spacing: Theme.spacing.sm
        MvIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            size: 16
            color: label.color
        }
        MvText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: button.active ? Theme.textPrimary : button.hovered ? Theme.textPrimary : Theme.textSecondary
        }
    }
    background: Rectangle {
        radius: Theme.radius.md
        color: button.active ? Theme.accentSubtle : button.hovered ? Theme.hoverOverlay : "transparent"
        border.width: button.active ? 1 : 0
        border.color: Theme.accentBorder
        MvFocusRing { visible: button.visualFocus; radiusOf: parent.radius }
    }
}
