import QtQuick
import Mirvane.Views

// The toast store's notices, oldest on top, each a card with its kind's glyph ("OK", "!",
// "i") and the message. The store removes each after its lifetime; a click (or Enter or
// Space on a focused card) removes it at once. Hidden when there are none.
Column {
    id: stack

    readonly property var toasts: typeof Toasts !== "undefined" && Toasts !== null ? Toasts.toasts : []

    visible: toasts.length > 0
    spacing: Theme.spacing.sm
    width: 380

    Repeater {
        model: stack.toasts
        delegate: Item {
            id: slot
            required property var modelData
            readonly property color tint: modelData.type === "error" ? Theme.danger
                                        : modelData.type === "success" ? Theme.success : Theme.accent
            objectName: "toast_" + modelData.type
            width: stack.width
            height: card.height

            MvShadow { target: card; level: Theme.elevation.level2; radius: card.radius }
            Rectangle {
                id: card
                width: parent.width
                height: Math.max(Theme.control.lg + 4, message.implicitHeight + 2 * Theme.spacing.md)
                radius: Theme.radius.lg
                color: mouse.containsMouse ? Theme.surfaceOverlay : Theme.surfaceRaised
                border.width: 1
                border.color: slot.activeFocus ? Theme.focusRing : Theme.borderStrong

                Rectangle {
                    id: glyph
                    x: Theme.spacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28; height: 28
                    radius: 14
                    color: Qt.rgba(slot.tint.r, slot.tint.g, slot.tint.b, 0.18)
                    border.width: 1
                    border.color: Qt.rgba(slot.tint.r, slot.tint.g, slot.tint.b, 0.55)
                    Text {
                        objectName: "toastGlyph"
                        anchors.centerIn: parent
                        text: slot.modelData.glyph
                        color: slot.tint
                        font.family: Theme.fontFamily
                        font.pixelSize: text.length > 1 ? Theme.fontSize.xs : Theme.fontSize.md
                        font.weight: Font.Bold
                    }
                }
                Text {
                    id: message
                    objectName: "toastMessage"
                    anchors { left: glyph.right; leftMargin: Theme.spacing.md; right: parent.right; rightMargin: Theme.spacing.md
                              verticalCenter: parent.verticalCenter }
                    text: slot.modelData.message
                    color: Theme.textPrimary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.md
                }
                MouseArea {
                    id: mouse
                    objectName: "toastArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Toasts.remove(slot.modelData.id)
                }
            }

            activeFocusOnTab: true
            Accessible.role: Accessible.AlertMessage
            Accessible.name: modelData.message
            Accessible.onPressAction: Toasts.remove(modelData.id)
            Keys.onReturnPressed: Toasts.remove(modelData.id)
            Keys.onEnterPressed: Toasts.remove(modelData.id)
            Keys.onSpacePressed: Toasts.remove(modelData.id)

            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: Theme.motion.normal } }
        }
    }
}
