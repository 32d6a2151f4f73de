import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mirvane.Views

// The private note box with its counter: at most `limit` characters, read-only while the
// note loads, saved by the owner when the box loses the focus.
ColumnLayout {
    id: field

    property string text
    property bool loading: false
    property bool saving: false
    property int limit: 512
    property string label
    property string loadingText
    property string placeholder
    property string savingText
    property real boxHeight: 96
    property alias fieldName: note.objectName

    signal edited(string text)
    signal focusLeft()

    spacing: Theme.spacing.xs

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: field.boxHeight
        radius: Theme.radius.md
        color: Theme.fieldBackground
        border.width: 1
        border.color: note.activeFocus ? Theme.accentBorder : Theme.border
        ScrollView {
            anchors.fill: parent
            TextArea {
                id: note
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                color: Theme.textPrimary
                selectionColor: Theme.accent
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                background: null
                readOnly: field.loading
                placeholderText: field.loading ? field.loadingText : field.placeholder
                placeholderTextColor: Theme.textMuted
                Accessible.role: Accessible.EditableText
                Accessible.name: field.label
                text: field.text
                // Typing past the limit is cut here and in the store.
                onTextChanged: {
                    if (length > field.limit) {
                        const at = cursorPosition
                        text = text.substring(0, field.limit)
                        cursorPosition = Math.min(at, field.limit)
                        return
                    }
                    if (text !== field.text)
                        field.edited(text)
                }
                onActiveFocusChanged: if (!activeFocus) field.focusLeft()
            }
        }
    }
    MvText {
        objectName: "noteCounter"
        Layout.alignment: Qt.AlignRight
        color: Theme.textMuted
        font.pixelSize: Theme.fontSize.xs
        text: field.saving ? field.savingText : field.text.length + "/" + field.limit
    }
}
