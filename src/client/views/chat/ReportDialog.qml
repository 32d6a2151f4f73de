import QtQuick
import Mirvane.Views

// Reporting another user's message, with an optional reason (up to 500 characters). It
// cannot be dismissed while the report is on its way.
MvDialog {
    id: dialog

    property string channelId
    property string messageId

    title: I18n.tr.t("chat.report.title")
    message: I18n.tr.t("chat.report.body")
    dismissible: !MessageActions.reportSubmitting

    onOpened: {
        reason.text = ""
        reason.input.forceActiveFocus()
    }

    Connections {
        target: MessageActions
        function onReportFinished(messageId: string, close: bool) {
            if (messageId === dialog.messageId && close)
                dialog.close()
        }
    }

    MvText {
        width: parent.width
        text: I18n.tr.t("chat.report.kicker")
        color: Theme.dangerText
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.letterSpacing: 1
        font.capitalization: Font.AllUppercase
    }
    MvTextField {
        id: reason
        objectName: "reportReason"
        width: parent.width
        label: I18n.tr.t("chat.report.reasonLabel")
        placeholder: I18n.tr.t("chat.report.placeholder")
        maximumLength: 500
        readOnly: MessageActions.reportSubmitting
        onAccepted: submit.clicked()
    }

    actions: [
        MvButton {
            variant: "ghost"
            text: I18n.tr.t("common.cancel")
            enabled: !MessageActions.reportSubmitting
            onClicked: dialog.close()
        },
        MvButton {
            id: submit
            objectName: "submitReport"
            variant: "danger"
            text: I18n.tr.t("chat.report.submit")
            busy: MessageActions.reportSubmitting
            busyText: I18n.tr.t("chat.report.submitting")
            onClicked: MessageActions.report(dialog.channelId, dialog.messageId, reason.text)
        }
    ]
}
