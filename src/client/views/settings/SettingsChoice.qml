import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// A labelled drop-down of {value, label} entries showing `current`; choosing emits chosen().
Column {
    id: field

    property string label
    property var entries: []
    property string current
    signal chosen(string value)

    spacing: Theme.spacing.xs

    MvText {
        text: field.label
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
        font.weight: Font.Medium
    }
    ComboBox {
        id: box
        objectName: "choiceBox"
        width: parent.width
        implicitHeight: Theme.control.md
        model: field.entries
        textRole: "label"
        valueRole: "value"
        // Follows the value and a new list of entries.
        currentIndex: field.entries.length >= 0 ? Math.max(0, indexOfValue(field.current)) : 0
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.md
        palette.text: Theme.textPrimary
        palette.buttonText: Theme.textPrimary
        palette.button: Theme.fieldBackground
        palette.window: Theme.surfaceRaised
        palette.base: Theme.surfaceRaised
        palette.highlight: Theme.accentSubtle
        palette.highlightedText: Theme.textPrimary
        palette.light: Theme.surfaceOverlay
        palette.mid: Theme.border
        palette.dark: Theme.borderStrong
        Accessible.role: Accessible.ComboBox
        Accessible.name: field.label
        Accessible.description: displayText
        Accessible.onPressAction: popup.open()
        onActivated: index => {
            field.chosen(valueAt(index))
            currentIndex = Qt.binding(() => field.entries.length >= 0 ? Math.max(0, indexOfValue(field.current)) : 0)
        }

        background: Rectangle {
            radius: Theme.radius.md
            color: Theme.fieldBackground
            border.width: 1
            border.color: box.visualFocus ? Theme.focusRing : box.hovered ? Theme.borderStrong : Theme.border
        }
    }
}
