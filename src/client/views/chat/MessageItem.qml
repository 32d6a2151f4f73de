pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Mirvane.Views

// One message of the list: avatar and author line (or only the time on a continuation
// row), then the bubble: pinned badge, reply preview, content, edited mark, link preview,
// attachments and reactions. The actions appear while the pointer is over the row or the
// keyboard is on it.
FocusScope {
    id: item

    // Roles of ChatList.model.
    required property int index
    required property var message
    required property string messageId
    required property string authorId
    required property bool showsHeader
    required property bool unreadRecent
    required property bool highlighted
    required property bool own
    required property string timeText
    required property string contentText
    required property string plainText
    required property bool edited
    required property bool pinned
    required property bool deleted
    required property var reply
    required property var attachments
    required property var reactions
    required property var linkPreview
    required property string authorColor

    property string channelId
    property bool editing: false
    property bool isCurrent: false

    readonly property string authorName: message && message.authorDisplayName ? message.authorDisplayName : ""
    readonly property bool actionsShown: !editing && (hover.hovered || item.activeFocus)
    readonly property bool showsReactions: !deleted && (ChatList.mayAddReactions || reactions.length > 0)

    signal editRequested()
    signal editEnded()
    signal reportRequested()
    signal deleteRequested()
    signal imageOpened(var attachment)
    signal reactionDetailsRequested(var entry)
    signal pickerRequested(Item anchor)
    signal pressedInList()
    signal authorMenuRequested(string authorId, string authorName, point pointer)

    // The author's popout beside the avatar or name, in the open server.
    function openAuthorPopout(anchor) {
        if (Workspace.activeServerId === "" || authorId === "")
            return
        const corner = anchor.mapToItem(null, 0, 0)
        MemberPopout.openPopout(Workspace.activeServerId, authorId, Qt.rect(corner.x, corner.y, anchor.width, anchor.height),
                                "message-author")
    }
    function openAuthorMenu(pointer) { authorMenuRequested(authorId, authorName, pointer) }

    implicitHeight: body.implicitHeight + (showsHeader ? Theme.spacing.md : Theme.spacing.xxs)
    activeFocusOnTab: false

    Accessible.role: Accessible.ListItem
    Accessible.name: authorName + ", " + timeText + ": " + plainText
                     + (edited ? " (" + I18n.tr.t("chat.edited") + ")" : "")
    Accessible.description: pinned ? I18n.tr.t("chat.pinnedBadge") : ""

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        gesturePolicy: TapHandler.WithinBounds
        onTapped: item.pressedInList()
    }

    // Row marks: highlight after a jump, recent unread, hover.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: item.showsHeader ? Theme.spacing.sm : 0
        color: item.highlighted ? Theme.accentSubtle
               : item.unreadRecent ? Theme.accentFaint
               : (hover.hovered || item.activeFocus) ? Theme.hoverOverlay : "transparent"
        Behavior on color { ColorAnimation { duration: Theme.motion.slow } }
    }
    Rectangle {
        objectName: "unreadMark"
        visible: item.unreadRecent
        width: 2
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; topMargin: item.showsHeader ? Theme.spacing.sm : 0 }
        color: Theme.accent
    }
    MvFocusRing {
        anchors.margins: 2
        visible: item.isCurrent && item.activeFocus
    }

    RowLayout {
        id: body
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom
                  leftMargin: Theme.spacing.lg; rightMargin: Theme.spacing.lg }
        spacing: Theme.spacing.md

        // Side column: the avatar, or the time of a continuation row.
        Item {
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            MvAvatar {
                id: authorAvatar
                objectName: "authorAvatar"
                visible: item.showsHeader
                y: Theme.spacing.xs
                size: 40
                source: item.message && item.message.authorAvatarUrl ? item.message.authorAvatarUrl : ""
                name: item.authorName
                userId: item.authorId
                AuthorArea {
                    onPopout: item.openAuthorPopout(authorAvatar)
                    onMenu: (pointer) => item.openAuthorMenu(pointer)
                }
            }
            MvText {
                visible: !item.showsHeader && item.actionsShown
                y: Theme.spacing.xxs + 2
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: item.timeText
                color: Theme.textMuted
                font.pixelSize: Theme.fontSize.xs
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
                    color: item.authorColor !== "" ? item.authorColor : Theme.textPrimary
                    font.weight: Font.DemiBold
                    AuthorArea {
                        onPopout: item.openAuthorPopout(authorLine)
                        onMenu: (pointer) => item.openAuthorMenu(pointer)
                    }
                }
                MvText {
                    anchors.baseline: authorLine.baseline
                    text: item.timeText
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontSize.xs
                }
            }

            PinnedBadge {
                visible: item.pinned
            }

            ReplyPreview {
                visible: item.reply !== null && item.reply !== undefined
                reply: item.reply
                width: bubble.width
            }

            MessageContentText {
                objectName: "messageContent"
                visible: !item.editing && item.contentText !== ""
                richText: item.contentText
                edited: item.edited
                width: bubble.width
            }

            MessageEditField {
                visible: item.editing
                active: item.editing
                channelId: item.channelId
                messageId: item.messageId
                storedContent: item.message && item.message.content ? item.message.content : ""
                width: bubble.width
                onEnded: item.editEnded()
            }

            LinkPreviewCard {
                objectName: "linkPreviewCard"
                visible: item.linkPreview !== null && item.linkPreview !== undefined
                preview: item.linkPreview
                width: Math.min(bubble.width, 440)
            }

            AttachmentList {
                visible: item.attachments.length > 0
                attachments: item.attachments
                channelId: item.channelId
                messageId: item.messageId
                width: bubble.width
                onImageOpened: attachment => item.imageOpened(attachment)
            }

            ReactionBar {
                id: reactionBar
                visible: item.showsReactions
                entries: item.reactions
                messageId: item.messageId
                channelId: item.channelId
                width: bubble.width
                onDetailsRequested: entry => item.reactionDetailsRequested(entry)
                onPickerRequested: anchor => item.pickerRequested(anchor)
            }
        }
    }

    MessageHoverActions {
        objectName: "messageActions"
        anchors { right: parent.right; rightMargin: Theme.spacing.lg; top: parent.top
                  topMargin: item.showsHeader ? 0 : -Theme.spacing.md }
        z: 2
        visible: item.actionsShown
        own: item.own
        deleted: item.deleted
        pinned: item.pinned
        message: item.message
        channelId: item.channelId
        messageId: item.messageId
        onEditRequested: item.editRequested()
        onDeleteRequested: item.deleteRequested()
        onReportRequested: item.reportRequested()
        onReactRequested: item.pickerRequested(reactionBar.pickerAnchor)
    }
}
