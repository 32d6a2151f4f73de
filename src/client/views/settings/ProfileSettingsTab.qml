pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Mirvane.Views

// The profile tab: the avatar card with upload and removal, the display name, the
// direct-message policy and the blocked users. Shown only while someone is signed in.
Column {
    id: tab

    readonly property var user: Auth.user
    readonly property string name: user ? (user.displayName || user.username || "") : ""

    spacing: Theme.spacing.lg

    ControlCentreTabHeader {
        width: parent.width
        kicker: I18n.tr.t("settings.profile.kicker")
        title: I18n.tr.t("settings.profile.title")
        subtitle: I18n.tr.t("settings.profile.subtitle")
    }

    FileDialog {
        id: avatarPicker
        nameFilters: ["PNG, JPEG, WebP (*.png *.jpg *.jpeg *.webp)"]
        onAccepted: ProfileSettings.uploadAvatar(selectedFile)
    }

    ControlCentreSection {
        width: parent.width
        Row {
            width: parent.width
            spacing: Theme.spacing.lg
            MvAvatar {
                objectName: "settingsAvatar"
                anchors.verticalCenter: parent.verticalCenter
                size: 72
                name: tab.name
                userId: tab.user ? (tab.user.id || "") : ""
                source: tab.user && tab.user.avatarUrl ? tab.user.avatarUrl : ""
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 72 - Theme.spacing.lg
                spacing: Theme.spacing.xxs
                MvText {
                    objectName: "settingsName"
                    width: parent.width
                    text: tab.name
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.lg
                    font.weight: Font.DemiBold
                }
                MvText {
                    width: parent.width
                    text: "@" + (tab.user ? (tab.user.username || "") : "")
                    color: Theme.textMuted
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm
                }
                Row {
                    topPadding: Theme.spacing.sm
                    spacing: Theme.spacing.sm
                    MvButton {
                        objectName: "uploadAvatar"
                        size: "sm"
                        iconName: "plus"
                        text: I18n.tr.t("settings.profile.uploadAvatar")
                        busy: ProfileSettings.avatarBusy
                        busyText: I18n.tr.t("common.loading")
                        onClicked: avatarPicker.open()
                    }
                    MvButton {
                        objectName: "removeAvatar"
                        size: "sm"
                        variant: "ghost"
                        text: I18n.tr.t("settings.profile.removeAvatar")
                        enabled: ProfileSettings.hasAvatar && !ProfileSettings.avatarBusy
                        onClicked: ProfileSettings.removeAvatar()
                    }
                }
            }
        }
    }

    ControlCentreSection {
        width: parent.width
        Row {
            width: parent.width
            spacing: Theme.spacing.sm
            MvTextField {
                id: nameField
                objectName: "displayNameField"
                width: parent.width - saveName.width - Theme.spacing.sm
                label: I18n.tr.t("login.field.displayName")
                maximumLength: 64
                text: ProfileSettings.displayName
                onTextEdited: edited => ProfileSettings.displayName = edited
                onAccepted: ProfileSettings.saveName()
            }
            MvButton {
                id: saveName
                objectName: "saveDisplayName"
                anchors.bottom: nameField.bottom
                text: I18n.tr.t("settings.profile.save")
                enabled: ProfileSettings.canSaveName
                busy: ProfileSettings.savingName
                busyText: I18n.tr.t("settings.profile.saving")
                onClicked: ProfileSettings.saveName()
            }
        }
        SettingsToggle {
            objectName: "directMessagesToggle"
            width: parent.width
            title: I18n.tr.t("settings.profile.directMessagesTitle")
            subtitle: I18n.tr.t("settings.profile.directMessagesSubtitle")
            on: ProfileSettings.allowDirectMessages
            busy: ProfileSettings.directMessagesSaving
            enabled: !ProfileSettings.directMessagesSaving
            onFlipped: ProfileSettings.toggleDirectMessages()
        }
    }

    ControlCentreSection {
        width: parent.width
        title: I18n.tr.t("settings.profile.blockedTitle")
        subtitle: I18n.tr.t("settings.profile.blockedSubtitle")

        MvChip {
            objectName: "blockedCount"
            text: I18n.tr.t("common.peopleCount", { count: ProfileSettings.blocked.count })
            focusPolicy: Qt.NoFocus
        }
        MvText {
            objectName: "blockedEmpty"
            visible: ProfileSettings.blocked.count === 0
            width: parent.width
            text: I18n.tr.t("settings.profile.blockedEmpty")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        Repeater {
            model: ProfileSettings.blocked
            delegate: BlockedUserRow {
                width: parent ? parent.width : 0
            }
        }
    }
}
