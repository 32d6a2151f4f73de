import QtQuick
import Mirvane.Views

// One toast: a short message with a kind ("info", "success" or "error") and a close button.
Rectangle {
    id: toast

    property string text
    property string kind: "info"
    property string closeLabel
    signal closeRequested()

    readonly property color tint: kind === "error" ? Theme.danger : kind === "success" ? Theme.success : Theme.accent

    implicitWidth: Math.min(420, row.implicitWidth + 2 * Theme.spacing.md)
    implicitHeight: Math.max(Theme.control.lg, message.implicitHeight + 2 * Theme.spacing.md)
    radius: Theme.radius.md + 2
    color: Theme.surfaceOverlay
    border.width: 1
    border.color: Theme.borderStrong

    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    // Kind stripe on the leading edge.
    Rectangle {
        x: 0; y: Theme.spacing.sm
        width: 3
        height: parent.height - 2 * Theme.spacing.sm
        radius: 1.5
        color: toast.tint
    }

    Row {
        id: row
        anchors { left: parent.left; leftMargin: Theme.spacing.md; verticalCenter: parent.verticalCenter }
        spacing: Theme.spacing.sm + 2

        MvIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: toast.kind === "error" ? "alert" : toast.kind === "success" ? "check" : "info"
            color: toast.tint
            size: 18
        }
        Text {
            id: message
            objectName: "toastText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 420 - 2 * Theme.spacing.md - 18 - 28 - 2 * row.spacing)
            text: toast.text
            color: Theme.textPrimary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
        }
        MvIconButton {
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            size: 24
            iconSize: 14
            label: toast.closeLabel
            showToolTip: false
            onClicked: toast.closeRequested()
        }
    }
}
