import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The inline editor of an own message: mentions shown as labels (ChatList.editText keeps
// them through edits), Enter saves, Shift+Enter breaks the line, Escape cancels.
Column {
    id: editor

    property bool active: false
    property string channelId
    property string messageId
    property string storedContent

    signal ended()

    spacing: Theme.spacing.xs

    function save() {
        MessageActions.edit(channelId, messageId, ChatList.editText.encoded)
    }
    function cancel() {
        ChatList.editText.reset(storedContent)
        ended()
    }

    onActiveChanged: if (active) {
        area.text = ChatList.editText.text
        area.cursorPosition = area.length
        area.forceActiveFocus()
    }

    Connections {
        target: MessageActions
        enabled: editor.active
        function onEditFinished(messageId: string, done: bool) {
            if (messageId === editor.messageId && done)
                editor.ended()
        }
    }

    Rectangle {
        width: parent.width
        implicitHeight: area.implicitHeight + 2 * Theme.spacing.sm
        radius: Theme.radius.md
        color: Theme.fieldBackground
        border.width: 1
        border.color: area.activeFocus ? Theme.accentBorder : Theme.borderStrong
        TextArea {
            id: area
            objectName: "editArea"
            anchors { fill: parent; margins: Theme.spacing.xxs }
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: Theme.textPrimary
            selectionColor: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
            background: null
            Accessible.role: Accessible.EditableText
            Accessible.name: I18n.tr.t("chat.action.edit")
            Accessible.description: I18n.tr.t("chat.editHint")
            onTextChanged: if (editor.active && text !== ChatList.editText.text) ChatList.editText.setText(text)
            Keys.onPressed: event => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !(event.modifiers & Qt.ShiftModifier)) {
                    event.accepted = true
                    editor.save()
                } else if (event.key === Qt.Key_Escape) {
                    event.accepted = true
                    editor.cancel()
                }
            }
        }
    }
    MvText {
        text: I18n.tr.t("chat.editHint")
        color: Theme.textMuted
        font.pixelSize: Theme.fontSize.xs
    }
}
