pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Mirvane.Views

// The composer under the message list: the typing line, the suggestion popover, the reply
// and command bars, pending attachments and the input with its buttons. The state and
// every rule live in the Composer object; this view reports edits and keys to it.
Column {
    id: composer

    property string channelId
    property string channelName

    function focusInput() { input.forceActiveFocus() }
    function chooseFiles() { chooser.open() }

    spacing: Theme.spacing.xs

    onChannelIdChanged: Composer.channelId = channelId
    Component.onCompleted: {
        Composer.channelId = channelId
        input.show(Composer.text, Composer.text.length)
    }
    Component.onDestruction: {
        Composer.clearReply()
        Composer.channelId = ""
    }

    Connections {
        target: Composer
        function onFocusInputRequested() { focusTimer.restart() }
    }

    // Focus goes back at the next turn of the event loop, after the input is enabled again.
    Timer {
        id: focusTimer
        interval: 0
        onTriggered: composer.focusInput()
    }

    FileDialog {
        id: chooser
        fileMode: FileDialog.OpenFiles
        onAccepted: Composer.addFiles(selectedFiles)
    }

    MvText {
        id: typingLine
        objectName: "typingLine"
        width: parent.width
        height: Theme.fontSize.lg
        leftPadding: Theme.spacing.sm
        text: Composer.typingLine
        color: Theme.textMuted
        font.pixelSize: Theme.fontSize.xs
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        id: replyBar
        objectName: "replyBar"
        visible: Composer.hasReply
        width: parent.width
        height: visible ? Theme.control.md : 0
        radius: Theme.radius.md
        color: Theme.surfaceRaised
        Accessible.role: Accessible.StaticText
        Accessible.name: I18n.tr.t("chat.replying") + " " + Composer.replyAuthor + ": " + Composer.replyPreview
        Row {
            anchors { left: parent.left; right: clearReply.left; verticalCenter: parent.verticalCenter
                      leftMargin: Theme.spacing.md; rightMargin: Theme.spacing.sm }
            spacing: Theme.spacing.xs
            MvText { text: I18n.tr.t("chat.replying"); color: Theme.textMuted; font.pixelSize: Theme.fontSize.sm }
            MvText { text: Composer.replyAuthor; color: Theme.textPrimary; font.pixelSize: Theme.fontSize.sm; font.weight: Font.DemiBold }
            MvText {
                width: Math.max(0, replyBar.width - x - clearReply.width - Theme.spacing.xl)
                text: Composer.replyPreview
                elide: Text.ElideRight
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSize.sm
            }
        }
        MvIconButton {
            id: clearReply
            objectName: "clearReply"
            anchors { right: parent.right; rightMargin: Theme.spacing.xs; verticalCenter: parent.verticalCenter }
            size: Theme.control.sm
            iconSize: 14
            iconName: "close"
            label: I18n.tr.t("chat.clearReply")
            onClicked: Composer.clearReply()
        }
    }

    Rectangle {
        id: commandBar
        objectName: "commandBar"
        readonly property var command: Composer.resolvedCommand
        visible: command !== null && command !== undefined
        width: parent.width
        height: visible ? Theme.control.md : 0
        radius: Theme.radius.md
        color: Theme.accentFaint
        border.width: 1
        border.color: Theme.accentBorder
        Accessible.role: Accessible.StaticText
        Accessible.name: visible ? command.botDisplayName + " " + command.syntax + " " + command.description : ""
        MvText {
            anchors { fill: parent; leftMargin: Theme.spacing.md; rightMargin: Theme.spacing.md }
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: commandBar.visible ? commandBar.command.botDisplayName + "  ·  " + commandBar.command.syntax
                                       + "  —  " + commandBar.command.description : ""
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSize.sm
        }
    }

    Item {
        id: linkCard
        objectName: "draftLinkPreview"
        visible: Composer.linkPreview.showsCard
        width: parent.width
        height: visible ? Theme.control.lg : 0
        Rectangle {
            anchors.fill: parent
            radius: Theme.radius.md
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.border
        }
        MvText {
            anchors { left: parent.left; right: dismissPreview.left; verticalCenter: parent.verticalCenter
                      leftMargin: Theme.spacing.md; rightMargin: Theme.spacing.sm }
            elide: Text.ElideRight
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSize.sm
            text: Composer.linkPreview.loading ? "Bağlantı önizlemesi hazırlanıyor"
                : Composer.linkPreview.preview && Composer.linkPreview.preview.title ? Composer.linkPreview.preview.title
                : Composer.linkPreview.url
        }
        MvIconButton {
            id: dismissPreview
            anchors { right: parent.right; rightMargin: Theme.spacing.xs; verticalCenter: parent.verticalCenter }
            size: Theme.control.sm
            iconSize: 14
            iconName: "close"
            label: "Bağlantı önizlemesini gizle"
            onClicked: Composer.linkPreview.dismiss()
        }
    }

    Column {
        id: pending
        objectName: "pendingAttachments"
        width: parent.width
        spacing: Theme.spacing.xs
        visible: Composer.attachmentCount > 0
        Accessible.role: Accessible.List
        Accessible.name: I18n.tr.t("chat.attachments")
        Repeater {
            model: Composer.attachments
            delegate: PendingAttachmentRow { width: pending.width }
        }
    }

    Rectangle {
        id: field
        width: parent.width
        height: Math.max(Theme.control.lg, input.implicitHeight + 2 * Theme.spacing.xs)
        radius: Theme.radius.md
        color: Theme.fieldBackground
        border.width: 1
        border.color: input.activeFocus ? Theme.accentBorder : Theme.border

        ComposerSuggestions {
            objectName: "composerSuggestions"
            editor: Composer.editor
            slash: Composer.slashOpen
            slashModel: Composer.slashSuggestions
            slashHighlighted: Composer.highlighted
            onSlashApplied: index => Composer.applySlashSuggestion(index)
            anchors { left: parent.left; right: parent.right; bottom: parent.top; bottomMargin: Theme.spacing.xs }
            z: 10
        }

        MvIconButton {
            id: attach
            objectName: "attachButton"
            anchors { left: parent.left; leftMargin: Theme.spacing.xs; verticalCenter: parent.verticalCenter }
            iconName: "plus"
            label: I18n.tr.t("chat.attachFile")
            enabled: Composer.canAttach
            onClicked: composer.chooseFiles()
        }

        ScrollView {
            anchors { left: attach.right; right: buttons.left; top: parent.top; bottom: parent.bottom
                      leftMargin: Theme.spacing.xs; rightMargin: Theme.spacing.xs }
            // The text wraps at the view's width. Left to itself the view would ask the input
            // for its unwrapped width, which lays a long draft out twice on every key.
            contentWidth: availableWidth
            MentionTextArea {
                id: input
                objectName: "composerInput"
                // The composer hears every edit: typing notices and slash suggestions.
                editor: Composer
                enabled: !Composer.sending
                placeholderText: I18n.tr.t("chat.placeholder", { name: composer.channelName })
                placeholderTextColor: Theme.textMuted
                verticalAlignment: TextEdit.AlignVCenter
                Accessible.name: I18n.tr.t("chat.placeholder", { name: composer.channelName })
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_V && (event.modifiers & Qt.ControlModifier) && Composer.pasteImage()) {
                        event.accepted = true
                        return
                    }
                    if (Composer.handleKey(event.key, event.modifiers))
                        event.accepted = true
                }
            }
        }

        Row {
            id: buttons
            anchors { right: parent.right; rightMargin: Theme.spacing.xs; verticalCenter: parent.verticalCenter }
            spacing: Theme.spacing.xxs
            MvButton {
                objectName: "gifButton"
                size: "sm"
                variant: "ghost"
                text: "GIF"
                Accessible.name: I18n.tr.t("chat.addGif")
                enabled: !Composer.sending
            }
            MvIconButton {
                objectName: "emojiButton"
                iconName: "smile"
                label: I18n.tr.t("chat.emoji")
                enabled: !Composer.sending
            }
            MvButton {
                objectName: "sendButton"
                size: "sm"
                text: I18n.tr.t("chat.send")
                busy: Composer.sending
                busyText: I18n.tr.t("chat.sending")
                enabled: !Composer.sending && (Composer.editor.hasText || Composer.attachmentCount > 0)
                onClicked: Composer.send()
            }
        }
    }
}
