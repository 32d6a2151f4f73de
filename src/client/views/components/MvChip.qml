import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "Press.js" as Press

// A compact pill for filters and tags. Checkable chips toggle; removable chips show a
// close mark that emits removeRequested (Delete or Backspace does the same).
AbstractButton {
    id: chip

    property string iconName
    property bool removable: false
    property string removeLabel
    signal removeRequested()

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: Theme.control.sm
    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    leftPadding: Theme.spacing.md
    rightPadding: removable ? Theme.spacing.xs + 2 : Theme.spacing.md
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSize.sm
    font.weight: Font.Medium

    Accessible.role: checkable ? Accessible.CheckBox : Accessible.Button
    Accessible.name: text
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: Press.click(chip)
    Accessible.onToggleAction: if (checkable) Press.click(chip)

    Keys.onReturnPressed: if (checkable) toggle(); else clicked()
    Keys.onEnterPressed: if (checkable) toggle(); else clicked()
    Keys.onDeletePressed: if (removable) removeRequested()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Backspace && removable) {
            event.accepted = true
            removeRequested()
        }
    }

    contentItem: Row {
        id: row
        spacing: Theme.spacing.xs + 2
        MvIcon {
            visible: chip.iconName !== "" || (chip.checkable && chip.checked)
            anchors.verticalCenter: parent.verticalCenter
            name: chip.checkable && chip.checked ? "check" : chip.iconName
            size: 14
            color: label.color
        }
        MvText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font: chip.font
            color: !chip.enabled ? Theme.textDisabled : chip.checked ? Theme.textPrimary : Theme.textSecondary
        }
        MvIconButton {
            visible: chip.removable
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            size: 20
            iconSize: 12
            label: chip.removeLabel
            focusPolicy: Qt.NoFocus
            onClicked: chip.removeRequested()
        }
    }

    background: Rectangle {
        radius: height / 2
        color: chip.checked ? Theme.accentSubtle
             : chip.down ? Theme.pressOverlay
             : chip.hovered ? Theme.hoverOverlay : Theme.surfaceRaised
        border.width: 1
        border.color: chip.checked ? Theme.accent : Theme.border
        Behavior on color { ColorAnimation { duration: Theme.motion.fast } }
        MvFocusRing {
            visible: chip.visualFocus
            radiusOf: parent.radius
        }
    }
}
