pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The invites tab: create (24 hours or permanent), the latest invite, and the history with revoke.
Column {
    id: tab

    readonly property var latest: ServerInvites.latest
    readonly property bool hasLatest: latest.code !== undefined
    readonly property var when: ({ day: "2-digit", month: "short", hour: "2-digit", minute: "2-digit" })

    spacing: Theme.spacing.lg
    Component.onCompleted: ServerInvites.openTab()

    SettingsTabHeader {
        kicker: I18n.tr.t("serverSettings.header.invitesKicker")
        title: I18n.tr.t("serverSettings.header.invitesTitle")
        body: I18n.tr.t("serverSettings.header.invitesBody")
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.invites.createTitle")
        chip: ServerInvites.canCreate && ServerInvites.canManage ? I18n.tr.t("serverSettings.invites.access.createManage")
              : ServerInvites.canCreate ? I18n.tr.t("serverSettings.invites.access.createOnly")
              : I18n.tr.t("serverSettings.invites.access.manageOnly")
        body: ServerInvites.canCreate && ServerInvites.canManage ? I18n.tr.t("serverSettings.invites.createManageBody")
              : ServerInvites.canCreate ? I18n.tr.t("serverSettings.invites.createOnlyBody")
              : I18n.tr.t("serverSettings.invites.createNoPermission")
        Row {
            visible: permanent.visible
            spacing: Theme.spacing.sm
            Switch {
                id: permanent
                objectName: "invitesPermanent"
                visible: ServerInvites.canCreate && ServerInvites.canManage
                Accessible.role: Accessible.CheckBox
                Accessible.name: I18n.tr.t("serverSettings.invites.unlimitedTitle")
                Accessible.description: I18n.tr.t("serverSettings.invites.unlimitedBody")
            }
            MvText {
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.tr.t("serverSettings.invites.unlimitedTitle")
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }
        MvText {
            visible: !ServerInvites.canCreate
            width: parent.width
            wrapMode: Text.Wrap
            text: I18n.tr.t("serverSettings.invites.permissionHint")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        MvButton {
            objectName: "invitesCreate"
            enabled: ServerInvites.canCreate && !ServerInvites.creating
            busy: ServerInvites.creating
            busyText: I18n.tr.t("serverSettings.invites.createBusy")
            text: I18n.tr.t(permanent.visible && permanent.checked ? "serverSettings.invites.createUnlimited"
                                                                   : "serverSettings.invites.create24h")
            onClicked: ServerInvites.createInvite(permanent.visible && permanent.checked)
        }
        Rectangle {
            objectName: "latestInvite"
            visible: tab.hasLatest
            width: parent.width
            height: latestColumn.implicitHeight + 2 * Theme.spacing.md
            radius: Theme.radius.md
            color: Theme.accentFaint
            border.width: 1
            border.color: Theme.accentBorder
            Column {
                id: latestColumn
                x: Theme.spacing.md
                y: Theme.spacing.md
                width: parent.width - 2 * Theme.spacing.md
                spacing: Theme.spacing.xs
                MvText {
                    text: I18n.tr.t("serverSettings.invites.latestLabel")
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xs
                    font.capitalization: Font.AllUppercase
                }
                MvText {
                    text: tab.hasLatest ? tab.latest.code : ""
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xl
                    font.weight: Font.DemiBold
                }
                MvText {
                    width: parent.width
                    text: tab.hasLatest ? ServerInvites.link(tab.latest.code) : ""
                    elide: Text.ElideMiddle
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm
                }
                Row {
                    spacing: Theme.spacing.sm
                    MvButton {
                        variant: "secondary"
                        size: "sm"
                        text: I18n.tr.t(ServerInvites.copiedKey === "latest-link" ? "serverSettings.invites.copied"
                                                                                   : "serverSettings.invites.copyLink")
                        onClicked: ServerInvites.copy(ServerInvites.link(tab.latest.code), "latest-link")
                    }
                    MvButton {
                        variant: "secondary"
                        size: "sm"
                        text: I18n.tr.t(ServerInvites.copiedKey === "latest-code" ? "serverSettings.invites.copied"
                                                                                   : "serverSettings.invites.copyCode")
                        onClicked: ServerInvites.copy(tab.latest.code, "latest-code")
                    }
                }
            }
        }
    }

    SettingsSection {
        visible: ServerInvites.canManage
        title: I18n.tr.t("serverSettings.invites.historyTitle")
        body: I18n.tr.t("serverSettings.invites.historyBody")
        MvText {
            visible: ServerInvites.loading || history.count === 0
            text: I18n.tr.t(ServerInvites.loading ? "serverSettings.invites.loading" : "serverSettings.invites.empty")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        Repeater {
            id: history
            model: ServerInvites.history
            delegate: SettingsLine {
                id: invite
                required property var record
                objectName: "inviteEntry"
                title: record.code || ""
                subtitle: I18n.tr.t("serverSettings.invites.createdBy", { name: record.creatorDisplayName || "" })
                details: [
                    I18n.tr.t("serverSettings.invites.status", { value: ServerInvites.lifetimeText(record.expiresAt || "") }),
                    I18n.tr.t("serverSettings.invites.uses", {
                        used: I18n.tr.formatNumber(record.useCount || 0),
                        max: record.maxUses ? I18n.tr.formatNumber(record.maxUses) : "" }),
                    I18n.tr.t("serverSettings.invites.createdAt", { value: I18n.tr.formatDateTime(record.createdAt, tab.when) })
                ]
                MvButton {
                    variant: "ghost"
                    size: "sm"
                    text: I18n.tr.t(ServerInvites.copiedKey === "link-" + invite.record.id ? "serverSettings.invites.copied"
                                                                                     : "serverSettings.invites.linkShort")
                    onClicked: ServerInvites.copy(ServerInvites.link(invite.record.code), "link-" + invite.record.id)
                }
                MvButton {
                    variant: "ghost"
                    size: "sm"
                    text: I18n.tr.t(ServerInvites.copiedKey === "code-" + invite.record.id ? "serverSettings.invites.copied"
                                                                                     : "serverSettings.invites.codeShort")
                    onClicked: ServerInvites.copy(invite.record.code, "code-" + invite.record.id)
                }
                MvButton {
                    objectName: "inviteRevoke"
                    variant: "danger"
                    size: "sm"
                    busy: ServerInvites.deletingId === invite.record.id
                    enabled: ServerInvites.deletingId === ""
                    busyText: I18n.tr.t("serverSettings.invites.deleteBusy")
                    text: I18n.tr.t("serverSettings.invites.delete")
                    onClicked: ServerInvites.deleteInvite(invite.record.id)
                }
            }
        }
    }
}
