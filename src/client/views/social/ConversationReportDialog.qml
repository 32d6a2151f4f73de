import QtQuick
import Mirvane.Views

// Reporting someone's message in a conversation, with an optional reason.
MvDialog {
    id: dialog

    property string messageId

    title: I18n.tr.t("chat.report.title")
    message: I18n.tr.t("chat.report.body")

    onOpened: {
        reason.text = ""
        reason.input.forceActiveFocus()
    }

    MvTextField {
        id: reason
        objectName: "conversationReportReason"
        width: parent.width
        label: I18n.tr.t("chat.report.reasonLabel")
        placeholder: I18n.tr.t("chat.report.placeholder")
        maximumLength: 500
        onAccepted: submit.clicked()
    }

    actions: [
        MvButton {
            variant: "ghost"
            text: I18n.tr.t("common.cancel")
            onClicked: dialog.close()
        },
        MvButton {
            id: submit
            variant: "danger"
            text: I18n.tr.t("chat.report.submit")
            onClicked: ConversationCentre.reportMessage(dialog.messageId, reason.text)
        }
    ]
}
