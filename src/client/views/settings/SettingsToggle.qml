import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "../components/Press.js" as Press

// A settings row with a title, a line under it and a switch showing `on`. The switch does
// not move by itself: a click emits flipped() and the owner changes `on` when the change
// took (so a toggle waiting for the service keeps its place).
AbstractButton {
    id: row

    property string title
    property string subtitle
    property bool on: false
    property bool busy: false
    signal flipped()

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: Math.max(texts.implicitHeight, track.height) + 2 * Theme.spacing.md
    padding: Theme.spacing.md

    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.onPressAction: Press.click(row)
    Accessible.onToggleAction: Press.click(row)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: if (enabled && !busy) flipped()

    background: Rectangle {
        radius: Theme.radius.md
        color: row.hovered && row.enabled ? Theme.hoverOverlay : Theme.fieldBackground
        border.width: 1
        border.color: Theme.border
        MvFocusRing { visible: row.visualFocus; radiusOf: parent.radius }
    }

    contentItem: Item {
        implicitHeight: Math.max(texts.implicitHeight, track.height)
        Column {
            id: texts
            anchors { left: parent.left; right: track.left; rightMargin: Theme.spacing.lg; verticalCenter: parent.verticalCenter }
            spacing: Theme.spacing.xxs
            MvText {
                width: parent.width
                text: row.title
                color: row.enabled ? Theme.textPrimary : Theme.textDisabled
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                font.weight: Font.DemiBold
            }
            MvText {
                width: parent.width
                visible: text !== ""
                text: row.subtitle
                color: Theme.textMuted
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }
        Rectangle {
            id: track
            objectName: "toggleTrack"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: 40
            height: 22
            radius: height / 2
            opacity: row.enabled ? 1 : 0.45
            color: row.on ? Theme.accent : Theme.surfaceOverlay
            border.width: 1
            border.color: row.on ? Theme.accentBorder : Theme.borderStrong
            Behavior on color { ColorAnimation { duration: Theme.motion.fast } }
            Rectangle {
                width: 16
                height: 16
                radius: 8
                anchors.verticalCenter: parent.verticalCenter
                x: row.on ? parent.width - width - 3 : 3
                color: Theme.textOnAccent
                Behavior on x { NumberAnimation { duration: Theme.motion.fast } }
            }
            MvSpinner {
                anchors.right: parent.left
                anchors.rightMargin: Theme.spacing.sm
                anchors.verticalCenter: parent.verticalCenter
                visible: row.busy
                size: 14
            }
        }
    }
}
