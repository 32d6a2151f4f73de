import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// Invite people to the open server: a new invite is prepared on every opening and whenever
// the permanent switch changes; the code, its expiry and the link, each copyable.
MvDialog {
    id: dialog

    readonly property var invite: ServerInvites.dialogInvite
    readonly property bool ready: invite.code !== undefined
    readonly property string inviteLink: ready ? ServerInvites.link(invite.code) : ""

    objectName: "inviteDialog"
    dismissible: !ServerInvites.preparing
    title: ServerInvites.serverName
    message: !ServerInvites.canCreate ? I18n.tr.t("inviteModal.noPermission")
             : ServerInvites.canManage ? I18n.tr.t("inviteModal.manageBody")
             : I18n.tr.t("inviteModal.createOnlyBody")

    function openDialog() {
        open()
        ServerInvites.openDialog()
    }

    MvText {
        width: parent.width
        text: I18n.tr.t("inviteModal.kicker")
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.capitalization: Font.AllUppercase
    }
    MvText {
        objectName: "inviteError"
        visible: ServerInvites.dialogError !== "" && ServerInvites.canCreate
        width: parent.width
        text: ServerInvites.dialogError
        wrapMode: Text.Wrap
        color: Theme.dangerText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
    }
    Column {
        visible: ServerInvites.canCreate
        width: parent.width
        spacing: Theme.spacing.sm
        MvText {
            text: I18n.tr.t("inviteModal.codeLabel")
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        MvText {
            objectName: "inviteCode"
            text: dialog.ready ? dialog.invite.code : I18n.tr.t("inviteModal.preparingCode")
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xl
            font.weight: Font.DemiBold
        }
        MvText {
            width: parent.width
            wrapMode: Text.Wrap
            text: !dialog.ready ? I18n.tr.t("inviteModal.preparingBody")
                  : dialog.invite.expiresAt ? I18n.tr.t("inviteModal.expiryAt", {
                        value: I18n.formatDateTime(dialog.invite.expiresAt, { day: "2-digit", month: "short",
                                                                              hour: "2-digit", minute: "2-digit" }) })
                  : I18n.tr.t("inviteModal.expiryUnlimited")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        Row {
            visible: dialog.ready
            spacing: Theme.spacing.xs
            MvChip {
                text: I18n.tr.t(dialog.invite.expiresAt ? "inviteModal.chip24h" : "inviteModal.chipUnlimited")
            }
            MvChip {
                text: dialog.invite.maxUses ? I18n.tr.t("inviteModal.maxUses", { count: dialog.invite.maxUses })
                                            : I18n.tr.t("inviteModal.unlimitedUses")
            }
        }
        Switch {
            objectName: "invitePermanent"
            visible: ServerInvites.canManage
            text: I18n.tr.t("inviteModal.toggleTitle")
            checked: ServerInvites.permanent
            enabled: !ServerInvites.preparing
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
            palette.windowText: Theme.textPrimary
            Accessible.role: Accessible.CheckBox
            Accessible.name: text
            Accessible.description: I18n.tr.t("inviteModal.toggleBody")
            onToggled: ServerInvites.permanent = checked
        }
        MvText {
            text: I18n.tr.t("inviteModal.linkLabel")
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        MvText {
            objectName: "inviteLink"
            width: parent.width
            text: dialog.ready ? dialog.inviteLink : I18n.tr.t("inviteModal.preparingLink")
            elide: Text.ElideMiddle
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
    }

    actions: [
        MvButton {
            objectName: "inviteClose"
            variant: "ghost"
            enabled: !ServerInvites.preparing
            text: I18n.tr.t("inviteModal.closeWindow")
            onClicked: dialog.close()
        },
        MvButton {
            objectName: "inviteCopyCode"
            variant: "secondary"
            visible: ServerInvites.canCreate
            enabled: dialog.ready
            text: I18n.tr.t(ServerInvites.copiedKey === "dialog-code" ? "serverSettings.invites.copied"
                                                                       : "serverSettings.invites.copyCode")
            onClicked: ServerInvites.copy(dialog.invite.code, "dialog-code")
        },
        MvButton {
            objectName: "inviteCopyLink"
            visible: ServerInvites.canCreate
            enabled: dialog.ready
            text: I18n.tr.t(ServerInvites.copiedKey === "dialog-link" ? "serverSettings.invites.copied"
                                                                       : "serverSettings.invites.copyLink")
            onClicked: ServerInvites.copy(dialog.inviteLink, "dialog-link")
        }
    ]
}
