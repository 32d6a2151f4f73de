import QtQuick
import Mirvane.Views

// The inline editor of an own message, on the composer's mention editor (ChatList.editText):
// mentions shown as labels, "@" suggestions with the composer's keys, tokens put back on
// save. Enter saves, Shift+Enter breaks the line, Escape cancels (with suggestions open it
// closes them too).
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
        area.show(ChatList.editText.text, ChatList.editText.text.length)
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
    Connections {
        target: ChatList.editText
        enabled: editor.active
        function onFocusInputRequested() { area.forceActiveFocus() }
    }

    Rectangle {
        width: parent.width
        implicitHeight: area.implicitHeight + 2 * Theme.spacing.sm
        radius: Theme.radius.md
        color: Theme.fieldBackground
        border.width: 1
        border.color: area.activeFocus ? Theme.accentBorder : Theme.borderStrong

        // Made only while editing: every message row holds an edit field.
        Loader {
            active: editor.active
            anchors { left: parent.left; right: parent.right; bottom: parent.top; bottomMargin: Theme.spacing.xs }
            z: 10
            sourceComponent: ComposerSuggestions {
                objectName: "editSuggestions"
                editor: ChatList.editText
            }
        }

        MentionTextArea {
            id: area
            objectName: "editArea"
            editor: ChatList.editText
            reporting: editor.active
            anchors { fill: parent; margins: Theme.spacing.xxs }
            Accessible.name: I18n.tr.t("chat.action.edit")
            Accessible.description: I18n.tr.t("chat.editHint")
            Keys.onPressed: event => {
                const outcome = ChatList.editText.handleKey(event.key, event.modifiers)
                if (outcome === "submit")
                    editor.save()
                else if (outcome === "dismissed" || outcome === "cancel")
                    editor.cancel()
                event.accepted = outcome !== "ignored"
            }
        }
    }
    MvText {
        text: I18n.tr.t("chat.editHint")
        color: Theme.textMuted
        font.pixelSize: Theme.fontSize.xs
    }
}
