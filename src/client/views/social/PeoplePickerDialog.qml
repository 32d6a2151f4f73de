pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mirvane.Views

// Choosing people for a new group or for an existing conversation: an optional group name
// (up to 64 characters), the count chosen and the contacts with check boxes. Confirm is off
// while nobody is chosen or while the request runs; the dialog stays while it runs.
MvDialog {
    id: dialog

    property var contacts: []
    property string confirmText
    property bool submitting: false
    property var chosen: ({})
    readonly property var chosenIds: Object.keys(chosen).filter(id => chosen[id] === true)

    signal confirmed(var userIds, string name)

    function start(initialName) {
        chosen = ({})
        nameField.text = initialName || ""
        open()
    }
    function toggle(userId) {
        const next = Object.assign({}, chosen)
        next[userId] = !(next[userId] === true)
        chosen = next
    }

    dismissible: !submitting

    MvTextField {
        id: nameField
        objectName: "groupNameField"
        width: parent.width
        label: I18n.tr.t("social.groupPicker.nameTitle")
        placeholder: I18n.tr.t("social.groupPicker.namePlaceholder")
        maximumLength: 64
        readOnly: dialog.submitting
    }

    MvChip {
        objectName: "selectedCount"
        text: I18n.tr.t("social.groupPicker.selectedCount", { count: dialog.chosenIds.length })
        focusPolicy: Qt.NoFocus
    }

    MvText {
        visible: dialog.contacts.length === 0
        width: parent.width
        wrapMode: Text.Wrap
        color: Theme.textSecondary
        text: I18n.tr.t("social.groupPicker.empty")
    }

    ListView {
        id: people
        objectName: "pickerContacts"
        width: parent.width
        height: Math.min(contentHeight, 280)
        clip: true
        model: dialog.contacts
        spacing: Theme.spacing.xxs
        Accessible.role: Accessible.List
        Accessible.name: I18n.tr.t("social.groupPicker.peopleTitle")
        delegate: CheckDelegate {
            id: row
            required property var modelData
            objectName: "pickerContact_" + modelData.userId
            width: people.width
            checked: dialog.chosen[modelData.userId] === true
            enabled: !dialog.submitting
            onClicked: dialog.toggle(modelData.userId)
            Accessible.name: (modelData.displayName || modelData.username) + ", @" + modelData.username
            background: Rectangle {
                radius: Theme.radius.md
                color: row.checked ? Theme.accentSubtle : row.hovered ? Theme.hoverOverlay : "transparent"
                MvFocusRing { visible: row.visualFocus; radiusOf: parent.radius }
            }
            contentItem: RowLayout {
                spacing: Theme.spacing.sm
                MvAvatar {
                    size: 32
                    source: row.modelData.avatarUrl || ""
                    name: row.modelData.displayName || row.modelData.username || ""
                    userId: row.modelData.userId
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    MvText {
                        Layout.fillWidth: true
                        text: (row.modelData.displayName || row.modelData.username) + "  @" + row.modelData.username
                        wrapMode: Text.Wrap
                        color: Theme.textPrimary
                    }
                    MvText {
                        Layout.fillWidth: true
                        text: row.modelData.sharedServerLabel || ""
                        wrapMode: Text.Wrap
                        color: Theme.textMuted
                        font.pixelSize: Theme.fontSize.xs
                    }
                }
            }
        }
    }

    actions: [
        MvButton {
            variant: "ghost"
            text: I18n.tr.t("common.cancel")
            enabled: !dialog.submitting
            onClicked: dialog.close()
        },
        MvButton {
            objectName: "pickerConfirm"
            text: dialog.confirmText
            busy: dialog.submitting
            busyText: I18n.tr.t("social.groupPicker.saving")
            enabled: dialog.chosenIds.length > 0
            onClicked: dialog.confirmed(dialog.chosenIds, nameField.text.trim())
        }
    ]
}
