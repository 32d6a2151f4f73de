import QtQuick
import Mirvane.Views

// One toast card: its kind's glyph ("OK", "!", "i") in the kind's tint and the message.
// A click (or Enter or Space while focused) asks to dismiss it.
FocusScope {
    id: toast

    property string text
    property string kind: "info"
    property string glyph: kind === "error" ? "!" : kind === "success" ? "OK" : "i"
    signal dismissRequested()

    readonly property color tint: kind === "error" ? Theme.danger : kind === "success" ? Theme.success : Theme.accent

    implicitWidth: Theme.toastWidth
    implicitHeight: card.height

    activeFocusOnTab: true
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
    Accessible.onPressAction: toast.dismissRequested()
    Keys.onReturnPressed: toast.dismissRequested()
    Keys.onEnterPressed: toast.dismissRequested()
    Keys.onSpacePressed: toast.dismissRequested()

    MvShadow { target: card; level: Theme.elevation.level2; radius: card.radius }
    Rectangle {
        id: card
        width: parent.width
        height: Math.max(Theme.control.lg + 4, message.implicitHeight + 2 * Theme.spacing.md)
        radius: Theme.radius.lg
        color: mouse.containsMouse ? Theme.surfaceOverlay : Theme.surfaceRaised
        border.width: 1
        border.color: toast.activeFocus ? Theme.focusRing : Theme.borderStrong

        Rectangle {
            id: glyph
            x: Theme.spacing.md
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.control.sm
            height: width
            radius: width / 2
            color: Qt.rgba(toast.tint.r, toast.tint.g, toast.tint.b, 0.18)
            border.width: 1
            border.color: Qt.rgba(toast.tint.r, toast.tint.g, toast.tint.b, 0.55)
            MvText {
                objectName: "toastGlyph"
                anchors.centerIn: parent
                text: toast.glyph
                color: toast.tint
                font.pixelSize: text.length > 1 ? Theme.fontSize.xs : Theme.fontSize.md
                font.weight: Font.Bold
            }
        }
        MvText {
            id: message
            objectName: "toastMessage"
            anchors { left: glyph.right; leftMargin: Theme.spacing.md; right: parent.right; rightMargin: Theme.spacing.md
                      verticalCenter: parent.verticalCenter }
            text: toast.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
        }
        MouseArea {
            id: mouse
            objectName: "toastArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: toast.dismissRequested()
        }
    }
}
