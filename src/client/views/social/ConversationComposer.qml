import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The conversation's own composer: Enter sends, Shift+Enter breaks the line. The
// attachment, GIF and emoji buttons are there but disabled in conversations.
Rectangle {
    id: field

    readonly property alias input: input

    function submit() {
        const text = input.text
        if (text.trim() === "" || ConversationCentre.sending)
            return
        input.text = ""
        ConversationCentre.send(text)
    }

    height: Math.max(Theme.control.lg, input.implicitHeight + 2 * Theme.spacing.xs)
    radius: Theme.radius.md
    color: Theme.fieldBackground
    border.width: 1
    border.color: input.activeFocus ? Theme.accentBorder : Theme.border

    Connections {
        target: ConversationCentre
        // A failed send puts the text back when the box is still empty.
        function onSendFailed(text: string) {
            if (input.text === "")
                input.text = text
        }
    }

    MvIconButton {
        id: attach
        anchors { left: parent.left; leftMargin: Theme.spacing.xs; verticalCenter: parent.verticalCenter }
        iconName: "plus"
        label: I18n.tr.t("chat.attachFile")
        enabled: false
    }

    ScrollView {
        anchors { left: attach.right; right: buttons.left; top: parent.top; bottom: parent.bottom
                  leftMargin: Theme.spacing.xs; rightMargin: Theme.spacing.xs }
        TextArea {
            id: input
            objectName: "conversationInput"
            enabled: !ConversationCentre.sending
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: Theme.textPrimary
            selectionColor: Theme.accent
            placeholderText: ConversationCentre.composerPlaceholder
            placeholderTextColor: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
            verticalAlignment: TextEdit.AlignVCenter
            background: null
            Accessible.role: Accessible.EditableText
            Accessible.name: ConversationCentre.composerPlaceholder
            onTextChanged: ConversationCentre.textEdited(text)
            Keys.onPressed: event => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !(event.modifiers & Qt.ShiftModifier)) {
                    event.accepted = true
                    field.submit()
                }
            }
        }
    }

    Row {
        id: buttons
        anchors { right: parent.right; rightMargin: Theme.spacing.xs; verticalCenter: parent.verticalCenter }
        spacing: Theme.spacing.xxs
        MvButton {
            size: "sm"
            variant: "ghost"
            text: "GIF"
            Accessible.name: I18n.tr.t("chat.addGif")
            enabled: false
        }
        MvIconButton {
            iconName: "smile"
            label: I18n.tr.t("chat.emoji")
            enabled: false
        }
        MvButton {
            objectName: "conversationSend"
            size: "sm"
            text: I18n.tr.t("chat.send")
            busy: ConversationCentre.sending
            busyText: I18n.tr.t("chat.sending")
            enabled: !ConversationCentre.sending && input.text.trim() !== ""
            onClicked: field.submit()
        }
    }
}
