pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// The social home's centre: the open conversation (header, messages, composer), or the
// pending contact's empty conversation, or the empty state when nothing is chosen.
Rectangle {
    id: panel

    color: Theme.surface
    radius: Theme.radius.lg
    border.width: 1
    border.color: Theme.border
    clip: true

    Accessible.role: Accessible.Pane
    Accessible.name: ConversationCentre.title

    RegionPlaceholder {
        objectName: "conversationEmpty"
        anchors.fill: parent
        visible: ConversationCentre.mode === "empty"
        iconName: "user"
        kicker: I18n.tr.t("social.conversationCenter.kicker")
        title: I18n.tr.t("social.conversationCenter.title")
        body: I18n.tr.t("social.conversationCenter.subtitle")
    }

    ConversationHeader {
        id: header
        objectName: "conversationHeader"
        visible: ConversationCentre.mode !== "empty"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        onAddPeopleRequested: picker.openForAdding()
        onRenameRequested: rename.open()
    }

    ListView {
        id: list
        objectName: "conversationMessages"
        visible: ConversationCentre.mode !== "empty"
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: typingLine.top
                  bottomMargin: Theme.spacing.xs }
        clip: true
        model: ConversationCentre.model
        topMargin: ConversationCentre.hasMore ? Theme.control.md + Theme.spacing.lg : Theme.spacing.md
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: ConversationCentre.title
        property real heightBeforePrepend: -1

        // Older messages when the reader scrolls near the top.
        function loadOlder() {
            heightBeforePrepend = contentHeight
            if (!ConversationCentre.loadOlder())
                heightBeforePrepend = -1
        }
        onContentYChanged: if (moving && contentY - originY < 100 && heightBeforePrepend < 0) loadOlder()
        // New messages keep the view at the bottom while the reader is there.
        property bool followsEnd: true
        onMovementEnded: followsEnd = atYEnd
        onCountChanged: if (heightBeforePrepend < 0 && followsEnd && count > 0) toEnd.restart()

        delegate: ConversationMessageItem {
            id: row
            width: list.width
            conversationId: ConversationCentre.conversationId
            onReportRequested: {
                report.messageId = row.messageId
                report.open()
            }
            onDeleteRequested: ConversationCentre.deleteMessage(row.messageId)
            onPickerRequested: anchor => emojiPicker.showInConversation(ConversationCentre.conversationId, row.messageId, anchor)
        }

        header: Column {
            width: list.width
            visible: !ConversationCentre.hasMore && !ConversationCentre.loading
            height: visible ? implicitHeight : 0
            padding: Theme.spacing.lg
            spacing: Theme.spacing.xs
            MvText {
                text: ConversationCentre.title
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSize.xl
                font.weight: Font.DemiBold
            }
            MvText {
                width: list.width - 2 * Theme.spacing.lg
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                text: I18n.tr.t(ConversationCentre.mode === "pending" ? "social.conversationCenter.lead.new"
                                : ConversationCentre.isGroup ? "social.conversationCenter.lead.group"
                                : "social.conversationCenter.lead.direct")
            }
        }
    }

    MvButton {
        objectName: "conversationLoadMore"
        anchors { horizontalCenter: list.horizontalCenter; top: list.top; topMargin: Theme.spacing.sm }
        visible: list.visible && ConversationCentre.hasMore
        size: "sm"
        variant: "secondary"
        text: I18n.tr.t("common.loadMore")
        busy: ConversationCentre.loading
        busyText: I18n.tr.t("common.loadMore")
        onClicked: list.loadOlder()
    }

    // At the next frame: to the bottom, or the same message in place after older ones went in.
    Timer {
        id: toEnd
        interval: 0
        onTriggered: list.positionViewAtEnd()
    }
    Timer {
        id: keepPlace
        property real before: -1
        interval: 0
        onTriggered: list.contentY = list.contentY + (list.contentHeight - before)
    }

    Connections {
        target: ConversationCentre
        function onScrollToBottomRequested() {
            list.heightBeforePrepend = -1
            list.followsEnd = true
            toEnd.restart()
        }
        function onOlderPageInserted(rows: int) {
            keepPlace.before = list.heightBeforePrepend
            list.heightBeforePrepend = -1
            if (keepPlace.before >= 0)
                keepPlace.restart()
        }
        function onListStateChanged() {
            if (!ConversationCentre.loading)
                list.heightBeforePrepend = -1
        }
    }

    MvText {
        id: typingLine
        objectName: "conversationTyping"
        anchors { left: parent.left; right: parent.right; bottom: composer.top
                  leftMargin: Theme.spacing.lg; rightMargin: Theme.spacing.lg; bottomMargin: Theme.spacing.xs }
        height: Theme.fontSize.sm + Theme.spacing.xs
        text: ConversationCentre.typingLine
        wrapMode: Text.Wrap
        color: Theme.textMuted
        font.pixelSize: Theme.fontSize.sm
        font.italic: true
    }

    ConversationComposer {
        id: composer
        objectName: "conversationComposer"
        visible: ConversationCentre.mode !== "empty"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.spacing.md }
    }

    PeoplePickerDialog {
        id: picker
        objectName: "addPeopleDialog"
        function openForAdding() {
            const direct = !ConversationCentre.isGroup
            title = I18n.tr.t(direct ? "social.conversationCenter.modal.directToGroupTitle"
                                     : "social.conversationCenter.modal.groupAddMembersTitle")
            message = I18n.tr.t(direct ? "social.conversationCenter.modal.directToGroupDescription"
                                       : "social.conversationCenter.modal.groupAddMembersDescription")
            confirmText = I18n.tr.t(direct ? "social.conversationCenter.modal.directToGroupConfirm"
                                           : "social.conversationCenter.modal.groupAddMembersConfirm")
            contacts = ConversationCentre.addableContacts
            start(ConversationCentre.groupName)
        }
        submitting: ConversationCentre.submitting
        onConfirmed: (userIds, name) => ConversationCentre.addPeople(userIds, name)
    }

    RenameGroupDialog {
        id: rename
        objectName: "renameGroupDialog"
    }

    Connections {
        target: ConversationCentre
        function onDialogDone() {
            picker.close()
            rename.close()
        }
        function onReportFinished(messageId: string, close: bool) {
            if (close && messageId === report.messageId)
                report.close()
        }
    }

    ConversationReportDialog {
        id: report
        objectName: "conversationReportDialog"
    }

    EmojiPickerPopup {
        id: emojiPicker
        objectName: "conversationEmojiPicker"
    }
}
