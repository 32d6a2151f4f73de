import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The member context menu, and the message author menu: roles and invite submenus,
// message, block, the local volume and mute, then timeout, server mute, ban and kick, each
// shown only when the rules allow it (MembersPanel.menuFlags). It follows the member's
// record while open and closes when the member leaves the list. One instance per surface.
MvMenu {
    id: menu

    property real windowWidth: 0
    // The surface this instance serves: "members" (the panel) or "author" (the chat).
    property string surface: "members"
    readonly property bool mine: MembersPanel.menuSurface === surface
    readonly property var flags: MembersPanel.menuFlags
    readonly property var member: MembersPanel.menuMember
    readonly property string name: member.nickname || member.displayName || ""
    readonly property bool people: flags.manageRoles || flags.invite || flags.message || flags.block
    readonly property bool moderation: flags.timeout || flags.mute || flags.ban || flags.kick

    objectName: "memberMenu"
    title: name
    width: 232
    cascade: true
    overlap: 0

    // The two submenu entries (the first items) take no room when not allowed.
    function showSubmenuEntries() {
        const allowed = [menu.flags.manageRoles === true, menu.flags.invite === true]
        for (let i = 0; i < 2; ++i) {
            const entry = menu.itemAt(i)
            if (!entry)
                continue
            entry.visible = allowed[i]
            entry.height = allowed[i] ? entry.implicitHeight : 0
        }
    }
    onAboutToShow: showSubmenuEntries()
    onClosed: if (mine && MembersPanel.menuUserId !== "" && MembersPanel.dialogKind === "") MembersPanel.closeMenu()
    Connections {
        target: MembersPanel
        function onMenuChanged() {
            if (MembersPanel.menuUserId === "" || !menu.mine) {
                rolesMenu.close()
                inviteMenu.close()
                if (menu.opened)
                    menu.close()
            }
            if (MembersPanel.menuUserId !== "" && menu.mine) {
                volume.value = MembersPanel.menuVolume
                menu.showSubmenuEntries()
            }
        }
    }

    MvMenu {
        id: rolesMenu
        objectName: "memberRolesMenu"
        title: I18n.tr.t("moderation.menu.manageRoles")
        width: 260
        Column {
            width: rolesMenu.availableWidth
            padding: Theme.spacing.sm
            spacing: Theme.spacing.xxs
            MvText {
                width: parent.width - 2 * Theme.spacing.sm
                text: menu.name
                elide: Text.ElideRight
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                font.weight: Font.DemiBold
            }
            MvText {
                width: parent.width - 2 * Theme.spacing.sm
                text: I18n.tr.t("moderation.menu.rolesHelp")
                wrapMode: Text.Wrap
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }
        Repeater {
            model: MembersPanel.menuRoles
            delegate: MemberRoleEntry {}
        }
    }
    MvMenu {
        id: inviteMenu
        objectName: "memberInviteMenu"
        title: I18n.tr.t("moderation.menu.inviteToServer")
        width: 260
        Column {
            width: inviteMenu.availableWidth
            padding: Theme.spacing.sm
            spacing: Theme.spacing.xxs
            MvText {
                width: parent.width - 2 * Theme.spacing.sm
                text: menu.name
                elide: Text.ElideRight
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                font.weight: Font.DemiBold
            }
            MvText {
                width: parent.width - 2 * Theme.spacing.sm
                text: I18n.tr.t("moderation.menu.inviteHelp")
                wrapMode: Text.Wrap
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }
        Repeater {
            model: MembersPanel.menuInviteTargets
            delegate: MvMenuItem {
                required property var modelData
                enabled: !MembersPanel.inviteSending
                text: MembersPanel.inviteSending ? "…"
                      : modelData.name + " · " + I18n.tr.t("common.membersCount", { count: modelData.memberCount })
                onTriggered: MembersPanel.invite(modelData.id)
            }
        }
    }
    MvMenuItem {
        objectName: "memberMenuMessage"
        visible: menu.flags.message === true
        height: visible ? implicitHeight : 0
        text: I18n.tr.t("moderation.menu.message")
        onTriggered: MembersPanel.message()
    }
    MvMenuItem {
        objectName: "memberMenuBlock"
        readonly property bool busy: MembersPanel.blockingUserId === MembersPanel.menuUserId
        visible: menu.flags.block === true
        height: visible ? implicitHeight : 0
        enabled: !busy
        destructive: !MembersPanel.menuBlocked
        text: I18n.tr.t(busy ? (MembersPanel.menuBlocked ? "moderation.menu.unblocking" : "moderation.menu.blocking")
                             : (MembersPanel.menuBlocked ? "moderation.menu.unblock" : "moderation.menu.block"))
        onTriggered: MembersPanel.toggleBlock()
    }
    MenuLine {
        visible: menu.people && (menu.flags.localAudio || menu.moderation)
    }
    Item {
        visible: menu.flags.localAudio === true
        width: parent ? parent.width : 190
        height: visible ? audio.implicitHeight : 0
        Column {
            id: audio
            width: parent.width
            padding: Theme.spacing.sm
            spacing: Theme.spacing.xs
            MvText {
                text: I18n.tr.t("moderation.audio.volume") + " · " + Math.round(volume.value) + "%"
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
            MvSlider {
                id: volume
                objectName: "memberVolume"
                width: parent.width - 2 * Theme.spacing.sm
                from: 0
                to: 200
                stepSize: 1
                Accessible.role: Accessible.Slider
                Accessible.name: I18n.tr.t("moderation.audio.volumeAria")
                onMoved: MembersPanel.setVolume(value)
            }
        }
    }
    MvMenuItem {
        objectName: "memberLocalMute"
        visible: menu.flags.localAudio === true
        height: visible ? implicitHeight : 0
        checkable: true
        checked: MembersPanel.menuLocallyMuted
        text: I18n.tr.t("moderation.audio.localMute")
        onTriggered: MembersPanel.setLocallyMuted(checked)
    }
    MenuLine {
        visible: menu.flags.localAudio === true && menu.moderation
    }
    MvMenuItem {
        objectName: "memberMenuTimeout"
        visible: menu.flags.timeout === true
        height: visible ? implicitHeight : 0
        checkable: MembersPanel.menuTimedOut
        checked: MembersPanel.menuTimedOut
        text: I18n.tr.t(MembersPanel.menuTimedOut ? "moderation.menu.timeoutClear" : "moderation.menu.timeoutApply")
        onTriggered: MembersPanel.menuTimedOut ? MembersPanel.clearTimeout() : MembersPanel.openDialog("timeout")
    }
    MvMenuItem {
        objectName: "memberMenuServerMute"
        visible: menu.flags.mute === true
        height: visible ? implicitHeight : 0
        enabled: !MembersPanel.muteSaving
        checkable: true
        checked: menu.member.isMuted === true
        text: MembersPanel.muteSaving ? "…" : I18n.tr.t("moderation.menu.serverMute")
        onTriggered: MembersPanel.toggleServerMute()
    }
    MvMenuItem {
        objectName: "memberMenuBan"
        visible: menu.flags.ban === true
        height: visible ? implicitHeight : 0
        destructive: true
        text: I18n.tr.t("moderation.menu.ban")
        onTriggered: MembersPanel.openDialog("ban")
    }
    MvMenuItem {
        objectName: "memberMenuKick"
        visible: menu.flags.kick === true
        height: visible ? implicitHeight : 0
        destructive: true
        text: I18n.tr.t("moderation.menu.kick")
        onTriggered: MembersPanel.openDialog("kick")
    }
}
