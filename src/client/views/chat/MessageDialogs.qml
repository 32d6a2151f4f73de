import QtQuick
import Mirvane.Views

// The chat panel's dialogs, one of each for all its messages: the report dialog, the
// delete question, the attachment viewer, the reaction details and the emoji picker.
Item {
    id: dialogs

    anchors.fill: parent

    function openReport(channelId, messageId) {
        report.channelId = channelId
        report.messageId = messageId
        report.open()
    }
    function confirmDelete(channelId, messageId) {
        deleteQuestion.channelId = channelId
        deleteQuestion.messageId = messageId
        deleteQuestion.open()
    }
    function openImage(channelId, messageId, attachment) {
        viewer.show(channelId, messageId, attachment)
    }
    function openReactionDetails(channelId, messageId, entry) {
        ReactionDetails.open({ kind: "channel", channelId: channelId, serverId: Workspace.activeServerId }, messageId, entry)
    }
    function openPicker(channelId, messageId, anchor) {
        picker.show(channelId, messageId, anchor)
    }

    ReportDialog {
        id: report
        objectName: "reportDialog"
    }

    MvDialog {
        id: deleteQuestion
        objectName: "deleteQuestion"
        property string channelId
        property string messageId
        title: I18n.tr.t("chat.action.delete")
        message: I18n.tr.t("chat.deleteConfirm")
        actions: [
            MvButton {
                variant: "ghost"
                text: I18n.tr.t("common.cancel")
                onClicked: deleteQuestion.close()
            },
            MvButton {
                objectName: "confirmDelete"
                variant: "danger"
                text: I18n.tr.t("common.delete")
                onClicked: {
                    MessageActions.remove(deleteQuestion.channelId, deleteQuestion.messageId)
                    deleteQuestion.close()
                }
            }
        ]
    }

    AttachmentViewer {
        id: viewer
        objectName: "attachmentViewer"
    }

    ReactionDetailsDialog {
        objectName: "reactionDetailsDialog"
    }

    EmojiPickerPopup {
        id: picker
        objectName: "emojiPicker"
    }
}
