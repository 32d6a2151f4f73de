import QtQuick
import QtQuick.Layouts
import Mirvane.Views

// One message of a conversation: avatar, author and time on the first row of a group,
// "Edited", the quoted reply, then either an invite card or the content with its link
// preview, and the reactions. Own messages carry an accent edge and can be edited or
// deleted; other people's can be reported.
Item {
    id: item

    // Roles of ConversationCentre.model.
    required property int index
    required property var message
    required property string messageId
    required property string authorId
    required property bool showsHeader
    required property bool own
    required property string timeText
    required property string contentText
    required property string plainText
    required property bool edited
    required property bool deleted
    required property var reply
    required property var reactions
    required property var linkPreview

    property string conversationId
    property bool editing: false

    readonly property string authorName: message && message.authorDisplayName ? message.authorDisplayName : ""
    readonly property string inviteCode: message && !deleted ? InviteCards.codeOf(message.content || "") : ""
    readonly property bool actionsShown: !editing && !deleted && (hover.hovered || item.activeFocus)

    signal reportRequested()
    signal deleteRequested()
    signal pickerRequested(Item anchor)

    implicitHeight: body.implicitHeight + (showsHeader ? Theme.spacing.md : Theme.spacing.xxs)
    activeFocusOnTab: false

    Accessible.role: Accessible.ListItem
    Accessible.name: authorName + ", " + timeText + ": " + plainText + (edited ? " (" + I18n.tr.t("chat.edited") + ")" : "")

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: item.showsHeader ? Theme.spacing.sm : 0
        color: hover.hovered || item.activeFocus ? Theme.hoverOverlay : "transparent"
    }
    Rectangle {
        objectName: "ownMark"
        visible: item.own
        width: 2
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom; topMargin: item.showsHeader ? Theme.spacing.sm : 0 }
        color: Theme.accentBorder
    }

    RowLayout {
        id: body
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom
                  leftMargin: Theme.spacing.lg; rightMargin: Theme.spacing.lg }
        spacing: Theme.spacing.md

        Item {
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            MvAvatar {
                visible: item.showsHeader
                y: Theme.spacing.xs
                size: 40
                source: item.message && item.message.authorAvatarUrl ? item.message.authorAvatarUrl : ""
                name: item.authorName
                userId: item.authorId
            }
        }

        Column {
            id: bubble
            Layout.fillWidth: true
            topPadding: item.showsHeader ? Theme.spacing.sm : Theme.spacing.xxs
            bottomPadding: Theme.spacing.xxs
            spacing: Theme.spacing.xs

            Row {
                visible: item.showsHeader
                spacing: Theme.spacing.sm
                MvText {
                    id: authorLine
                    objectName: "authorName"
                    text: item.authorName
                    color: item.own ? Theme.accent : Theme.textPrimary
                    font.weight: Font.DemiBold
                }
                MvText {
                    anchors.baseline: authorLine.baseline
                    text: item.timeText
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontSize.xs
                }
            }

            ReplyPreview {
                visible: item.reply !== null && item.reply !== undefined
                reply: item.reply
                width: bubble.width
            }

            InviteCard {
                objectName: "inviteCard"
                visible: item.inviteCode !== ""
                code: item.inviteCode
                width: Math.min(bubble.width, 420)
            }

            MessageContentText {
                objectName: "messageContent"
                visible: !item.editing && item.inviteCode === "" && item.contentText !== ""
                richText: item.contentText
                edited: item.edited
                width: bubble.width
            }

            MvTextField {
                id: editField
                objectName: "conversationEditField"
                visible: item.editing
                width: bubble.width
                Accessible.name: I18n.tr.t("chat.action.edit")
                onAccepted: {
                    ConversationCentre.editMessage(item.messageId, text)
                    item.editing = false
                }
                Keys.onEscapePressed: item.editing = false
            }

            LinkPreviewCard {
                visible: item.inviteCode === "" && item.linkPreview !== null && item.linkPreview !== undefined
                preview: item.linkPreview
                width: Math.min(bubble.width, 440)
            }

            ReactionBar {
                id: reactionBar
                visible: !item.deleted
                entries: item.reactions
                messageId: item.messageId
                conversationId: item.conversationId
                width: bubble.width
                onPickerRequested: anchor => item.pickerRequested(anchor)
            }
        }
    }

    Row {
        objectName: "conversationMessageActions"
        anchors { right: parent.right; rightMargin: Theme.spacing.lg; top: parent.top
                  topMargin: item.showsHeader ? 0 : -Theme.spacing.md }
        z: 2
        visible: item.actionsShown
        spacing: Theme.spacing.xxs
        MvIconButton {
            iconName: "smile"
            label: I18n.tr.t("chat.action.react")
            onClicked: item.pickerRequested(reactionBar.pickerAnchor)
        }
        MvIconButton {
            visible: item.own && item.inviteCode === ""
            iconName: "edit"
            label: I18n.tr.t("chat.action.edit")
            onClicked: {
                editField.text = item.message.content || ""
                item.editing = true
                editField.input.forceActiveFocus()
            }
        }
        MvIconButton {
            visible: item.own
            iconName: "trash"
            destructive: true
            label: I18n.tr.t("chat.action.delete")
            onClicked: item.deleteRequested()
        }
        MvIconButton {
            visible: !item.own
            iconName: "flag"
            label: I18n.tr.t("chat.action.report")
            onClicked: item.reportRequested()
        }
    }
}
