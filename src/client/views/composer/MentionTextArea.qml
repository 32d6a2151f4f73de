import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// A text area on a mention editor (the composer's draft, the inline edit of a message):
// reports each edit and caret move to the editor and shows the text the editor hands back.
// Keys stay with the owner, which offers them to its editor first.
TextArea {
    id: area

    // A MentionEditor.
    required property var editor
    // Off while the owner is not editing (a closed inline edit).
    property bool reporting: true
    property bool replacing: false

    // Shows the editor's text with the caret there, without reporting it back as an edit.
    function show(value: string, caret: int) {
        area.replacing = true
        area.text = value
        area.cursorPosition = Math.max(0, Math.min(caret, area.length))
        area.replacing = false
    }

    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    color: Theme.textPrimary
    selectionColor: Theme.accent
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSize.md
    background: null
    Accessible.role: Accessible.EditableText

    onTextChanged: if (reporting && !replacing) editor.setValue(text, cursorPosition)
    // A caret moved by typing arrives with the text; this is for moves alone.
    onCursorPositionChanged: if (reporting && !replacing && text === editor.text) editor.setCaret(cursorPosition)

    Connections {
        target: area.editor
        enabled: area.reporting
        function onTextReplaced(value: string, caret: int) { area.show(value, caret) }
    }
}
