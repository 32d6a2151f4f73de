import QtQuick
import Mirvane.Views

// Renaming a group (owners only): up to 64 characters; saving is off while the trimmed
// name is empty or the request runs.
MvDialog {
    id: dialog

    title: I18n.tr.t("social.rename.title")
    message: I18n.tr.t("social.rename.body")
    dismissible: !ConversationCentre.submitting

    onOpened: {
        nameField.text = ConversationCentre.groupName
        nameField.input.forceActiveFocus()
    }

    MvTextField {
        id: nameField
        objectName: "renameField"
        width: parent.width
        label: I18n.tr.t("social.rename.heading")
        placeholder: I18n.tr.t("social.rename.placeholder")
        maximumLength: 64
        readOnly: ConversationCentre.submitting
        onAccepted: if (save.enabled) save.clicked()
    }

    actions: [
        MvButton {
            variant: "ghost"
            text: I18n.tr.t("common.cancel")
            enabled: !ConversationCentre.submitting
            onClicked: dialog.close()
        },
        MvButton {
            id: save
            objectName: "renameSave"
            text: I18n.tr.t("social.rename.submit")
            busy: ConversationCentre.submitting
            busyText: I18n.tr.t("social.rename.saving")
            enabled: nameField.text.trim() !== ""
            onClicked: ConversationCentre.rename(nameField.text)
        }
    ]
}
