pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Mirvane.Views

// The one user profile dialog: banner, avatar, name, badges, roles of the server it was
// opened from, the private note (saved when it loses the focus and before closing), the
// shared servers and friends, and the message button. Escape, a click outside and the
// close button save the note first.
Popup {
    id: dialog

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 2 * Theme.spacing.xl : 480)
    height: Math.min(640, parent ? parent.height - 2 * Theme.spacing.xl : 640)
    modal: true
    dim: true
    focus: true
    padding: 0
    // Closing goes through the profile so the note is saved first.
    closePolicy: Popup.NoAutoClose
    visible: UserProfile.open
    onClosed: if (UserProfile.open) UserProfile.close()

    T.Overlay.modal: Rectangle {
        color: Theme.backdrop
        TapHandler { onTapped: UserProfile.close() }
    }

    background: Rectangle {
        radius: Theme.radius.lg
        color: Theme.surfaceRaised
        border.width: 1
        border.color: Theme.borderStrong
    }

    contentItem: FocusScope {
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: UserProfile.name
        Keys.onEscapePressed: UserProfile.close()

        Rectangle {
            id: banner
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 96
            radius: Theme.radius.lg
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: UserProfile.bannerColor }
                GradientStop { position: 0.48; color: Theme.profileBannerMiddle }
                GradientStop { position: 1.0; color: Theme.profileBannerEnd }
            }
        }
        MvIconButton {
            objectName: "profileClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.spacing.sm }
            iconName: "close"
            label: I18n.tr.t("profile.modal.closeAria")
            onClicked: UserProfile.close()
        }

        ColumnLayout {
            anchors { left: parent.left; right: parent.right; top: banner.bottom; bottom: parent.bottom
                      leftMargin: Theme.spacing.xl; rightMargin: Theme.spacing.xl; topMargin: -36
                      bottomMargin: Theme.spacing.lg }
            spacing: Theme.spacing.sm

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.md
                MvAvatar {
                    objectName: "profileAvatar"
                    size: 72
                    source: UserProfile.avatarUrl
                    name: UserProfile.name
                    userId: UserProfile.userId
                    presence: UserProfile.presence
                    presenceLabel: I18n.tr.t(Theme.presenceLabelKey(UserProfile.presence))
                }
                Item { Layout.fillWidth: true }
                MvButton {
                    objectName: "profileMessage"
                    Layout.alignment: Qt.AlignBottom
                    visible: UserProfile.showsMessageButton
                    size: "sm"
                    text: I18n.tr.t("profile.modal.message")
                    busy: UserProfile.messageOpening
                    busyText: I18n.tr.t("profile.modal.messageOpening")
                    onClicked: UserProfile.sendMessage()
                }
            }

            RowLayout {
                spacing: Theme.spacing.sm
                MvText {
                    objectName: "profileName"
                    text: UserProfile.name
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontSize.xl
                    font.weight: Font.DemiBold
                }
                MvChip {
                    visible: UserProfile.isBot
                    text: I18n.tr.t("common.botBadge")
                    focusPolicy: Qt.NoFocus
                }
            }
            RowLayout {
                spacing: Theme.spacing.sm
                MvText {
                    visible: UserProfile.username !== ""
                    text: "@" + UserProfile.username
                    color: Theme.textSecondary
                }
                MvChip {
                    visible: UserProfile.nickname !== ""
                    text: I18n.tr.t("profile.modal.nicknameInServer", { value: UserProfile.nickname })
                    focusPolicy: Qt.NoFocus
                }
            }
            Flow {
                objectName: "profileBadges"
                Layout.fillWidth: true
                spacing: Theme.spacing.xs
                Repeater {
                    model: UserProfile.badges
                    MvChip {
                        required property string modelData
                        text: modelData
                        focusPolicy: Qt.NoFocus
                    }
                }
            }

            Row {
                spacing: Theme.spacing.xs
                Repeater {
                    model: [["info", "profile.tab.info"],
                            ["servers", UserProfile.isSelf ? "profile.tab.servers" : "profile.tab.mutualServers"],
                            ["friends", UserProfile.isSelf ? "profile.tab.friends" : "profile.tab.mutualFriends"]]
                    MvChip {
                        required property var modelData
                        objectName: "profileTab_" + modelData[0]
                        text: I18n.tr.t(modelData[1])
                        checkable: true
                        checked: UserProfile.tab === modelData[0]
                        onClicked: UserProfile.tab = modelData[0]
                    }
                }
            }

            // Info: roles and the note.
            ColumnLayout {
                visible: UserProfile.tab === "info"
                Layout.fillWidth: true
                spacing: Theme.spacing.sm
                SectionKicker {
                    visible: UserProfile.roles.length > 0
                    text: I18n.tr.t("profile.section.serverRoles")
                }
                Flow {
                    visible: UserProfile.roles.length > 0
                    Layout.fillWidth: true
                    spacing: Theme.spacing.xs
                    Repeater {
                        model: UserProfile.roles
                        RoleChip {
                            required property var modelData
                            name: modelData.name
                            roleColor: modelData.color
                        }
                    }
                }
                SectionKicker { text: I18n.tr.t("profile.section.note") }
                MvText {
                    text: I18n.tr.t("profile.section.noteVisibleOnlyToYou")
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontSize.xs
                }
                PrivateNoteField {
                    Layout.fillWidth: true
                    fieldName: "profileNote"
                    text: UserProfile.note.text
                    loading: UserProfile.note.loading
                    saving: UserProfile.note.saving
                    label: I18n.tr.t("profile.section.note")
                    loadingText: I18n.tr.t("profile.section.noteLoading")
                    placeholder: I18n.tr.t("profile.section.notePlaceholder")
                    savingText: I18n.tr.t("profile.section.noteSaving")
                    onEdited: (text) => UserProfile.note.text = text
                    onFocusLeft: UserProfile.saveNote()
                }
            }

            // Shared servers (one's own for oneself).
            Item {
                visible: UserProfile.tab === "servers"
                Layout.fillWidth: true
                Layout.fillHeight: true
                ListView {
                    id: serversList
                    objectName: "profileServers"
                    anchors.fill: parent
                    clip: true
                    spacing: Theme.spacing.xs
                    model: UserProfile.servers
                    delegate: RowLayout {
                        id: serverRow
                        required property var modelData
                        width: ListView.view.width
                        spacing: Theme.spacing.sm
                        MvAvatar {
                            size: 32
                            source: serverRow.modelData.iconUrl || ""
                            name: serverRow.modelData.name || ""
                            userId: serverRow.modelData.serverId || ""
                        }
                        MvText {
                            Layout.fillWidth: true
                            text: serverRow.modelData.name || ""
                            wrapMode: Text.Wrap
                            color: Theme.textPrimary
                        }
                        MvText {
                            text: I18n.tr.t("common.membersCount", { count: I18n.tr.formatNumber(serverRow.modelData.memberCount || 0) })
                            color: Theme.textMuted
                            font.pixelSize: Theme.fontSize.xs
                        }
                    }
                }
                MvText {
                    anchors.centerIn: parent
                    visible: serversList.count === 0
                    color: Theme.textSecondary
                    text: UserProfile.loading ? I18n.tr.t("profile.section.serversLoading")
                          : I18n.tr.t(UserProfile.isSelf ? "profile.section.serversEmptySelf" : "profile.section.serversEmptyOther")
                }
            }

            // Friends in common (one's friends for oneself).
            Item {
                visible: UserProfile.tab === "friends"
                Layout.fillWidth: true
                Layout.fillHeight: true
                ListView {
                    id: friendsList
                    objectName: "profileFriends"
                    anchors.fill: parent
                    clip: true
                    spacing: Theme.spacing.xs
                    model: UserProfile.mutualFriends
                    delegate: RowLayout {
                        id: friendRow
                        required property var modelData
                        width: ListView.view.width
                        spacing: Theme.spacing.sm
                        MvAvatar {
                            size: 32
                            source: friendRow.modelData.avatarUrl || ""
                            name: friendRow.modelData.displayName || friendRow.modelData.username || ""
                            userId: friendRow.modelData.userId || ""
                        }
                        MvText {
                            Layout.fillWidth: true
                            text: (friendRow.modelData.displayName || friendRow.modelData.username || "")
                                  + "  @" + (friendRow.modelData.username || "")
                            wrapMode: Text.Wrap
                            color: Theme.textPrimary
                        }
                    }
                }
                MvText {
                    anchors.centerIn: parent
                    visible: friendsList.count === 0
                    color: Theme.textSecondary
                    text: UserProfile.loading ? I18n.tr.t("profile.section.friendsLoading")
                          : I18n.tr.t(UserProfile.isSelf ? "profile.section.friendsEmptySelf" : "profile.section.friendsEmptyOther")
                }
            }

            Item { Layout.fillHeight: true; visible: UserProfile.tab === "info" }
        }
    }
}
